# Installation layout of the desktop files and the shared data, and the Debian package.
#   cmake --install build --prefix /usr       the usual layout under the prefix
#   cpack --config build/CPackConfig.cmake     build/cartelix-critica_<version>_<arch>.deb
include(GNUInstallDirs)

set(CARTELIX_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)
set(CARTELIX_PACKAGE_NAME cartelix-critica)

if(CARTELIX_BUILD_GUI)
    install(FILES ${CARTELIX_DESKTOP_DIR}/cartelix-critica.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CARTELIX_DESKTOP_DIR}/br.cartelix.critica.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${CARTELIX_DESKTOP_DIR}/cartelix-critica.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 22 24 32 48 64 128 256)
        install(FILES ${CARTELIX_DESKTOP_DIR}/icons/${size}x${size}/cartelix-critica.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
endif()

# Shared data: the sample submissions and a note on the deployment files.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/share/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${CARTELIX_PACKAGE_NAME})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${CARTELIX_PACKAGE_NAME}/exemplos)

# Debian wants the copyright file and a changelog compressed with gzip -9n in the doc folder.
set(CARTELIX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CARTELIX_PACKAGE_NAME})
set(CARTELIX_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
execute_process(COMMAND gzip -9nc
                INPUT_FILE ${PROJECT_SOURCE_DIR}/packaging/changelog
                OUTPUT_FILE ${CARTELIX_CHANGELOG_GZ}
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CARTELIX_CHANGELOG_GZ}
        DESTINATION ${CARTELIX_DOC_DIR})

# Manual pages, compressed the same way.
foreach(page cartelix-critica.1 cartelix-critica-cli.1)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page})
    execute_process(COMMAND gzip -9nc
                    INPUT_FILE ${PROJECT_SOURCE_DIR}/packaging/man/${page}
                    OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/${page}.gz
                    COMMAND_ERROR_IS_FATAL ANY)
    if(CARTELIX_BUILD_GUI OR NOT page STREQUAL "cartelix-critica.1")
        install(FILES ${PROJECT_BINARY_DIR}/packaging/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${CARTELIX_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Equipe Cartelix")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "critique of half-fare student submission files")
# CPack indents the lines and turns the empty one into " .".
set(CPACK_PACKAGE_DESCRIPTION "Cartelix - Módulo Crítica opens the student submission file of a school,
shows its records in a grid and points out the faulty fields before it is
sent. It prints or exports to PDF the listing and the cover sheet.

The package also holds cartelix-critica-cli, the batch command with JSON
output.")
set(CPACK_PACKAGE_CONTACT "Equipe Cartelix <equipe@cartelix.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries come from dpkg-shlibdeps; what is loaded at run time and not linked is named here:
# the Qt platform plugins, the fonts of the printed outputs and xdg-open for opening PDFs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-liberation, fonts-crosextra-caladea, fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
