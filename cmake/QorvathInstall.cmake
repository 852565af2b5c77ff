# `cmake --install` puts the engine and serializer libraries, their headers, a CMake package and a pkg-config file
# for each library under the prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS qorvath_engine serivo EXPORT QorvathTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# Headers keep their engine/... paths so that `#include "engine/qorvath.h"` works the same installed. The layers'
# internal/ folders (solvers, islands, the narrow phase, the per-pair contacts and the like) are the engine's own:
# no installed header includes them (tests/install/check_umbrella.cmake checks it), so they stay behind.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/engine DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h"
    PATTERN "internal" EXCLUDE)
# The serializer's one public header; the others are its own.
install(FILES ${PROJECT_SOURCE_DIR}/serializer/Serivo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/serializer)
install(EXPORT QorvathTargets NAMESPACE Qorvath:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Qorvath)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QorvathConfig.cmake.in
    ${PROJECT_BINARY_DIR}/QorvathConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Qorvath)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QorvathConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QorvathConfig.cmake ${PROJECT_BINARY_DIR}/QorvathConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Qorvath)

# The pkg-config files find the prefix from their own place, so an install moved elsewhere (or made with
# `cmake --install --prefix`) still names the right folders.
file(RELATIVE_PATH QX_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" QX_PC_PREFIX_FROM_PCDIR "${QX_PC_PREFIX_FROM_PCDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/qorvath.pc.in ${PROJECT_BINARY_DIR}/qorvath.pc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/serivo.pc.in ${PROJECT_BINARY_DIR}/serivo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qorvath.pc ${PROJECT_BINARY_DIR}/serivo.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The build tree is a package too: -DQorvath_DIR=<build dir> finds it without installing.
export(EXPORT QorvathTargets NAMESPACE Qorvath:: FILE ${PROJECT_BINARY_DIR}/QorvathTargets.cmake)

# The command-line companion, built with the testbed whose scenes it runs.
if(TARGET qorvath)
    install(TARGETS qorvath RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
