# `cmake --install` puts the library, the engine headers, a CMake package and a pkg-config file under the prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS qorvath EXPORT QorvathTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# Headers keep their engine/... paths so that `#include "engine/qorvath.h"` works the same installed.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/engine DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h")
install(EXPORT QorvathTargets NAMESPACE Qorvath:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Qorvath)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QorvathConfig.cmake.in
    ${PROJECT_BINARY_DIR}/QorvathConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Qorvath)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QorvathConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QorvathConfig.cmake ${PROJECT_BINARY_DIR}/QorvathConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Qorvath)

configure_file(${PROJECT_SOURCE_DIR}/cmake/qorvath.pc.in ${PROJECT_BINARY_DIR}/qorvath.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qorvath.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The build tree is a package too: -DQorvath_DIR=<build dir> finds it without installing.
export(EXPORT QorvathTargets NAMESPACE Qorvath:: FILE ${PROJECT_BINARY_DIR}/QorvathTargets.cmake)
