# Installs the engine from the build tree into a scratch prefix, then configures, builds and runs a
# consumer project that finds it with find_package, the same against the build tree itself, and a
# plain compile that uses pkg-config.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install failed")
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
    execute_process(COMMAND ${WORK_DIR}/${dir}/consumer RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${label} run failed")
    endif()
endfunction()

consumer("consumer" build -DCMAKE_PREFIX_PATH=${prefix})
# The same consumer against the build tree, without installing.
consumer("build-tree consumer" build-tree -DQorvath_DIR=${BINARY_DIR})

# pkg-config route: a plain compiler command line built from qorvath.pc.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
    file(GLOB_RECURSE pc_file ${prefix}/*/qorvath.pc)
    get_filename_component(pc_dir "${pc_file}" DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    # The file names the configured prefix; the copy under test lives elsewhere.
    execute_process(COMMAND ${PKG_CONFIG} --define-variable=prefix=${prefix} --cflags --libs qorvath OUTPUT_VARIABLE pc_flags
        OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "pkg-config does not know qorvath")
    endif()
    separate_arguments(pc_list UNIX_COMMAND "${pc_flags}")
    separate_arguments(extra UNIX_COMMAND "${flags}")
    execute_process(COMMAND ${CXX} -std=c++17 ${extra} ${SOURCE_DIR}/tests/install/consumer/main.cpp ${pc_list}
            -o ${WORK_DIR}/consumer_pc
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "pkg-config consumer build failed")
    endif()
    execute_process(COMMAND ${WORK_DIR}/consumer_pc RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "pkg-config consumer run failed")
    endif()
endif()
