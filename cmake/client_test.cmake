# The README's path for a client author, walked against an installed tree:
#  0. a library-only tree configures with tests off and without GoogleTest;
#  1. the server installs into a temporary prefix, and the client example
#     builds against it through the CMake package (shared library) and
#     through pkg-config (the shared library, and the static archive taken
#     whole into a program in the prefix's bin/); each runs in a fresh home;
#     a static program built by the README's own line and run in a folder
#     of its own finds the reader through BAUSERVER_DATA, and without the
#     reader its error log says once where it looked;
#  2. the prefix is moved elsewhere and the original removed; a client built
#     against the moved tree runs under strace with BAUSERVER_DATA unset and
#     a relative home, finds its texts and country table and the workbook
#     reader, and opens nothing in the source tree, the build tree or the
#     removed prefix;
#  3. moved once more below a folder Windows-1252 cannot spell, the client
#     finds everything through BAUSERVER_DATA, its error log lies in the
#     home, and the folder of that one's "?" form is never written.
# Every run also reads a workbook (a copy of a test workbook) through the
# reader program the installed tree holds.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DCXX=... -DGENERATOR=... -P client_test.cmake

set(work ${BUILD_DIR}/client_example)
file(REMOVE_RECURSE ${work})
set(prefix ${work}/prefix)
unset(ENV{BAUSERVER_DATA})
unset(ENV{LD_LIBRARY_PATH})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

# What every run of the client shows: the figures, the one report of the
# walk until Eof, and the shipped texts in UTF-8.
function(check_client what output)
  foreach(expected IN ITEMS "Positionen 3, Einheitspreis 01.0010 40.00, Stunden FA 96.00"
      "99003 LV:Move: Ungültige Datensatznummer" "Text 3530: Straße, Land AT: Österreich"
      "Arbeitsmappe: 2 Blaetter (Beurteilungen, Zweites), erstes mit 4 Zeilen")
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: expected \"${expected}\" in:\n${output}")
    endif()
  endforeach()
  message(STATUS "${what}: ok")
endfunction()

# 0. The README's configure line for a library-only build.
run("configure with tests off" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${work}/notests -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
file(REMOVE_RECURSE ${work}/notests)

# The static archive is outside the default target of a development build.
run("build the archive" ${CMAKE_COMMAND} --build ${BUILD_DIR} --target bauserver)
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# 1a. find_package(bauserver), the shared library.
run("configure (CMake package)" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/client -B ${work}/cmake
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix})
run("build (CMake package)" ${CMAKE_COMMAND} --build ${work}/cmake)
file(MAKE_DIRECTORY ${work}/home-cmake)
set(workbook ${work}/Bewertung_PLT.xls)
file(COPY_FILE ${SOURCE_DIR}/tests/data/rating_workbooks/Bewertung_PLT.xls ${workbook})
run("client (CMake package)" ${work}/cmake/client ${work}/home-cmake ${workbook})
check_client("CMake package" "${last_output}")

# 1b. pkg-config, the shared library and the static archive taken whole,
#     from one object file. A program that holds the server finds the data
#     beside its own folder, so the static one goes into the prefix's bin/.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run("pkg-config" pkg-config --cflags bauserver)
separate_arguments(cflags UNIX_COMMAND "${last_output}")
run("compile (pkg-config)" ${CXX} ${cflags} -c ${SOURCE_DIR}/examples/client/client.cpp -o ${work}/client.o)
file(MAKE_DIRECTORY ${prefix}/bin)
foreach(pc IN ITEMS bauserver bauserver-static)
  run("pkg-config" pkg-config --libs ${pc})
  separate_arguments(libs UNIX_COMMAND "${last_output}")
  if(pc STREQUAL "bauserver")
    set(program ${work}/client-${pc})
    list(APPEND libs -Wl,-rpath,${prefix}/lib)
  else()
    set(program ${prefix}/bin/client-${pc})
  endif()
  run("link (${pc})" ${CXX} ${work}/client.o ${libs} -o ${program})
  file(MAKE_DIRECTORY ${work}/home-${pc})
  run("client (${pc})" ${program} ${work}/home-${pc} ${workbook})
  check_client("${pc}" "${last_output}")
endforeach()

