# The README's pkg-config lines, read from the README itself, walked in a
# prefix whose path holds a blank and a character beyond ASCII, where
# pkg-config writes its paths with backslashes: the server installs into
# "<work>/mit blank ä", the lines' /opt/bauserver becomes that prefix quoted
# as a user quotes it, and the client example is built by the shared line
# (with its rpath) and by the static line, each in a folder of its own, and
# runs in a fresh home, reading a workbook through the installed reader. The
# static program lies outside the prefix's bin/ and finds the data through
# BAUSERVER_DATA, as the README tells it.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... [-DPREFIX_NAME=...] -P client_pkgconfig_test.cmake

if(NOT DEFINED PREFIX_NAME)
  set(PREFIX_NAME "mit blank ä")
endif()
set(work ${BUILD_DIR}/client_pkgconfig)
file(REMOVE_RECURSE ${work})
set(prefix "${work}/${PREFIX_NAME}")
if(prefix MATCHES "'")
  message(FATAL_ERROR "the prefix is quoted with ' in the README's lines and cannot hold one: ${prefix}")
endif()
unset(ENV{BAUSERVER_DATA})
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{PKG_CONFIG_PATH})

# The lines as the README gives them: the search path, then one build line
# for the shared library and one for the static archive.
file(STRINGS ${SOURCE_DIR}/README.md line_export REGEX "^    export PKG_CONFIG_PATH=/opt/bauserver/")
file(STRINGS ${SOURCE_DIR}/README.md line_shared REGEX "^    [^#]*pkg-config [^#]*# shared$")
file(STRINGS ${SOURCE_DIR}/README.md line_static REGEX "^    [^#]*pkg-config [^#]*# static$")
foreach(line IN ITEMS line_export line_shared line_static)
  list(LENGTH ${line} lines)
  if(NOT lines EQUAL 1)
    message(FATAL_ERROR "one ${line} of pkg-config expected in README.md, found ${lines}: ${${line}}")
  endif()
  string(REPLACE "/opt/bauserver" "'${prefix}'" ${line} "${${line}}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install into ${prefix} failed (${rc}):\n${err}")
endif()
set(workbook ${work}/Bewertung_PLT.xls)
file(COPY_FILE ${SOURCE_DIR}/tests/data/rating_workbooks/Bewertung_PLT.xls ${workbook})

foreach(kind IN ITEMS shared static)
  set(dir ${work}/${kind})
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${SOURCE_DIR}/examples/client/client.cpp ${dir}/client.cpp)
  execute_process(COMMAND sh -c "${line_export}\n${line_${kind}}" WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the README's ${kind} line failed (${rc}):\n${line_export}\n${line_${kind}}\n${out}\n${err}")
  endif()
  if(kind STREQUAL "static")
    set(ENV{BAUSERVER_DATA} "${prefix}/share/bauserver")
  endif()
  execute_process(COMMAND ./client home ${workbook} WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  unset(ENV{BAUSERVER_DATA})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "client (${kind}) failed (${rc}):\n${out}\n${err}")
  endif()
  # The figures, the one report of the walk until Eof, the shipped texts in
  # UTF-8 and the workbook.
  foreach(expected IN ITEMS "Positionen 3, Einheitspreis 01.0010 40.00, Stunden FA 96.00"
      "99003 LV:Move: Ungültige Datensatznummer" "Text 3530: Straße, Land AT: Österreich"
      "Arbeitsmappe: 2 Blaetter (Beurteilungen, Zweites), erstes mit 4 Zeilen")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "client (${kind}): expected \"${expected}\" in:\n${out}\n${err}")
    endif()
  endforeach()
  message(STATUS "${kind}: built by the README's line in \"${prefix}\" and run")
endforeach()
file(REMOVE_RECURSE ${work})
