include(GoogleTest)

# Builds everything that `cmake --install` installs.
add_custom_target(programs)

# trelna_library(NAME STATIC|SHARED|OBJECT [FLAT] [FOLDER folder] [PUBLIC libraries...] [PRIVATE libraries...])
#
# Makes a library of the sources in FOLDER (by default the current one) and, unless FLAT is given, below it. Its
# headers are included by their path below src/ (or tests/, or tools/), and only targets that link the library can see
# them: an include against the direction of the layers fails to build.
function(trelna_library name kind)
    cmake_parse_arguments(PARSE_ARGV 2 arg FLAT FOLDER "PUBLIC;PRIVATE")
    set(source_folder ${CMAKE_CURRENT_SOURCE_DIR})
    if(arg_FOLDER)
        set(source_folder ${CMAKE_CURRENT_SOURCE_DIR}/${arg_FOLDER})
    endif()
    if(arg_FLAT)
        file(GLOB sources CONFIGURE_DEPENDS ${source_folder}/*.cpp)
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_folder}/*.cpp)
    endif()
    add_library(${name} ${kind} ${sources})
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    trelna_header_view(${name} ${source_folder})

    if(kind STREQUAL SHARED)
        install(TARGETS ${name} LIBRARY DESTINATION .)
        add_dependencies(programs ${name})
    endif()
endfunction()

# trelna_header_view(TARGET PATH)
#
# Lets TARGET, and whatever links it, include the file or folder PATH by its path below src/.
function(trelna_header_view name path)
    file(RELATIVE_PATH below ${PROJECT_SOURCE_DIR} ${path})
    string(REGEX MATCH "/.*" below ${below})
    set(view ${PROJECT_BINARY_DIR}/include/${name})
    get_filename_component(parent ${view}${below} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${path} ${view}${below} SYMBOLIC)
    target_include_directories(${name} PUBLIC ${view})
endfunction()

# trelna_launcher(NAME LIBRARY HEADER CLASS [NO_INSTALL])
#
# Makes the program NAME, which calls `static bool CLASS::main(bool& restart)`, declared in HEADER of LIBRARY.
function(trelna_launcher name library header class)
    cmake_parse_arguments(PARSE_ARGV 4 arg NO_INSTALL "" "")
    add_executable(${name} ${PROJECT_SOURCE_DIR}/src/TrelnaLauncher/launcher.cpp)
    target_link_libraries(${name} PRIVATE ${library} tovsys32)
    target_compile_definitions(${name} PRIVATE LAUNCHER_NAME="${name}" LAUNCHER_ENTRY_HEADER="${header}"
                                               LAUNCHER_ENTRY_CLASS=${class})
    if(NOT arg_NO_INSTALL)
        install(TARGETS ${name} RUNTIME DESTINATION .)
        add_dependencies(programs ${name})
    endif()
endfunction()

# trelna_tests(FOLDER libraries... [ALONE FILTER] [BUSY FILTER])
#
# Makes one test program of the sources in and below tests/FOLDER. CTest runs each case as a process of its own. Those
# that the GoogleTest filter ALONE names run with no other beside them, for they keep the whole machine busy and time
# what it does, or hold gigabytes at once and copy them in pieces that no watch cuts short. Those that BUSY names
# (storms of connections, hundreds of threads) count as taking more than half of the machine's cores, so that CTest
# runs no two of them at once, and only a few others beside one.
function(trelna_tests folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ALONE;BUSY" "")
    string(REPLACE / _ name test_${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE test_support ${arg_UNPARSED_ARGUMENTS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
    # Labelled by their program, so that a run may take some programs' cases alone.
    set(properties TIMEOUT 300 LABELS ${name})
    set(others "")
    if(arg_ALONE)
        gtest_discover_tests(${name} ${discovery} TEST_FILTER "${arg_ALONE}" PROPERTIES ${properties} RUN_SERIAL TRUE)
        list(APPEND others ${arg_ALONE})
    endif()
    if(arg_BUSY)
        cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
        math(EXPR most "${cores} / 2 + 1")
        gtest_discover_tests(${name} ${discovery} TEST_FILTER "${arg_BUSY}" PROPERTIES ${properties} PROCESSORS ${most})
        list(APPEND others ${arg_BUSY})
    endif()
    if(others)
        list(JOIN others ":" excluded)
        gtest_discover_tests(${name} ${discovery} TEST_FILTER "-${excluded}" PROPERTIES ${properties})
    else()
        gtest_discover_tests(${name} ${discovery} PROPERTIES ${properties})
    endif()
endfunction()

# trelna_benchmark(NAME libraries...)
#
# Makes the program that `scripts/bench NAME` runs, from tools/bench/NAME.cpp.
function(trelna_benchmark name)
    add_executable(bench_${name} ${name}.cpp)
    target_link_libraries(bench_${name} PRIVATE ${ARGN})
    set_target_properties(bench_${name} PROPERTIES OUTPUT_NAME ${name}
                                                   RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
