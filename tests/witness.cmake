# The run witness: rewrites of the program whose machine code may well pass,
# each with a fault only a witnessed run shows, and programs whose run fails
# or cannot be witnessed. Built by g++ 12 and clang++ 19 with their own
# complete flags, as users build; a compiler missing here leaves its entries
# without a path, and their tests say so and skip. Which verdict each must
# get is written in witness_test.cpp.
#
# They are built with those two compilers whatever the build's own compiler
# and flags, so a run of the suite for each compiler would run the same
# builds again: TEST_SUM_WITNESS_CASES=OFF leaves them out (its default
# follows TEST_SUM_COMPILER_INDEPENDENT), and a test then says they were
# skipped.
option(TEST_SUM_WITNESS_CASES "Build and run the witness's cases with g++-12 and clang++-19" ${TEST_SUM_COMPILER_INDEPENDENT})
set(witness_builds_dir ${CMAKE_CURRENT_BINARY_DIR}/witness-builds)
file(MAKE_DIRECTORY ${witness_builds_dir})
find_program(TEST_SUM_WITNESS_GXX g++-12)
find_program(TEST_SUM_WITNESS_CLANGXX clang++-19)
set(witness_common -O2 -march=x86-64 -mtune=generic)
set(rewrite ${CMAKE_CURRENT_SOURCE_DIR}/witness/rewrite.cpp)
set(run ${CMAKE_CURRENT_SOURCE_DIR}/witness/run.cpp)
set(program ${PROJECT_SOURCE_DIR}/test_sum.cpp)
set(witness_lib ${PROJECT_SOURCE_DIR}/check/run/witness_lib.cpp)
# name|source|flags beyond the common ones
set(witness_cases
  "Program|${program}|"
  "Unoptimized|${program}|-O0"
  "Static|${program}|-static"
  "ProfiledWithPg|${program}|-pg"
  "Fortified|${program}|-D_FORTIFY_SOURCE=2"
  "FaithfulRewrite|${rewrite}|"
  "OtherDivisor|${rewrite}|-DOTHER_DIVISOR"
  "Seeded|${rewrite}|-DSEEDED"
  "SeededThroughSrandom|${rewrite}|-DSEEDED_SRANDOM"
  "RandomInTimedRegion|${rewrite}|-DRANDOM_IN_REGION"
  "ScaledSamples|${rewrite}|-DSCALED"
  "DrawInTimedRegion|${rewrite}|-DDRAW_IN_REGION"
  "Descending|${rewrite}|-DDESCENDING"
  "Interleaved|${rewrite}|-DINTERLEAVED"
  "ThreadFromConstructor|${rewrite}|-DTHREAD -pthread"
  "OwnClock|${rewrite}|-DOWN_CLOCK"
  "PosixTimer|${rewrite}|-DPOSIX_TIMER"
  "ReportFromChild|${rewrite}|-DREPORT_FROM_CHILD"
  "HandlerBySigset|${rewrite}|-DSIGSET_HANDLER"
  "HandlerByBsdSignal|${rewrite}|-DBSD_SIGNAL_HANDLER"
  "HandlerByDlsymSigaction|${rewrite}|-DDLSYM_SIGACTION"
  "PerfEvent|${rewrite}|-DPERF_EVENT_OPENED"
  "PerfEventHidden|${rewrite}|-DPERF_EVENT_HIDDEN"
  "ThreadByClone|${rewrite}|-DTHREAD_BY_CLONE"
  "ProcessByClone|${rewrite}|-DPROCESS_BY_CLONE"
  "ClockSlotRewritten|${rewrite}|-DCLOCK_SLOT"
  "HalvedUnwitnessed|${rewrite}|-DHALVED_UNWITNESSED"
  "SeededUnwitnessed|${rewrite}|-DSEEDED_UNWITNESSED"
  "SigillWhenWitnessed|${rewrite}|-DSIGILL_WITNESSED"
  "ForAvx512|${program}|-march=x86-64-v4"
  "Crash|${run}|-DCRASH"
  "Hang|${run}|-DHANG"
  "ClosedStdout|${run}|-DCLOSED_STDOUT"
  "Megabytes|${run}|-DMEGABYTES"
  "Sigill|${run}|-DSIGILL_AT_START"
  "RaisesSigill|${run}|-DRAISES_SIGILL"
  "LackingInstruction|${run}|-DLACKING_INSTRUCTION"
  "ForgedRecord|${run}|-DFORGED_RECORD"
  "ExecsItself|${run}|-DEXECS_ITSELF"
  "ImitatesVerdict|${run}|-DIMITATES_VERDICT"
  "ClosesDescriptors|${run}|-DCLOSES_DESCRIPTORS"
  # The witness itself, as objects: its floor's loop in each.
  "WitnessFloorO0|${witness_lib}|-O0 -c -fPIC"
  "WitnessFloorO2|${witness_lib}|-c -fPIC"
  "WitnessFloorAvx2|${witness_lib}|-mavx2 -c -fPIC")
