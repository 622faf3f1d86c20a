# Run by CPack once the .debs are made (CPACK_POST_BUILD_SCRIPTS): CPack of
# CMake 3.25 writes no Multi-Arch field, so the packages named in
# CPACK_RAVELIN_MULTIARCH_FOREIGN are opened, given "Multi-Arch: foreign"
# (their programs serve every architecture alike: nothing links against
# them) and packed again.
find_program(dpkgDeb dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${deb}" NAME)
  string(REGEX REPLACE "_.*" "" package "${name}")
  if(NOT package IN_LIST CPACK_RAVELIN_MULTIARCH_FOREIGN)
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${dpkgDeb} --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  # The control file ends in an empty line, after which a field would begin
  # a second stanza.
  file(READ "${tree}/DEBIAN/control" control)
  string(STRIP "${control}" control)
  file(WRITE "${tree}/DEBIAN/control" "${control}\nMulti-Arch: foreign\n")
  execute_process(COMMAND ${dpkgDeb} --root-owner-group --build "${tree}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
