# Install rules: the libraries and their public headers, the programs, a CMake package
# (find_package(PlumeChart CONFIG)) and pkg-config files. Included by the top CMakeLists.txt
# before the folders, so that they can call the functions below; the package files are written
# once every folder has been read.
#
# Layout under the prefix:
#   include/plumechart/<folder>/<header>.h    as included in the tree: "chart/PlumeChart.h"
#   <libdir>/libplumechart_<name>.{so,a}
#   <libdir>/cmake/PlumeChart/               the CMake package
#   <libdir>/pkgconfig/plumechart.pc          the chart stack; plumechart-gtk.pc for the GTK 3 backend
#   bin/                                      the programs

include(CMakePackageConfigHelpers)

option(PLUME_INSTALL "Generate the install rules (a parent project that adds PlumeChart with add_subdirectory usually leaves them out)"
       ${PROJECT_IS_TOP_LEVEL})

set(PLUME_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/PlumeChart)

# Programs and shared libraries installed outside the system's library folders find our
# libraries through a relative run path; in /usr they need none (and Debian wants none).
list(FIND CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" _plume_system_libdir)
if(_plume_system_libdir EQUAL -1)
  file(RELATIVE_PATH _plume_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(PLUME_PROGRAM_RPATH "$ORIGIN/${_plume_bin_to_lib}")
  set(PLUME_LIBRARY_RPATH "$ORIGIN")
else()
  set(PLUME_PROGRAM_RPATH "")
  set(PLUME_LIBRARY_RPATH "")
endif()

# plume_install_library(<target> [PRIVATE_HEADERS <file names>...]): the library into the
# exported set, and every header of its folder but the private ones under include/plumechart/
# at the folder's path in the tree. Called by plume_add_library.
function(plume_install_library target)
  if(NOT PLUME_INSTALL)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "PRIVATE_HEADERS" ${ARGN})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${PLUME_LIBRARY_RPATH}")
  install(TARGETS ${target} EXPORT PlumeChartTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(private ${ARG_PRIVATE_HEADERS})
    if(NOT private IN_LIST headers)
      message(FATAL_ERROR "${target}: private header ${private} is not in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endforeach()
  if(ARG_PRIVATE_HEADERS)
    list(REMOVE_ITEM headers ${ARG_PRIVATE_HEADERS})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/plumechart/${folder})
endfunction()

# plume_install_program(<target> [MANUAL <page.1.in>]): installs a program of ours into bin/,
# with its manual page: the page's source with @PROJECT_VERSION@ and @PLUME_MAN_DATE@ filled in
# (the date follows SOURCE_DATE_EPOCH where it is set, so that package builds are reproducible).
function(plume_install_program target)
  if(NOT PLUME_INSTALL)
    return()
  endif()
  cmake_parse_arguments(ARG "" "MANUAL" "" ${ARGN})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${PLUME_PROGRAM_RPATH}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(ARG_MANUAL)
    string(TIMESTAMP PLUME_MAN_DATE "%Y-%m-%d" UTC)
    get_filename_component(page ${ARG_MANUAL} NAME_WLE)
    configure_file(${ARG_MANUAL} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()

# Writes one pkg-config file at install time, with the prefix the files are installed to
# (cmake --install --prefix may differ from CMAKE_INSTALL_PREFIX). Everything else is filled in
# now; @PLUME_PC_PREFIX@ survives this first pass.
function(_plume_install_pkgconfig name)
  set(PLUME_PC_PREFIX "@PLUME_PC_PREFIX@")
  set(staged ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc.in)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/${name}.pc.in ${staged} @ONLY)
  set(out ${PROJECT_BINARY_DIR}/pkgconfig/install/${name}.pc)
  install(CODE "
    set(PLUME_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${staged}\" \"${out}\" @ONLY)
    file(INSTALL \"${out}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")")
endfunction()

# The package files, once every library is known.
function(_plume_install_package)
  get_property(libraries GLOBAL PROPERTY PLUME_LIBRARIES)
  install(EXPORT PlumeChartTargets NAMESPACE PlumeChart:: FILE PlumeChartTargets.cmake
          DESTINATION ${PLUME_INSTALL_CMAKEDIR})

  # What the exported link interfaces name of pkg-config's imported targets. A static library
  # brings its private dependencies along; a shared one only its public ones.
  set(PLUME_HAS_GTK FALSE)
  if(TARGET plume_gtk)
    set(PLUME_HAS_GTK TRUE)
  endif()
  if(BUILD_SHARED_LIBS)
    set(PLUME_STATIC FALSE)
  else()
    set(PLUME_STATIC TRUE)
  endif()
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/templates/PlumeChartConfig.cmake.in
                                ${PROJECT_BINARY_DIR}/PlumeChartConfig.cmake
                                INSTALL_DESTINATION ${PLUME_INSTALL_CMAKEDIR})
  # Before 1.0 a minor release may change the interface: 0.2.x satisfies a request for 0.2.
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/PlumeChartConfigVersion.cmake
                                   COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/PlumeChartConfig.cmake
                ${PROJECT_BINARY_DIR}/PlumeChartConfigVersion.cmake
          DESTINATION ${PLUME_INSTALL_CMAKEDIR})

  # -l flags, each library before the ones it uses (the reverse of the order they were added).
  set(PLUME_PC_LIBS "")
  foreach(target ${libraries})
    if(NOT target STREQUAL plume_gtk)
      get_target_property(output ${target} OUTPUT_NAME)
      set(PLUME_PC_LIBS "-l${output} ${PLUME_PC_LIBS}")
    endif()
  endforeach()
  string(STRIP "${PLUME_PC_LIBS}" PLUME_PC_LIBS)
  # A program linking the static libraries needs their private dependencies too, and plain
  # `pkg-config --libs` only lists those of Requires.
  if(BUILD_SHARED_LIBS)
    set(PLUME_PC_REQUIRES "cairo")
    set(PLUME_PC_REQUIRES_PRIVATE "pangocairo zlib libdeflate")
    set(PLUME_PC_GTK_REQUIRES "plumechart = ${PROJECT_VERSION}, gtk+-3.0")
    set(PLUME_PC_GTK_REQUIRES_PRIVATE "")
  else()
    set(PLUME_PC_REQUIRES "cairo pangocairo zlib libdeflate")
    set(PLUME_PC_REQUIRES_PRIVATE "")
    set(PLUME_PC_GTK_REQUIRES "plumechart = ${PROJECT_VERSION}, gtk+-3.0")
    set(PLUME_PC_GTK_REQUIRES_PRIVATE "")
  endif()
  _plume_install_pkgconfig(plumechart)
  if(PLUME_HAS_GTK)
    _plume_install_pkgconfig(plumechart-gtk)
  endif()
endfunction()

if(PLUME_INSTALL)
  cmake_language(DEFER CALL _plume_install_package)
endif()
