# Installation for client programs: the libraries, the headers, a
# pkg-config file and a CMake package, and a test that builds the client
# example against an installed tree.
#
#   cmake --install build --prefix /opt/bauserver
#
# installs lib/libbauserver.so and lib/libbauserver.a, the workbook reader
# in libexec/bauserver/, the headers under
# include/bauserver/ (included as "project/lv.h" and so on), the texts in
# share/bauserver/, lib/pkgconfig/bauserver.pc (shared) and
# bauserver-static.pc (the static archive taken whole), and
# lib/cmake/bauserver/ for find_package(bauserver): the targets
# bauserver::bauserver (shared), bauserver::static and bauserver::whole
# (the static archive linked whole).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BAUSERVER_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/bauserver)
set(BAUSERVER_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/bauserver)

# The tree is included from its root while building and from
# include/bauserver once installed.
foreach(target IN ITEMS bauserver bauserver_shared)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>;$<INSTALL_INTERFACE:${BAUSERVER_INSTALL_INCLUDEDIR}>")
endforeach()
# The headers are C++20.
set_property(TARGET bauserver bauserver_shared APPEND PROPERTY INTERFACE_COMPILE_FEATURES cxx_std_20)
set_target_properties(bauserver_shared PROPERTIES EXPORT_NAME bauserver)
set_target_properties(bauserver PROPERTIES EXPORT_NAME static)

install(TARGETS bauserver bauserver_shared EXPORT bauserverTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The workbook reader program, found from the library's folder (and from a
# static program's bin/) as ../libexec/bauserver.
install(TARGETS bauserver_xls_reader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/bauserver)
install(EXPORT bauserverTargets NAMESPACE bauserver:: DESTINATION ${BAUSERVER_INSTALL_CMAKEDIR})

# Every header of the library's folders: the public classes include the
# layers beneath them.
foreach(folder IN LISTS BAUSERVER_FOLDERS ITEMS layouts)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}/ DESTINATION ${BAUSERVER_INSTALL_INCLUDEDIR}/${folder}
      FILES_MATCHING PATTERN "*.h")
  endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bauserver)

# The version of the package is the server's own (platform/system/version.h).
file(STRINGS ${CMAKE_SOURCE_DIR}/platform/system/version.h version_lines REGEX "k(Major|Minor|Revision) = [0-9]+")
set(BAUSERVER_VERSION_PARTS)
foreach(line IN LISTS version_lines)
  string(REGEX REPLACE ".*= ([0-9]+).*" "\\1" part "${line}")
  list(APPEND BAUSERVER_VERSION_PARTS ${part})
endforeach()
list(JOIN BAUSERVER_VERSION_PARTS "." BAUSERVER_VERSION)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/bauserverConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/bauserverConfig.cmake INSTALL_DESTINATION ${BAUSERVER_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/bauserverConfigVersion.cmake
  VERSION ${BAUSERVER_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/bauserverConfig.cmake
  ${CMAKE_BINARY_DIR}/package/bauserverConfigVersion.cmake DESTINATION ${BAUSERVER_INSTALL_CMAKEDIR})

# pkg-config: the prefix is taken from the file's own place, so an
# installed tree may be moved.
file(RELATIVE_PATH BAUSERVER_PC_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
set(BAUSERVER_PC_REQUIRES "pugixml freexl liburing libxxhash libattr libacl")
if(GSF_FOUND)
  string(APPEND BAUSERVER_PC_REQUIRES " libgsf-1")
endif()
foreach(pc IN ITEMS bauserver bauserver-static)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/${pc}.pc.in ${CMAKE_BINARY_DIR}/package/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
