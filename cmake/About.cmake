# Who makes Ravelin and under which licence, said once for the programs'
# --help and --version, the manual pages, the copyright file and the
# AppStream data. The copyright line and the licence text come from
# LICENSE: "Copyright (c) YEAR WHO", then the licence paragraphs.
set(RAVELIN_AUTHORS "The Ravelin authors")
# Where bugs and mail go: the package's maintainer, and the last line of
# every --help.
set(RAVELIN_CONTACT "ravelin@example.org")

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licenceLines)
set(RAVELIN_COPYRIGHT "")
set(RAVELIN_LICENCE_TEXT "")
foreach(line IN LISTS licenceLines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(RAVELIN_COPYRIGHT "${CMAKE_MATCH_1}")
  elseif(RAVELIN_COPYRIGHT)
    if(line STREQUAL "")
      string(APPEND RAVELIN_LICENCE_TEXT "\n .")
    else()
      string(APPEND RAVELIN_LICENCE_TEXT "\n ${line}")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^\n \\.\n" "" RAVELIN_LICENCE_TEXT "${RAVELIN_LICENCE_TEXT}")
if(NOT RAVELIN_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR WHO'")
endif()
