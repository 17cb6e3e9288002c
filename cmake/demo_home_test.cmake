# Runs the example job with a home folder Windows-1252 cannot spell, from an
# empty folder beside a folder of the home's "?" form: the job ends non-zero
# with the refusal, told in the error log beside the job's program too, and
# no file or folder is made in either place, nor the home itself.
#   cmake -DDEMO=<bauserver_demo> -P demo_home_test.cmake

string(RANDOM LENGTH 12 tag)
set(root /tmp/bauserver-demo-${tag})
file(MAKE_DIRECTORY ${root}/arbeit ${root}/d?/home)
set(home "${root}/dł/home")
set(ENV{BAUSERVER_HOME} ${home})
execute_process(COMMAND ${DEMO} ${home} WORKING_DIRECTORY ${root}/arbeit
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB_RECURSE left LIST_DIRECTORIES true ${root}/*)
list(SORT left)
file(REMOVE_RECURSE ${root})

if(rc EQUAL 0)
  message(FATAL_ERROR "the job ended with 0:\n${out}\n${err}")
endif()
set(refusal "Laufzeitfehler 64 \\(G_Init\\): BAUSERVER_HOME nennt einen Pfad, ")
string(APPEND refusal "den Windows-1252 nicht schreiben kann: nach \"${root}/d\" kommt U\\+0142")
if(NOT err MATCHES "${refusal}")
  message(FATAL_ERROR "expected \"${refusal}\" in:\n${out}\n${err}")
endif()
if(NOT left STREQUAL "${root}/arbeit;${root}/d?;${root}/d?/home")
  message(FATAL_ERROR "the job left: ${left}\n${out}\n${err}")
endif()
file(READ ${DEMO}.LOG log)
if(NOT log MATCHES "Modul: G_Init; Beschreibung: BAUSERVER_HOME nennt [^\n]*\"${root}/d\"")
  message(FATAL_ERROR "no refusal of ${home} in ${DEMO}.LOG")
endif()
