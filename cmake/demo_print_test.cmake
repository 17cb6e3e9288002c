# Runs the example job with a print folder that cannot be made: the job
# still runs to its end, lists the pages the folder did not take under
# "Fehlermeldungen" and ends non-zero, and the error log beside the job's
# program names the folder.
#   cmake -DDEMO=<bauserver_demo> -P demo_print_test.cmake

string(RANDOM LENGTH 12 tag)
set(home /tmp/bauserver-demo-druck-${tag})
set(druck /proc/nope/druck)
file(MAKE_DIRECTORY ${home})
set(ENV{BAUSERVER_HOME} ${home})
set(ENV{BAUSERVER_PRINT_DIR} ${druck})
# Only what this run appends counts: the log is shared with earlier runs.
set(before 0)
if(EXISTS ${DEMO}.LOG)
  file(SIZE ${DEMO}.LOG before)
endif()
execute_process(COMMAND ${DEMO} ${home} WORKING_DIRECTORY ${home}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${home})

if(rc EQUAL 0)
  message(FATAL_ERROR "the job ended with 0:\n${out}\n${err}")
endif()
foreach(expected IN ITEMS
    "Gesamt netto \\(EUR\\) +207\\.143,78 +212\\.833,23 +34\\.691,89 +454\\.668,90\n"
    "Fehlermeldungen\n  Druck: [^\n]*${druck}[^\n]*\n")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "expected \"${expected}\" in:\n${out}\n${err}")
  endif()
endforeach()

file(SIZE ${DEMO}.LOG after)
if(after LESS before)  # cut at its limit meanwhile
  set(before 0)
endif()
file(READ ${DEMO}.LOG log OFFSET ${before})
set(line "Modul: BAUSERVER_PRINT_DIR; Beschreibung: [^\n]*\"${druck}\" geschrieben werden: ")
if(NOT log MATCHES "${line}")
  message(FATAL_ERROR "no line naming ${druck} in ${DEMO}.LOG:\n${log}")
endif()
