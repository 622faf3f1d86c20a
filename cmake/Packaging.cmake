# The .debs: "cpack" in a build folder packs what "cmake --install" puts
# under /usr into two packages, one a component (packaging/CMakeLists.txt):
# ravelin-tools (ravelin-dump, ravelin-genstream), which links only the C and
# C++ libraries, and ravelin (the window), which depends on it.
set(CPACK_PACKAGE_NAME "ravelin")
set(CPACK_PACKAGE_VENDOR "${RAVELIN_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "${RAVELIN_AUTHORS} <${RAVELIN_CONTACT}>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tools)
if(TARGET ravelin)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# Depends from the libraries the programs link (dpkg-shlibdeps), and the
# window's on the tools of the same version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Each description's first line is its package's synopsis, and CPack puts
# the rest in Debian's form; the project's one summary would come before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(about "\
Ravelin looks inside TiVo stream files (.ty): runs of 128 KiB chunks, each
opening with a table of 16-byte record headers. It lists every record header
of the chosen chunks as one fixed-width, coloured line of hex.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME "ravelin-tools")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "record-level inspector for TiVo stream files, in a terminal
${about}

This package holds the terminal tools: ravelin-dump lists the records as
text or JSON Lines, checks a recording for damage and sums up what it
holds, over one file or a shelf of them; ravelin-genstream writes
deterministic test streams. Neither needs a display.")
# The tools serve any architecture's users alike.
set(CPACK_RAVELIN_MULTIARCH_FOREIGN "ravelin-tools")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebMultiArch.cmake")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME "ravelin")
set(CPACK_COMPONENT_WINDOW_DEPENDS tools)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "record-level inspector for TiVo stream files, in a window
${about}

This package holds the window, a Qt program that lists the chunks asked
for, with its desktop entry and the file type of .ty files. The terminal
tools come with it, in ravelin-tools.")

include(CPack)
