# The Windows installer, in a cross build for Windows (scripts/dev.sh windows):
#   cmake --build build-windows --target instalador
# gathers both programs, the PDF module and everything they load into instalador/cartelix-critica/
# (packaging/windows/stage.sh), then makes cartelix-critica-<version>-setup.exe in the build folder with
# NSIS (packaging/windows/cartelix-critica.nsi).
if(NOT WIN32 OR NOT CARTELIX_BUILD_GUI)
    return()
endif()
find_program(CARTELIX_MAKENSIS makensis)
if(NOT CARTELIX_MAKENSIS OR NOT CARTELIX_WIN_PREFIX)
    message(STATUS "Windows installer: needs makensis and CARTELIX_WIN_PREFIX (scripts/dev.sh windows)")
    return()
endif()

cartelix_version_quad(versao)
set(pasta ${PROJECT_SOURCE_DIR}/packaging/windows)
set(stage ${PROJECT_BINARY_DIR}/instalador/cartelix-critica)
set(icone ${PROJECT_SOURCE_DIR}/resources/desktop/cartelix-critica.ico)
set(CARTELIX_SETUP ${PROJECT_BINARY_DIR}/cartelix-critica-${PROJECT_VERSION}-setup.exe)
file(GLOB exemplos ${PROJECT_SOURCE_DIR}/samples/*.txt)

add_custom_command(OUTPUT ${CARTELIX_SETUP}
    COMMAND bash ${pasta}/stage.sh ${stage} ${CARTELIX_WIN_PREFIX}
            $<TARGET_FILE:cartelix-critica> $<TARGET_FILE:cartelix-critica-cli> $<TARGET_FILE:cartelix-critica-pdf>
    COMMAND ${CARTELIX_MAKENSIS} -INPUTCHARSET UTF8 -V2 -DVERSAO=${versao} -DSTAGE=${stage}
            -DSAIDA=${CARTELIX_SETUP} -DICONE=${icone} ${pasta}/cartelix-critica.nsi
    DEPENDS cartelix-critica cartelix-critica-cli cartelix-critica-pdf ${pasta}/stage.sh
            ${pasta}/cartelix-critica.nsi ${pasta}/LEIA-ME.txt ${icone} ${exemplos}
    COMMENT "Windows installer: ${CARTELIX_SETUP}"
    VERBATIM)
add_custom_target(instalador DEPENDS ${CARTELIX_SETUP})
# Its test under Wine is scripts/windows-installer-test.sh, run by scripts/windows-tests.sh.
