# Installation and the Debian package.
#
#   cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DQUILLON_PACKAGED=ON \
#         -DQUILLON_SANITIZE=OFF -DQUILLON_BUILD_TESTS=OFF
#   cmake --build build-pkg --target quillon && (cd build-pkg && cpack -G DEB)
#
# scripts/package does that and checks that the installed program starts.
include(GNUInstallDirs)

install(TARGETS quillon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quillon.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME quillon.svg)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillon)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pellmark")
set(CPACK_PACKAGE_CONTACT "Quillon Varda maintainers <maintainers@quillon-varda.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial console log capture for phone repair technicians")
set(CPACK_PACKAGE_DESCRIPTION
    "Listens on a serial line (115200 8N1) to a phone's boot loader, shows its console \
log as it arrives and saves it as a dated text file on the Desktop for the online \
log-analysis service. It never writes to the port.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${QUILLON_PRODUCT_SITE}")
# The linked libraries come from dpkg-shlibdeps; they hold the xcb platform
# plugin (libqt6gui6 on Debian 12) and the SVG picture plugins (libqt6svg6).
# Where a release keeps the platform plugins apart, qt6-qpa-plugins has them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-wine")
include(CPack)

# CTest entry "package": scripts/package in a build folder of its own (a second
# configure and build of the program, without tests).
if(QUILLON_BUILD_TESTS)
  add_test(NAME package
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/package --build-dir ${CMAKE_BINARY_DIR}/package-build)
  set_tests_properties(package PROPERTIES
    LABELS package
    SKIP_RETURN_CODE 77
    TIMEOUT 1800)
endif()
