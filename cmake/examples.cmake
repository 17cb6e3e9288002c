# Tests of the examples as a user meets them: the example job's figures and
# clean error log, its refusal of a home folder the server cannot name, a
# print folder it cannot write, the job run from a folder the server cannot
# name, under a name or with a print folder the file layer refuses, and the
# client example built against an installed tree, also by the README's
# pkg-config lines in a prefix whose path holds a blank and "ä".

if(TARGET bauserver_demo)
  # The demo is outside the default target of a development build: the test
  # builds it first.
  add_test(NAME demo_job_build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target bauserver_demo)
  set_tests_properties(demo_job_build PROPERTIES FIXTURES_SETUP demo_job RUN_SERIAL TRUE)
  add_test(NAME demo_job_figures
    COMMAND ${CMAKE_COMMAND} -DDEMO=$<TARGET_FILE:bauserver_demo> -P ${CMAKE_SOURCE_DIR}/cmake/demo_test.cmake)
  set_tests_properties(demo_job_figures PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED demo_job
    ENVIRONMENT_MODIFICATION ${BAUSERVER_TREE_DATA})
  add_test(NAME demo_job_unnameable_home
    COMMAND ${CMAKE_COMMAND} -DDEMO=$<TARGET_FILE:bauserver_demo> -P ${CMAKE_SOURCE_DIR}/cmake/demo_home_test.cmake)
  set_tests_properties(demo_job_unnameable_home PROPERTIES TIMEOUT 60 FIXTURES_REQUIRED demo_job
    ENVIRONMENT_MODIFICATION ${BAUSERVER_TREE_DATA})
  add_test(NAME demo_job_print_folder
    COMMAND ${CMAKE_COMMAND} -DDEMO=$<TARGET_FILE:bauserver_demo> -P ${CMAKE_SOURCE_DIR}/cmake/demo_print_test.cmake)
  set_tests_properties(demo_job_print_folder PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED demo_job
    ENVIRONMENT_MODIFICATION ${BAUSERVER_TREE_DATA})
  add_test(NAME demo_job_server_folder
    COMMAND ${CMAKE_COMMAND} -DDEMO=$<TARGET_FILE:bauserver_demo> -DDATA=${CMAKE_SOURCE_DIR}/data
      -P ${CMAKE_SOURCE_DIR}/cmake/demo_server_folder_test.cmake)
  set_tests_properties(demo_job_server_folder PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED demo_job)
  add_test(NAME demo_job_refused_names
    COMMAND ${CMAKE_COMMAND} -DDEMO=$<TARGET_FILE:bauserver_demo> -DDATA=${CMAKE_SOURCE_DIR}/data
      -P ${CMAKE_SOURCE_DIR}/cmake/demo_names_test.cmake)
  set_tests_properties(demo_job_refused_names PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED demo_job)
endif()

# A client of a sanitized library would have to link the sanitizer runtime
# itself: the installed package is tested in plain builds only.
if(NOT BAUSERVER_FUZZ AND NOT BAUSERVER_SANITIZE)
  add_test(NAME client_example_installed
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DCXX=${CMAKE_CXX_COMPILER} -DGENERATOR=${CMAKE_GENERATOR}
      -P ${CMAKE_SOURCE_DIR}/cmake/client_test.cmake)
  # It installs the whole build, so it runs alone.
  set_tests_properties(client_example_installed PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
endif()

# The README's pkg-config lines in a prefix whose path holds a blank and
# "ä". The archive is built first, alone; the case itself installs into a
# folder of its own and runs beside others.
if(NOT BAUSERVER_FUZZ AND NOT BAUSERVER_SANITIZE)
  add_test(NAME client_pkgconfig_archive COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target bauserver)
  set_tests_properties(client_pkgconfig_archive PROPERTIES FIXTURES_SETUP client_pkgconfig RUN_SERIAL TRUE)
  add_test(NAME client_pkgconfig_prefix
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
      -P ${CMAKE_SOURCE_DIR}/cmake/client_pkgconfig_test.cmake)
  set_tests_properties(client_pkgconfig_prefix PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED client_pkgconfig)
endif()