# 1c. The README's own line for a static program, built and run in a folder
#     of its own, not the prefix's bin/: with BAUSERVER_DATA naming the
#     prefix's data, as the README tells such a program, it finds the data
#     and the workbook reader (in the tree beside them). With the reader
#     taken away, the workbooks are not read and the program's error log
#     ("<program file name>.LOG" beside it) names every place looked in,
#     once although the run asks for the reader twice.
set(alone ${work}/static-alone)
file(MAKE_DIRECTORY ${alone})
file(COPY_FILE ${SOURCE_DIR}/examples/client/client.cpp ${alone}/client.cpp)
run("compile and link (README, static)" sh -c "cd '${alone}' && pkg-config --cflags --libs bauserver-static | xargs '${CXX}' client.cpp -o client")
set(ENV{BAUSERVER_DATA} ${prefix}/share/bauserver)
execute_process(COMMAND ./client home ${workbook} WORKING_DIRECTORY ${alone}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "client (static, own folder) failed (${rc}):\n${out}\n${err}")
endif()
check_client("static, own folder, BAUSERVER_DATA" "${out}")
set(reader ${prefix}/libexec/bauserver/bauserver-xls-reader)
file(RENAME ${reader} ${reader}.away)
file(REMOVE ${alone}/client.LOG)
execute_process(COMMAND ./client home-2 ${workbook} ${workbook} WORKING_DIRECTORY ${alone}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(RENAME ${reader}.away ${reader})
unset(ENV{BAUSERVER_DATA})
string(FIND "${err}" "Arbeitsmappe nicht gelesen" unread)
if(rc EQUAL 0 OR unread EQUAL -1)
  message(FATAL_ERROR "client without a reader: the workbook should not be read (${rc}):\n${out}\n${err}")
endif()
file(STRINGS ${alone}/client.LOG told REGEX "bauserver-xls-reader")
list(LENGTH told lines)
if(NOT lines EQUAL 1)
  message(FATAL_ERROR "client without a reader: one line naming the reader expected in ${alone}/client.LOG, found ${lines}:\n${told}")
endif()
foreach(place IN ITEMS ${prefix}/share/bauserver/ ${prefix}/share/bauserver/../../libexec/bauserver/ ${alone}/
    ${alone}/../libexec/bauserver/ ${alone}/home-2/Programm/)
  string(FIND "${told}" "${place}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "client without a reader: the error log's line does not name ${place}:\n${told}")
  endif()
endforeach()
message(STATUS "static, own folder, no reader: the error log names where it looked, once")
unset(ENV{PKG_CONFIG_PATH})

# 2. The installed tree moved: the original prefix is gone, and neither the
#    source nor the build tree may be reached for anything.
string(RANDOM LENGTH 12 tag)
set(moved /tmp/bauserver-moved-${tag})
file(MAKE_DIRECTORY ${moved})
file(RENAME ${prefix} ${moved}/prefix RESULT renamed)
if(NOT renamed EQUAL 0)
  # Another file system: a copy without the static archive does.
  file(COPY ${prefix} DESTINATION ${moved} PATTERN "*.a" EXCLUDE)
  file(REMOVE_RECURSE ${prefix})
endif()
find_program(STRACE strace)
if(NOT STRACE)
  message(FATAL_ERROR "strace is needed (scripts/ensure-packages installs it)")
endif()
run("configure (moved tree)" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/client -B ${moved}/build
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${moved}/prefix)
run("build (moved tree)" ${CMAKE_COMMAND} --build ${moved}/build)
file(COPY_FILE ${workbook} ${moved}/Bewertung_PLT.xls)
execute_process(COMMAND ${STRACE} -f -qq -e trace=%file -o ${moved}/trace.txt ${moved}/build/client home ${moved}/Bewertung_PLT.xls
  WORKING_DIRECTORY ${moved} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE_RECURSE ${moved})
  message(FATAL_ERROR "client (moved tree) failed (${rc}):\n${out}\n${err}")
endif()
check_client("moved tree" "${out}")
file(STRINGS ${moved}/trace.txt calls)
set(trees)
foreach(tree IN ITEMS ${SOURCE_DIR} ${BUILD_DIR} ${prefix})
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" tree "${tree}")
  list(APPEND trees "${tree}")
endforeach()
list(JOIN trees "|" trees)
list(FILTER calls INCLUDE REGEX "\"(${trees})(/|\")")
if(calls)
  file(REMOVE_RECURSE ${moved})
  list(JOIN calls "\n" calls)
  message(FATAL_ERROR "the moved tree reached into the source, build or old install tree:\n${calls}")
endif()

# 3. The tree moved once more, below a folder Windows-1252 cannot spell
#    ("ł-pre"), beside a folder of its "?" form holding other texts and no
#    reader. The library there neither searches nor writes its own folder:
#    with BAUSERVER_DATA naming a spellable copy of the data, with the
#    reader in its ../../libexec/bauserver, the client finds its texts,
#    country table and reader; its error log lies in the home and tells
#    once of the library's folder; the "?" folder is never written.
file(RENAME ${moved}/prefix "${moved}/ł-pre")
file(COPY "${moved}/ł-pre/share" "${moved}/ł-pre/libexec" DESTINATION ${moved}/daten)
file(WRITE "${moved}/?-pre/share/bauserver/texte.txt" "3530\tFRAGEZEICHENORDNER\n")
file(MAKE_DIRECTORY "${moved}/?-pre/lib")
set(ENV{BAUSERVER_DATA} ${moved}/daten/share/bauserver)
set(ENV{LD_LIBRARY_PATH} "${moved}/ł-pre/lib")
execute_process(COMMAND ${moved}/build/client home-l ${moved}/Bewertung_PLT.xls
  WORKING_DIRECTORY ${moved} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{BAUSERVER_DATA})
file(GLOB_RECURSE question LIST_DIRECTORIES true "${moved}/*")
list(FILTER question INCLUDE REGEX "^${moved}/\\?-pre/")
file(GLOB told "${moved}/home-l/*.LOG")
if(told)
  file(STRINGS ${told} told REGEX "Modul: Serverordner")
endif()
list(LENGTH told lines)
file(REMOVE_RECURSE ${moved})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "client (below ł-pre) failed (${rc}):\n${out}\n${err}")
endif()
check_client("below a folder Windows-1252 cannot spell" "${out}")
if(NOT question STREQUAL "${moved}/?-pre/lib;${moved}/?-pre/share;${moved}/?-pre/share/bauserver;${moved}/?-pre/share/bauserver/texte.txt")
  message(FATAL_ERROR "the \"?\" folder was written: ${question}")
endif()
if(NOT lines EQUAL 1 OR NOT told MATCHES "nach \"${moved}/\" kommt U\\+0142")
  message(FATAL_ERROR "one line refusing the library's folder expected in the home's error log, found ${lines}: ${told}")
endif()
file(REMOVE_RECURSE ${work})
