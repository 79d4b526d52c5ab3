# `cmake --install build/default --prefix DIR` makes one flat folder that runs. The programs and libraries add their
# own rules (Targets.cmake); platform/system/installation.h reads these two files.

file(CONFIGURE OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/VERSION CONTENT "${PROJECT_VERSION}\n")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/.installed CONTENT "Updates may replace the files here.\n")
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/VERSION ${PROJECT_BINARY_DIR}/generated/.installed DESTINATION .)
