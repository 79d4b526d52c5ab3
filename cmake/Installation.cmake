# `cmake --install build/default --prefix DIR` makes one flat folder that runs. The programs and libraries add their
# own rules (Targets.cmake); platform/system/installation.h reads these two files.

file(CONFIGURE OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/VERSION CONTENT "${PROJECT_VERSION}\n")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/.installed CONTENT "Updates may replace the files here.\n")
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/VERSION ${PROJECT_BINARY_DIR}/generated/.installed DESTINATION .)

# A desktop entry for the client, the server and the updater, and the product's icon. Desktops look for them under
# /usr/share and /usr/local/share, where scripts/package puts them; the file types and the icon's pictures come from
# tools/file_types.
# Each entry names its program by the prefix of this installation, which is known only as it runs.
foreach(entry trelna trelna-server trelna-updater)
    install(CODE "configure_file(\"${PROJECT_SOURCE_DIR}/cmake/desktop/${entry}.desktop.in\"
                                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${entry}.desktop\" @ONLY)")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/src/platform/resources/logo.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME trelna.svg)
