# The cases that depend on the program as built: its report and exit
# statuses, its machine code as the check reads it, and its witnessed run.
# Everything else in the suite depends only on the compiler, so a build with
# other flags (an FMA target, reordering flags, -march=native) is tested by
# these cases alone, with the test programs of a tree of the same compiler
# already built: configure it with TEST_SUM_TESTS_FROM naming that tree.
#
# "executable|case pattern". One pattern each, so that a case renamed away
# fails the run instead of leaving nothing tested.
set(TEST_SUM_PROGRAM_CASES
  "program_test|Program.*"
  "program_test|Cases/ProgramRun.*"
  "decode_test|ElfReader.FindsTheProgramsFunctionsImportsAndEntry"
  "model_test|ModelMachine.TheDefaultBuildIsOneOrderedChainOverEveryElement"
  "disassembly_text_test|DisassemblyText.TheProgramIsOneSoundChain"
  "disassembly_text_test|DisassemblyTool.ProvesTheProgramsChainFromItsTextAndCannotJudgeTheRest"
  "tool_test|Cases/BuildHere.GetsItsStatusAndLastLine/Program"
  "tool_process_test|Cases/ToolAsACommand.GetsItsStatusAndLastLine/Program")

# In a tree configured with TEST_SUM_TESTS_FROM: each case run by that tree's
# test program on this tree's test_sum, which TEST_SUM_PROGRAM hands to it.
function(test_sum_program_cases_from tree)
  if(NOT IS_DIRECTORY "${tree}/tests")
    message(FATAL_ERROR "TEST_SUM_TESTS_FROM=${tree}: no built tree of this project's tests there; configure and build one with this compiler first")
  endif()
  foreach(entry IN LISTS TEST_SUM_PROGRAM_CASES)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 executable)
    list(GET entry 1 pattern)
    set(path ${tree}/tests/${executable})
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "TEST_SUM_TESTS_FROM=${tree}: it has no tests/${executable}; build that tree first (with Zydis and objdump installed)")
    endif()
    add_test(NAME program/${pattern} COMMAND ${path} --gtest_filter=${pattern})
    set_tests_properties(program/${pattern} PROPERTIES
      ENVIRONMENT "TEST_SUM_PROGRAM=$<TARGET_FILE:test_sum>"
      FAIL_REGULAR_EXPRESSION "\\[==========\\] 0 tests from 0 test suites ran"
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
      TIMEOUT 180 LABELS program)
  endforeach()
endfunction()
