# Runs the window program with a table of command lines: --help and
# --version print to standard output and exit 0, and a bad option or a
# second FILE is a one-line message and the usage hint on standard error
# with exit 2, all without a display: they are answered before Qt starts.
# Qt's own options still work.
# Invoked as: cmake -DPROGRAM=<ravelin> -DVERSION=<x.y> -DSAMPLE=<stream> -P WindowCommandLine.cmake

set(failures "")
set(usage "Usage: ravelin [OPTION]... [FILE]")

# Qt warns on standard error when the session has no runtime directory, as
# in a bare build shell. The runs that open a window get a runtime directory
# of their own, so only the program's own messages are compared.
if(NOT DEFINED ENV{XDG_RUNTIME_DIR})
  set(runtime "${CMAKE_CURRENT_BINARY_DIR}/WindowCommandLine.runtime")
  file(MAKE_DIRECTORY "${runtime}")
  file(CHMOD "${runtime}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{XDG_RUNTIME_DIR} "${runtime}")
endif()

# run(<expected exit> <arguments>...): sets stdout and stderr. A window that
# opens by mistake fails the case at the timeout instead of holding the test.
# No display and a platform that needs one: a window would abort here, as
# Qt does when it cannot connect to a display.
function(run expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          QT_QPA_PLATFORM=xcb "${PROGRAM}" ${ARGN}
                  TIMEOUT 60 RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT "${result}" STREQUAL "${expected}")
    string(JOIN " " command ${ARGN})
    list(APPEND failures "'ravelin ${command}': exit ${result}, expected ${expected}: ${err}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
  set(stdout "${out}" PARENT_SCOPE)
  set(stderr "${err}" PARENT_SCOPE)
endfunction()

# expect_equal(<what> <text> <expected>) and expect_start(...): literal checks.
function(expect_equal what text expected)
  if(NOT "${text}" STREQUAL "${expected}")
    list(APPEND failures "${what}: '${text}', expected '${expected}'")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

function(expect_start what text start)
  string(FIND "${text}" "${start}" at)
  if(NOT at EQUAL 0)
    list(APPEND failures "${what}: '${text}' does not start with '${start}'")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

foreach(help --help -h "-platform;offscreen;--help" "-style=Fusion;-h")
  run(0 ${help})
  expect_start("${help} output" "${stdout}" "${usage}\nOpen a window")
  string(FIND "${stdout}" "\n      --version         print the version and exit\n" at)
  if(at EQUAL -1)
    list(APPEND failures "${help} does not list --version: ${stdout}")
  endif()
  expect_equal("${help} errors" "${stderr}" "")
endforeach()

foreach(arguments "--version" "-platform;offscreen;--version" "--platform=offscreen;--version")
  run(0 ${arguments})
  string(JOIN " " name ${arguments})
  expect_start("${name} output" "${stdout}" "ravelin (Ravelin) ${VERSION}\nCopyright (C) ")
  expect_equal("${name} errors" "${stderr}" "")
endforeach()

# Bad options and a second FILE: what was wrong, in the terminal tools'
# words, then the usage hint. --help and --version act where they stand, so
# an error before them wins.
foreach(case "--bogus|unknown option '--bogus'" "-x|unknown option '-x'"
             "-V|unknown option '-V'" "-v|unknown option '-v'" "-xh;a|unknown option '-x'"
             "--bogus;--version|unknown option '--bogus'"
             "--help=1|option '--help' takes no value"
             "a;b|unexpected argument 'b': one FILE only"
             "-platform;offscreen;a;--;-b|unexpected argument '-b': one FILE only")
  string(REPLACE "|" ";" case "${case}")
  list(GET case -1 message)
  list(REMOVE_AT case -1)
  run(2 ${case})
  string(JOIN " " name ${case})
  expect_equal("${name} errors" "${stderr}"
               "ravelin: ${message}\n${usage}\nTry 'ravelin --help' for more information.\n")
  expect_equal("${name} output" "${stdout}" "")
endforeach()

# A FILE with Qt options before it opens the window, which is still open when
# the run is cut short. "--" lets a file name start with a dash, and what
# follows it is not shown to Qt: "-platform" there would be a platform Qt
# does not know, or one without a value.
# "-platform" with no value is Qt's too: Qt takes it without a word, and the
# window opens on the platform it would have had.
foreach(arguments "-platform;offscreen;-style;Fusion;${SAMPLE}" "-platform;offscreen;--;--help"
                  "--;-platform" "-platform;offscreen;--;-platform" "-platform")
  execute_process(COMMAND "${PROGRAM}" ${arguments} TIMEOUT 1 RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result MATCHES "timeout")
    list(APPEND failures "'${arguments}' did not keep the window open: exit ${result}: ${out}${err}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
