# Runs the example job under names the file layer refuses for a log beside
# it ("demoł", which Windows-1252 cannot spell, and "demo?x"), each with a
# print folder the layer refuses: "druck?x" given whole, and "druck" given
# relative to a current folder Windows-1252 cannot spell. Each run:
#   - makes no print folder (neither it nor anything in the current folder),
#     lists the pages under "Fehlermeldungen" and ends non-zero;
#   - writes its error log into the home as "demo_.LOG" and "demo_x.LOG"
#     (every "?" and "*" of the name, and every character Windows-1252
#     cannot spell, as "_"): the print folder's refusal is there, and so,
#     once, where the log went; nothing lies beside the job.
#   cmake -DDEMO=<bauserver_demo> -DDATA=<source tree>/data -P demo_names_test.cmake

string(RANDOM LENGTH 12 tag)
set(root /tmp/bauserver-demo-namen-${tag})
get_filename_component(job ${DEMO} NAME)
set(ENV{BAUSERVER_DATA} ${DATA})

set(failures "")
set(run 0)
foreach(case IN ITEMS "demoł|demo_|${root}/druck?x|arbeit" "demo?x|demo_x|druck|arbeitł")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 logName)
  list(GET case 2 druck)
  list(GET case 3 arbeit)
  math(EXPR run "${run} + 1")
  set(bin ${root}/bin${run})
  set(home ${root}/home${run})
  set(cwd ${root}/${run}/${arbeit})
  file(MAKE_DIRECTORY ${bin} ${home} ${cwd})
  file(COPY ${DEMO} DESTINATION ${bin})
  file(RENAME ${bin}/${job} "${bin}/${name}")
  set(ENV{BAUSERVER_HOME} ${home})
  set(ENV{BAUSERVER_PRINT_DIR} "${druck}")
  execute_process(COMMAND "${bin}/${name}" ${home} WORKING_DIRECTORY ${cwd}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(what "${name} printing to ${druck} from ${arbeit}")
  set(shown "${what}:\n${out}\n${err}")

  if(rc EQUAL 0 OR NOT out MATCHES "\nFehlermeldungen\n  Druck: ")
    string(APPEND failures "the job did not list the pages it could not print (${rc}), ${shown}\n")
  endif()
  if(NOT out MATCHES "Gesamt netto \\(EUR\\) +207\\.143,78")
    string(APPEND failures "the job did not run to its end, ${shown}\n")
  endif()
  file(GLOB made LIST_DIRECTORIES true ${root}/druck* ${cwd}/*)
  if(made)
    string(APPEND failures "made: ${made}, ${what}\n")
  endif()
  file(GLOB besideJob LIST_DIRECTORIES true ${bin}/*)
  list(LENGTH besideJob beside)
  if(NOT beside EQUAL 1)
    string(APPEND failures "written beside the job, ${what}: ${besideJob}\n")
  endif()

  set(log "")
  if(EXISTS ${home}/${logName}.LOG)
    file(READ ${home}/${logName}.LOG log)
  endif()
  if(NOT log MATCHES "Modul: BAUSERVER_PRINT_DIR; Beschreibung: [^\n]*druck")
    string(APPEND failures "the print folder's refusal is not in ${home}/${logName}.LOG, ${what}:\n${log}\n")
  endif()
  string(REPLACE ";" "|" lines "${log}")
  string(REGEX MATCHALL "Modul: Serverdatei\\| Beschreibung: [^\n]*${home}/${logName}\\.LOG" told "${lines}")
  list(LENGTH told times)
  if(NOT times EQUAL 1)
    string(APPEND failures "where the log went is told ${times} times, ${what}:\n${log}\n")
  endif()
endforeach()

file(REMOVE_RECURSE ${root})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
