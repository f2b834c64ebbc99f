/*
 * Searches, matches and replaces text with std::regex, compiling the pattern anew on each call, so
 * a malformed one throws std::regex_error.
 */
#include "patterns.h"

#include <regex>

namespace {

void keep(const std::smatch &m, std::vector<std::string> *groups)
{
    if (!groups)
        return;
    groups->clear();
    // A group that took no part in the match yields an empty string, so indexes still equal group
    // numbers.
    for (const auto &g : m)
        groups->push_back(g.str());
}

} // namespace

bool pattern_found(const std::string &text, const std::string &pattern, std::vector<std::string> *groups)
{
    std::smatch m;
    bool found = std::regex_search(text, m, std::regex(pattern));
    // Without a match, whatever the caller's vector held stays there.
    if (found)
        keep(m, groups);
    return found;
}

bool pattern_matches(const std::string &text, const std::string &pattern, std::vector<std::string> *groups)
{
    std::smatch m;
    bool matched = std::regex_match(text, m, std::regex(pattern));
    if (matched)
        keep(m, groups);
    return matched;
}

std::string pattern_replaced(const std::string &text, const std::string &pattern, const std::string &format)
{
    // Text without a match comes back unchanged.
    return std::regex_replace(text, std::regex(pattern), format);
}
