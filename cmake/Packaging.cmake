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
install(FILES ${PROJECT_SOURCE_DIR}/packaging/com.quillon_varda.quillon.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# --version prints the project's version, the same as the package's upstream part.
target_compile_definitions(quillon PRIVATE QUILLON_VERSION="${PROJECT_VERSION}")

# Files Debian wants compressed with gzip -9n (no name, no time stamp, so the
# package is the same from one build to the next), made at configure time; a
# change to a source file configures again.
function(qv_gzip source target)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${target}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source}: ${status}")
  endif()
endfunction()

set(QV_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${QV_PACKAGING_OUT})
qv_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${QV_PACKAGING_OUT}/changelog.Debian.gz)
install(FILES ${QV_PACKAGING_OUT}/changelog.Debian.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillon)
# Only the program is in the package: quillon-service and quillon-devsim are
# build-folder tools, and their pages stay beside quillon.1 in packaging/man.
qv_gzip(${PROJECT_SOURCE_DIR}/packaging/man/quillon.1 ${QV_PACKAGING_OUT}/quillon.1.gz)
install(FILES ${QV_PACKAGING_OUT}/quillon.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quillon.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quillon)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision; packaging/changelog's latest entry names the same version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_VENDOR "Pellmark")
set(CPACK_PACKAGE_CONTACT "Quillon Varda maintainers <maintainers@quillon-varda.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial console log capture for phone repair technicians")
# The long description, in lines of at most 72 characters (a blank line starts a
# paragraph); CPack indents them and puts the summary above.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quillon Varda listens on a serial line (115200 baud, 8N1) to a phone's"
  "boot loader, shows its console log as it arrives and saves it as a dated"
  "text file on the Desktop, ready for the maker's online log-analysis"
  "site. It never writes to the port."
  ""
  "It is meant for phone repair technicians working with a serial cable or"
  "a repair box (usually a USB serial adapter). The program starts in"
  "Portuguese and also speaks English and Spanish.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${QUILLON_PRODUCT_SITE}")
# The linked libraries come from dpkg-shlibdeps; they hold the xcb platform
# plugin (libqt6gui6 on Debian 12) and the SVG picture plugins (libqt6svg6).
# Where a release keeps the platform plugins apart, qt6-qpa-plugins has them.
# Qt's own texts (standard buttons, context menus) in Portuguese and Spanish come
# from qt6-translations-l10n; the program's texts are compiled in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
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
