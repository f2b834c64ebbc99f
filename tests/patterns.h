// Regular expressions for the tests' assertions, in std::regex's ECMAScript
// grammar. They are compiled in patterns.cpp alone: <regex> costs every file
// that instantiates it seconds of compiling, in each of the trees CI builds.
#pragma once

#include <string>
#include <vector>

// Whether `pattern` matches somewhere in `text`; `groups`, where given,
// receives the whole match and then each group.
bool pattern_found(const std::string &text, const std::string &pattern, std::vector<std::string> *groups = nullptr);
// Whether `pattern` matches all of `text`; `groups` as above.
bool pattern_matches(const std::string &text, const std::string &pattern, std::vector<std::string> *groups = nullptr);
// `text` with every match of `pattern` replaced by `format` ($& the match, $1 a group).
std::string pattern_replaced(const std::string &text, const std::string &pattern, const std::string &format);
