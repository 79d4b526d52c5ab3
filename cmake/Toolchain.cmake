set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Programs and their libraries share one folder, in the build tree as in an installation.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH $ORIGIN)
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)

# Designated initialisers leave fields out on purpose, and GCC 12 sees overlaps in std::string that are not there.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Wno-restrict)

set(TRELNA_SANITIZERS "" CACHE STRING "What to pass to -fsanitize")
if(TRELNA_SANITIZERS)
    # Asio uses fences, which the thread sanitizer warns about at compile time.
    add_compile_options(-fsanitize=${TRELNA_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer
                        -D_GLIBCXX_ASSERTIONS -Wno-tsan -Wno-maybe-uninitialized)
    add_link_options(-fsanitize=${TRELNA_SANITIZERS})

    add_library(sanitizer_suppressions INTERFACE)
    target_sources(sanitizer_suppressions INTERFACE
        $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_CURRENT_LIST_DIR}/sanitizer_suppressions.cpp>)
    link_libraries(sanitizer_suppressions)
else()
    add_link_options(LINKER:--no-undefined)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # With relative paths, several checkouts share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()
