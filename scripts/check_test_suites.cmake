# Test suite names are unique across the test folders, so that a filter or
# a CTest name picks one folder's tests. Run by CTest as
#   cmake -DTESTS_DIR=<tree>/tests -P check_test_suites.cmake
# Fails with one line per suite name that two folders use.

if(NOT DEFINED TESTS_DIR)
  message(FATAL_ERROR "check_test_suites: TESTS_DIR is not set")
endif()

set(suites)
file(GLOB_RECURSE sources "${TESTS_DIR}/*.cpp")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH name "${TESTS_DIR}" "${source}")
  string(REGEX REPLACE "/.*" "" folder "${name}")
  file(STRINGS "${source}" tests REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*[A-Za-z0-9_]+")
  foreach(line IN LISTS tests)
    string(REGEX REPLACE "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*([A-Za-z0-9_]+).*" "\\3" suite "${line}")
    if(DEFINED folder_of_${suite} AND NOT folder_of_${suite} STREQUAL folder)
      list(APPEND clashes "${suite}: tests/${folder_of_${suite}} and tests/${folder}")
    else()
      set(folder_of_${suite} ${folder})
    endif()
  endforeach()
endforeach()

if(clashes)
  list(REMOVE_DUPLICATES clashes)
  foreach(clash IN LISTS clashes)
    message(NOTICE "${clash}")
  endforeach()
  message(FATAL_ERROR "suite names used in more than one test folder")
endif()
