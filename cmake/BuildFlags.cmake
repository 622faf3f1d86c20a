# A package build (-DRAVELIN_DPKG_BUILDFLAGS=ON, the "package" preset) takes
# the flags Debian builds its packages with, from dpkg-buildflags, with every
# hardening feature on: fortified functions, the stack protector, relocations
# read-only and bound at load time (BIND_NOW). CMake reads CXXFLAGS and
# LDFLAGS from the environment only at the first configure, and CPPFLAGS
# never, so they are asked for here.
option(RAVELIN_DPKG_BUILDFLAGS "Compile and link with the flags of dpkg-buildflags, hardening=+all" OFF)
if(NOT RAVELIN_DPKG_BUILDFLAGS)
  return()
endif()
find_program(RAVELIN_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags REQUIRED)
foreach(flags CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${RAVELIN_DPKG_BUILDFLAGS_PROGRAM} --get ${flags}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(RAVELIN_DPKG_${flags} "${value}")
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${RAVELIN_DPKG_CPPFLAGS} ${RAVELIN_DPKG_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${RAVELIN_DPKG_LDFLAGS}")
message(STATUS "dpkg-buildflags: ${CMAKE_CXX_FLAGS} | ${CMAKE_EXE_LINKER_FLAGS}")
