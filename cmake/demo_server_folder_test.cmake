# Runs the example job installed below a folder Windows-1252 cannot spell
# ("ł-pre") and below one it can ("ä-pre"), each with its data in
# share/bauserver beside bin/, and beside a folder of the first one's "?"
# form holding other texts. Each runs with and without BAUSERVER_DATA, in a
# fresh home and an empty current folder, and ends cleanly where it found
# its texts.
#   ł-pre: nothing is written beside the job; the refusal of its folder is
#          in the home's error log once; the texts are found through
#          BAUSERVER_DATA, else the log says where they were looked for and
#          the job lists them under "Fehlermeldungen" and ends non-zero;
#   ä-pre: texts found beside the job, nothing written but beside it.
# The "?" folder is never written nor its texts printed, and no run writes
# into its current folder.
#   cmake -DDEMO=<bauserver_demo> -DDATA=<source tree>/data -P demo_server_folder_test.cmake

string(RANDOM LENGTH 12 tag)
set(root /tmp/bauserver-demo-ordner-${tag})
get_filename_component(job ${DEMO} NAME)

# The "?" form's texts: the real table with a marker in place of a text the
# job prints.
set(printed "Kalkulation läuft")
file(READ ${DATA}/texte.txt texts)
string(REPLACE "\t${printed}\n" "\tFRAGEZEICHENORDNER\n" marked "${texts}")
if(marked STREQUAL texts)
  message(FATAL_ERROR "no \"${printed}\" in ${DATA}/texte.txt to mark")
endif()
file(WRITE "${root}/?-pre/share/bauserver/texte.txt" "${marked}")
file(MAKE_DIRECTORY "${root}/?-pre/bin")
# A glob takes "?" for any character: the tree is listed whole and cut.
function(list_question_tree out)
  file(GLOB_RECURSE all LIST_DIRECTORIES true ${root}/*)
  list(FILTER all INCLUDE REGEX "^${root}/\\?-pre/")
  set(${out} "${all}" PARENT_SCOPE)
endfunction()
list_question_tree(questionTree)

set(failures "")
set(run 0)
# Each server folder, whether Windows-1252 spells it, and the folder
# BAUSERVER_DATA names when set: below "ł-pre" that variable would be
# refused itself, so it names a copy of the data elsewhere.
file(COPY ${DATA}/ DESTINATION ${root}/daten)
foreach(case IN ITEMS "ł-pre|refused|${root}/daten" "ä-pre|spelled|${root}/ä-pre/share/bauserver")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 prefix)
  list(GET case 1 kind)
  list(GET case 2 dataFolder)
  file(COPY ${DEMO} DESTINATION ${root}/${prefix}/bin)
  file(COPY ${DATA}/ DESTINATION ${root}/${prefix}/share/bauserver)
  foreach(data IN ITEMS set unset)
    math(EXPR run "${run} + 1")
    set(what "${prefix}, BAUSERVER_DATA ${data}")
    set(home ${root}/home${run})
    file(MAKE_DIRECTORY ${home} ${root}/arbeit${run})
    set(ENV{BAUSERVER_HOME} ${home})
    if(data STREQUAL set)
      set(ENV{BAUSERVER_DATA} ${dataFolder})
    else()
      unset(ENV{BAUSERVER_DATA})
    endif()
    execute_process(COMMAND ${root}/${prefix}/bin/${job} ${home} WORKING_DIRECTORY ${root}/arbeit${run}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(shown "${what}:\n${out}\n${err}")

    if(kind STREQUAL refused AND data STREQUAL unset)
      if(rc EQUAL 0 OR NOT out MATCHES "\nFehlermeldungen\n  Daten: texte\\.txt: Datei nicht gefunden, gesucht in: ")
        string(APPEND failures "the job did not list the texts found nowhere (${rc}), ${shown}\n")
      endif()
    elseif(NOT rc EQUAL 0 OR NOT out MATCHES "\nFehlermeldungen\n  keine\n")
      string(APPEND failures "the job did not end cleanly (${rc}), ${shown}\n")
    endif()
    if(out MATCHES "FRAGEZEICHENORDNER")
      string(APPEND failures "the texts of the \"?\" folder were printed, ${shown}\n")
    endif()
    list_question_tree(tree)
    if(NOT tree STREQUAL questionTree)
      string(APPEND failures "the \"?\" folder was written, ${what}: ${tree}\n")
    endif()
    file(GLOB left ${root}/arbeit${run}/*)
    if(left)
      string(APPEND failures "the current folder was written, ${what}: ${left}\n")
    endif()

    if(kind STREQUAL spelled OR data STREQUAL set)
      if(out MATCHES "\\[Text " OR NOT out MATCHES "${printed}")
        string(APPEND failures "the texts were not found, ${shown}\n")
      endif()
    elseif(NOT out MATCHES "\\[Text ")
      string(APPEND failures "texts found with no place to find them, ${shown}\n")
    endif()

    file(GLOB besideJob ${root}/${prefix}/bin/*)
    list(REMOVE_ITEM besideJob ${root}/${prefix}/bin/${job})
    if(kind STREQUAL spelled)
      # A clean job logs nothing; the log would lie beside the job, as today.
      list(REMOVE_ITEM besideJob ${root}/${prefix}/bin/${job}.LOG ${root}/${prefix}/bin/${job}.LOG.LCK)
      if(besideJob OR EXISTS ${home}/${job}.LOG)
        string(APPEND failures "written elsewhere than to a log beside the job, ${what}: ${besideJob}\n")
      endif()
      continue()
    endif()
    # The job's folder refused: the log in the home, the folder told once.
    if(besideJob)
      string(APPEND failures "written beside the job, ${what}: ${besideJob}\n")
    endif()
    set(log "")
    if(EXISTS ${home}/${job}.LOG)
      file(READ ${home}/${job}.LOG log)
    endif()
    # Counted with "|" for the line's ";", which would split the list of matches.
    string(REPLACE ";" "|" lines "${log}")
    set(refusal "Modul: Serverordner| Beschreibung: Der Ordner der Serverdatei nennt einen Pfad, ")
    string(APPEND refusal "den Windows-1252 nicht schreiben kann: nach \"${root}/\" kommt U\\+0142| ")
    string(APPEND refusal "dort wird weder gesucht noch geschrieben")
    string(REPLACE "|" "\\|" refusal "${refusal}")
    string(REGEX MATCHALL "${refusal}" told "${lines}")
    list(LENGTH told times)
    if(NOT times EQUAL 1)
      string(APPEND failures "the refusal is in the home's log ${times} times, ${what}:\n${log}\n")
    endif()
    set(missing "Modul: texte.txt; Beschreibung: Datei nicht gefunden, gesucht in: ")
    if(data STREQUAL unset AND NOT log MATCHES "${missing}[^\n]*BAUSERVER_DATA ist nicht gesetzt")
      string(APPEND failures "the log does not say where the texts were looked for, ${what}:\n${log}\n")
    endif()
  endforeach()
endforeach()

file(REMOVE_RECURSE ${root})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
