# Runs the example job in a fresh home and compares its figures with the
# ones recomputed by hand from its sheet lines and the cost rules; the job
# must end without a report to the error object.
#   cmake -DDEMO=<bauserver_demo> -P demo_test.cmake

# The home is named relative to the folder the job runs in, as a user may
# name it, with a letter beyond ASCII; the server makes it absolute, and
# the job shows it as typed.
string(RANDOM LENGTH 12 tag)
set(home bauserver-demo-ä-${tag})
file(MAKE_DIRECTORY /tmp/${home})
set(ENV{BAUSERVER_HOME} ${home})
execute_process(COMMAND ${DEMO} ${home} WORKING_DIRECTORY /tmp
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE /tmp/${home})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the job ended with ${rc}:\n${out}\n${err}")
endif()

# Hours by BAS: 0000 the loading labour of the reinforcing steel and the
# bricks (17.4 + 9.84 + 40.17 + 38.316); 0210 the concrete labour of
# 02.0010, 02.0020, 02.0050, 02.0070 and, through its reference, 02.0080
# (109.2 + 138 + 190 + 117.26 + 117.26). Group 02 is 222,423.285 to the
# tenth of a cent; the total 454,668.895.
foreach(expected IN ITEMS
    "Ordner +${home}\n"
    "0000 +105,73\n" "0210 +671,72\n" "0230 +408,60\n"
    "02  Beton- und Stahlbetonarbeiten +93\\.067,15 +108\\.819,05 +20\\.537,09 +222\\.423,29\n"
    "Gesamt netto \\(EUR\\) +207\\.143,78 +212\\.833,23 +34\\.691,89 +454\\.668,90\n"
    "Fehlermeldungen\n  keine\n")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "expected \"${expected}\" in:\n${out}")
  endif()
endforeach()
