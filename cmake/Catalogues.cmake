# The texts live in Qt Linguist catalogues, translations/quillon_<code>.ts, keyed by
# the catalogue's keys (id-based). lrelease (Debian: qt6-l10n-tools) compiles them to
# .qm at build, and they are compiled into the program as resources under :/i18n.
find_program(QV_LRELEASE NAMES lrelease lrelease-qt6
             HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} REQUIRED)
find_program(QV_LUPDATE NAMES lupdate lupdate-qt6 HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})

# qv_add_catalogues(target name ts...): compiles each .ts and adds the .qm files to
# `target` as the resource `name` under :/i18n.
function(qv_add_catalogues target name)
  set(qm_files)
  foreach(ts ${ARGN})
    get_filename_component(base ${ts} NAME_WE)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/i18n/${base}.qm)
    add_custom_command(OUTPUT ${qm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/i18n
      COMMAND ${QV_LRELEASE} -idbased -silent ${ts} -qm ${qm}
      DEPENDS ${ts}
      COMMENT "Compiling the catalogue ${base}"
      VERBATIM)
    list(APPEND qm_files ${qm})
  endforeach()
  qt_add_resources(${target} ${name} PREFIX "/i18n" BASE ${CMAKE_CURRENT_BINARY_DIR}/i18n
                   FILES ${qm_files})
endfunction()

# Target update_catalogues: lupdate brings the program's .ts files in line with the
# keys in src/core/i18n (new keys appear untranslated, gone ones are dropped).
if(QV_LUPDATE)
  file(GLOB QV_PROGRAM_CATALOGUES ${PROJECT_SOURCE_DIR}/translations/quillon_*.ts)
  add_custom_target(update_catalogues
    COMMAND ${QV_LUPDATE} -locations none -no-obsolete ${PROJECT_SOURCE_DIR}/src/core/i18n
            -ts ${QV_PROGRAM_CATALOGUES}
    VERBATIM)
endif()
