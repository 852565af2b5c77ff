# Installs the engine and the serializer from the build tree into a scratch prefix, then configures, builds and
# runs a consumer project of each that finds them with find_package, the same against the build tree itself, and
# plain compiles that use pkg-config.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install failed")
endif()

# The installed engine headers are exactly the public ones: the umbrella and what it lists, no internal one.
include(${SOURCE_DIR}/tests/install/public_headers.cmake)
qx_engine_headers(${SOURCE_DIR} public internal)
file(GLOB_RECURSE installed RELATIVE ${prefix}/include ${prefix}/include/engine/*)
list(SORT installed)
set(expected engine/qorvath.h ${public})
list(SORT expected)
if(NOT installed STREQUAL expected)
    set(extra ${installed})
    list(REMOVE_ITEM extra ${expected})
    set(absent ${expected})
    list(REMOVE_ITEM absent ${installed})
    message(FATAL_ERROR "installed engine headers differ from the public ones: extra ${extra}; missing ${absent}")
endif()

# The command-line program comes with the library when the testbed is built, and runs from where it is installed.
if(WITH_CLI)
    execute_process(COMMAND ${prefix}/bin/qorvath list OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT listed MATCHES "^0\tHovercar suspension\n")
        message(FATAL_ERROR "the installed qorvath program does not list the catalog (${rc}): ${listed}")
    endif()
endif()

set(flags "")
if(SANITIZE)
    set(flags "-fsanitize=address,undefined -fno-sanitize-recover=all")
endif()

# Configures, builds and runs the consumer in WORK_DIR/<dir>, finding the engine through <find_arg>.
function(consumer label dir find_arg)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/consumer -B ${WORK_DIR}/${dir}
            ${find_arg} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
            "-DCMAKE_CXX_FLAGS=${flags}" "-DCMAKE_EXE_LINKER_FLAGS=${flags}"
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${label} configure failed")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/${dir} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${label} build failed")
    endif()
    foreach(program consumer serivo_consumer)
        execute_process(COMMAND ${WORK_DIR}/${dir}/${program} RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "${label} ${program} run failed")
        endif()
    endforeach()
endfunction()

consumer("consumer" build -DCMAKE_PREFIX_PATH=${prefix})
# The same consumer against the build tree, without installing.
consumer("build-tree consumer" build-tree -DQorvath_DIR=${BINARY_DIR})

# pkg-config route: plain compiler command lines built from qorvath.pc and serivo.pc.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
    file(GLOB_RECURSE pc_file ${prefix}/*/qorvath.pc)
    get_filename_component(pc_dir "${pc_file}" DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    separate_arguments(extra UNIX_COMMAND "${flags}")
    # Each file finds its prefix from where it lies, so the copy under test needs no redirection.
    foreach(pair "qorvath;main.cpp" "serivo;serivo_main.cpp")
        list(GET pair 0 package)
        list(GET pair 1 source)
        execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ${package}
                OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "pkg-config does not know ${package}")
        endif()
        separate_arguments(pc_list UNIX_COMMAND "${pc_flags}")
        execute_process(COMMAND ${CXX} -std=c++17 ${extra} ${SOURCE_DIR}/tests/install/consumer/${source} ${pc_list}
                -o ${WORK_DIR}/${package}_pc
            RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "pkg-config ${package} consumer build failed")
        endif()
        execute_process(COMMAND ${WORK_DIR}/${package}_pc RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "pkg-config ${package} consumer run failed")
        endif()
    endforeach()
endif()
