# plume_add_library(<name> [LINK ...]) builds every .cpp of the calling folder into a static
# library Plume::<name>, with the repository root as include directory.
function(plume_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LINK;PRIVATE_LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A module without sources yet is a header-only interface.
    add_library(${name} INTERFACE)
    add_library(Plume::${name} ALIAS ${name})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LINK})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  add_library(Plume::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINK} PRIVATE ${ARG_PRIVATE_LINK})
endfunction()

# plume_add_test(<prefix> LINK <libs...>) builds each .cpp of the calling folder into its own
# GoogleTest program <prefix>_<file> and registers each of its tests with CTest, so that one
# suite that does not build never stops the others.
function(plume_add_test prefix)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(source ${sources})
    get_filename_component(stem ${source} NAME_WE)
    set(name ${prefix}_${stem})
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE
      PLUME_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output"
      PLUME_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      PLUME_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()

# plume_add_bench(<name> <source> LINK <libs...>) builds one Google Benchmark program.
function(plume_add_bench name source)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark benchmark::benchmark_main)
endfunction()
