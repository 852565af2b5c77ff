# The engine: one object library per layer, so that a layer's tests build without the layers above it,
# and one static library `qorvath_engine` made of all of them (libqorvath.a, Qorvath::qorvath to consumers).

function(qx_layer name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARGN})
    if(NOT sources)
        # A layer with no sources yet still has to be a valid target.
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} OBJECT ${sources})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
endfunction()

qx_layer(qx_foundation ${PROJECT_SOURCE_DIR}/engine/foundation/*.cpp)
qx_layer(qx_collision ${PROJECT_SOURCE_DIR}/engine/collision/*.cpp)
qx_layer(qx_dynamics ${PROJECT_SOURCE_DIR}/engine/dynamics/*.cpp ${PROJECT_SOURCE_DIR}/engine/joints/*.cpp)

# The snapshot checksum comes from Debian's libxxhash-dev (tools/setup.sh), compiled into the engine from its
# header alone: nothing to link, so an installed engine needs nothing more. Emscripten's sysroot does not see
# /usr/include, so the WebAssembly build takes a copy of that one header into its build tree.
if(EMSCRIPTEN)
    set(qx_xxhash_header /usr/include/xxhash.h)
    if(NOT EXISTS ${qx_xxhash_header})
        message(FATAL_ERROR "xxhash.h not found: run tools/setup.sh (libxxhash-dev)")
    endif()
    configure_file(${qx_xxhash_header} ${PROJECT_BINARY_DIR}/qx_xxhash/xxhash.h COPYONLY)
    set(QX_XXHASH_INCLUDE_DIR ${PROJECT_BINARY_DIR}/qx_xxhash)
else()
    find_path(QX_XXHASH_INCLUDE_DIR xxhash.h)
    if(NOT QX_XXHASH_INCLUDE_DIR)
        message(FATAL_ERROR "xxhash.h not found: run tools/setup.sh (libxxhash-dev)")
    endif()
endif()
target_include_directories(qx_dynamics SYSTEM PRIVATE ${QX_XXHASH_INCLUDE_DIR})

add_library(qorvath_engine STATIC
    $<TARGET_OBJECTS:qx_foundation>
    $<TARGET_OBJECTS:qx_collision>
    $<TARGET_OBJECTS:qx_dynamics>)
# The program `qorvath` (cli/) owns the plain name; the file, the exported name and pkg-config keep it.
set_target_properties(qorvath_engine PROPERTIES OUTPUT_NAME qorvath EXPORT_NAME qorvath)
add_library(Qorvath::qorvath ALIAS qorvath_engine)
target_include_directories(qorvath_engine PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:include>)
# The thread pool runs on std::thread.
find_package(Threads REQUIRED)
target_link_libraries(qorvath_engine PUBLIC m Threads::Threads)

# Release builds of the engine use link-time optimisation: small out-of-line helpers (the rotation of an angle,
# shape and manifold routines called from other units) then inline into the solver and collision loops. It changes
# no result, as every unit keeps -ffp-contract=off and no fast-math. Fat objects keep the installed library usable
# by a consumer that links without LTO. Sanitizer builds stay as they are.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT QX_SANITIZE AND NOT EMSCRIPTEN)
    include(CheckIPOSupported)
    check_ipo_supported(RESULT qx_ipo_supported OUTPUT qx_ipo_message LANGUAGES CXX)
    if(qx_ipo_supported)
        foreach(layer qx_foundation qx_collision qx_dynamics)
            set_property(TARGET ${layer} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${layer} PRIVATE -ffat-lto-objects)
            endif()
        endforeach()
    else()
        message(STATUS "Link-time optimisation not available: ${qx_ipo_message}")
    endif()
endif()
