# Finding the tests' inputs in the source tree, whatever the checkout's path
# holds. file(GLOB) reads [, ], * and ? anywhere in its expression as a
# pattern, so a checkout in "src [old]" would find nothing there, or worse,
# the files of a directory "src o". The directory is therefore escaped, each
# of those characters put in a bracket of its own that matches only itself.
#
# Finding nothing is an error naming the directory: a suite whose cases are
# discovered must not quietly run without them.

# test_sum_glob(out dir pattern): the files in dir matching pattern, sorted.
# In a configure run the listing is checked again at every build, so that a
# new file is a new test.
function(test_sum_glob out dir pattern)
  string(REGEX REPLACE "([][*?])" "[\\1]" literal "${dir}")
  set(again)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(again CONFIGURE_DEPENDS)
  endif()
  file(GLOB found LIST_DIRECTORIES false ${again} "${literal}/${pattern}")
  if(NOT found)
    message(FATAL_ERROR "no file matching ${pattern} in ${dir}: the tests that read them would silently have no cases")
  endif()
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# test_sum_listed(dir pattern names...): every name has its file
# dir/name.<ext of pattern>, and every file matching pattern in dir is named,
# so that a file added there without a line in the list is no silent gap.
function(test_sum_listed dir pattern)
  test_sum_glob(found "${dir}" "${pattern}")
  string(REGEX REPLACE "^\\*" "" ext "${pattern}")
  set(names ${ARGN})
  foreach(name IN LISTS names)
    if(NOT EXISTS "${dir}/${name}${ext}")
      message(FATAL_ERROR "${dir}/${name}${ext} is listed in tests/CMakeLists.txt but does not exist")
    endif()
  endforeach()
  foreach(file IN LISTS found)
    get_filename_component(name "${file}" NAME)
    string(REGEX REPLACE "${ext}$" "" name "${name}")
    list(FIND names "${name}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${file} is in none of the lists in tests/CMakeLists.txt, so no test would build it")
    endif()
  endforeach()
endfunction()
