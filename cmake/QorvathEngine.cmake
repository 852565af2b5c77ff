# The engine: one object library per layer, so that a layer's tests build without the layers above it,
# and one static library `qorvath` made of all of them.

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

add_library(qorvath STATIC
    $<TARGET_OBJECTS:qx_foundation>
    $<TARGET_OBJECTS:qx_collision>
    $<TARGET_OBJECTS:qx_dynamics>)
add_library(Qorvath::qorvath ALIAS qorvath)
target_include_directories(qorvath PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:include>)
target_link_libraries(qorvath PUBLIC m)
