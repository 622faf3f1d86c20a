# The .deb: "cpack -G DEB" in a build folder packs what "cmake --install"
# puts under /usr.
set(CPACK_PACKAGE_NAME "ravelin")
set(CPACK_PACKAGE_VENDOR "${RAVELIN_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "${RAVELIN_AUTHORS} <${RAVELIN_CONTACT}>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "\
Ravelin looks inside TiVo stream files (.ty): runs of 128 KiB chunks, each
opening with a table of 16-byte record headers. It lists every record header
of the chosen chunks as one fixed-width, coloured line of hex, in a Qt window
(ravelin) and in a terminal, as text or JSON Lines (ravelin-dump).
ravelin-genstream writes deterministic test streams.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
# Depends from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
