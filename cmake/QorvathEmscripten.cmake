# Building with Emscripten (emcmake cmake ...): the engine and its tests as WebAssembly, run by node, and the
# testbed as a web page (web/).

# emcc's JavaScript optimiser needs acorn, which Debian installs where node does not look by itself.
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# Emscripten 3.1.6's output needs node's built-in fetch switched off on node 18 and later.
find_program(QX_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QX_NODE};--no-experimental-fetch" CACHE STRING "Runs a WebAssembly program" FORCE)

# Code generation for every WebAssembly target (the engine, its tests, the page). The SIMD proposal, which node
# and Chromium run, lets the wide solver use its four-lane SSE2 kernels: Emscripten's SSE2 header maps each of the
# operations they use to one exact wasm SIMD operation (MINPS and MAXPS as a compare and a select, so the rule for
# equal and NaN operands is x86's), and plain loops may be vectorised, which without fast-math reorders nothing.
# Release builds optimise the whole program at link time, as the native build does, so the small out-of-line helpers
# inline into the solver loops across units. Neither changes a result: the world hashes stay those of the native
# build.
add_compile_options(-msimd128 -msse2)
add_link_options(-msimd128)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_compile_options(-flto)
    add_link_options(-flto)
endif()

# GoogleTest from its Debian source (package googletest), built for WebAssembly beside the tests.
macro(qx_web_googletest)
    set(QX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${QX_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(lib gtest gtest_main gmock gmock_main)
        target_compile_options(${lib} PRIVATE -w)
        if(NOT TARGET GTest::${lib})
            add_library(GTest::${lib} ALIAS ${lib})
        endif()
    endforeach()
    # The tests read the source tree (reference texts, scripts) through node's own file system, and some worlds
    # need more than the default 16 MB.
    add_link_options(-sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
endmacro()