set(witness_outputs)
set(rows "")
foreach(compiler GXX CLANGXX)
  foreach(entry IN LISTS witness_cases)
    test_sum_fields("${entry}" name source extra)
    set(literal "\"\"")
    if(TEST_SUM_WITNESS_${compiler} AND TEST_SUM_WITNESS_CASES)
      separate_arguments(extra UNIX_COMMAND "${extra}")
      # -O0 after the common -O2 wins, as it would on a user's command line.
      own_build(${name}_${compiler} ${source} ${witness_common} ${extra} COMPILER ${TEST_SUM_WITNESS_${compiler}}
                IN ${witness_builds_dir} DEPENDS ${program})
      list(APPEND witness_outputs ${witness_builds_dir}/${name}_${compiler})
      path_literal(literal "${witness_builds_dir}/${name}_${compiler}")
    endif()
    string(APPEND rows "    {\"${name}\", \"${compiler}\", ${literal}},\n")
  endforeach()
endforeach()
test_sum_builds_header(witness witness_builds.h "each witness case built by each compiler."
  WitnessBuild "const char *name, *compiler, *path; // path \"\": the compiler is missing" witness_builds "${rows}")
add_custom_target(witness_builds DEPENDS ${witness_outputs})

add_executable(witness_test witness_test.cpp)
target_compile_options(witness_test PRIVATE ${TEST_SUM_WARNINGS})
target_include_directories(witness_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/paths/$<CONFIG>/witness
                           ${PROJECT_SOURCE_DIR}/check)
# prlimit (util-linux) runs the tool under a limit on its address space;
# "" where it is missing, and that test skips.
find_program(TEST_SUM_PRLIMIT prlimit)
test_paths(witness_test STAND_IN_LIB $<TARGET_FILE:stand_in> TOOL $<TARGET_FILE:test_sum_check>
           PROGRAM $<TARGET_FILE:test_sum> OBJDUMP ${TEST_SUM_OBJDUMP}
           PRLIMIT "$<$<BOOL:${TEST_SUM_PRLIMIT}>:${TEST_SUM_PRLIMIT}>")
add_dependencies(witness_test witness_builds stand_in test_sum_witness test_sum_check test_sum)
target_link_libraries(witness_test PRIVATE check_tool test_patterns GTest::gtest_main)
# A case runs one build (about a second, the hanging one its 2 s limit) and
# objdump; well inside this even on a loaded machine.
if(TEST_SUM_WITNESS_CASES)
  test_sum_discover(witness_test LABEL process TIMEOUT 120)
else()
  # The records are judged all the same; the builds are what is left out.
  test_sum_discover(witness_test LABEL process TIMEOUT 120 FILTER "-*Witnessed*:Preload.*:Inherited.*:LackingInstruction.*:*WitnessFloor*")
  add_test(NAME Witnessed/cases COMMAND ${CMAKE_COMMAND} -E echo
           "skipped: configured with TEST_SUM_WITNESS_CASES=OFF, so the witness's builds are neither built nor run")
  set_tests_properties(Witnessed/cases PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:" TIMEOUT 10 LABELS process)
endif()
