# Build helpers shared by every folder of the tree. Compile options are set per target, so a
# program that adds PlumeChart with add_subdirectory or FetchContent keeps its own flags.

# plume_target_hardening(<target>): in Release builds the hardening a distribution builds with:
# checked string and memory functions, stack protectors, and a read-only relocation table
# resolved at start-up. (Debian's own package build gets the same from dpkg-buildflags.)
function(plume_target_hardening target)
  set(release $<CONFIG:Release>)
  target_compile_definitions(${target} PRIVATE $<${release}:_FORTIFY_SOURCE=2>)
  target_compile_options(${target} PRIVATE $<${release}:-fstack-protector-strong>)
  target_link_options(${target} PRIVATE $<${release}:LINKER:-z,relro,-z,now>)
endfunction()

# plume_target_warnings(<target>): our warning set (and plume_target_hardening); errors only
# with PLUME_WERROR.
# GCC 12 at -O3 (Release) reports -Wrestrict inside libstdc++ for `"text" + std::string(...)`,
# a known false positive: build such strings by appending (s += ...) or with Format instead.
function(plume_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  plume_target_hardening(${target})
  if(PLUME_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(PLUME_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(PLUME_FUZZ)
    # Coverage for the fuzzer in every library; the fuzz programs link libFuzzer itself.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(PLUME_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# plume_add_library(<name> [PUBLIC_LINK ...] [PRIVATE_LINK ...] [PRIVATE_HEADERS ...]) builds
# every .cpp of the calling folder into the library plume_<name>, aliased PlumeChart::<name>
# (the name the installed package exports too). Static or shared after BUILD_SHARED_LIBS. Every
# .h of the folder is public and installed, except the PRIVATE_HEADERS named (file names).
function(plume_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LINK;PRIVATE_LINK;PRIVATE_HEADERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target plume_${name})
  add_library(${target} ${sources})
  add_library(PlumeChart::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${name}
    OUTPUT_NAME plumechart_${name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    POSITION_INDEPENDENT_CODE ON)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/plumechart>)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LINK} PRIVATE ${ARG_PRIVATE_LINK})
  # A shared library resolves every symbol from the libraries it names: one that reaches up
  # into a higher layer (or forgets a dependency) fails to link here, not in a program.
  # Sanitizer runtimes are supplied by the program, so those builds leave this out.
  if(BUILD_SHARED_LIBS AND NOT PLUME_SANITIZE)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
  plume_target_warnings(${target})
  plume_install_library(${target} PRIVATE_HEADERS ${ARG_PRIVATE_HEADERS})
  set_property(GLOBAL APPEND PROPERTY PLUME_LIBRARIES ${target})
  # The public headers (all but the private ones), for the API reference.
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(private ${ARG_PRIVATE_HEADERS})
    list(REMOVE_ITEM headers ${folder}/${private})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY PLUME_PUBLIC_HEADERS ${headers})
endfunction()

# plume_add_test(<prefix> LINK <libs...> [THREADS <stems...>|THREADS ALL]) builds each .cpp of
# the calling folder into its own GoogleTest program <prefix>_<file> and registers each of its
# tests with CTest, so that one suite that does not build never stops the others. The tests of
# the files named after THREADS (ALL: every file) are labelled "threads": `tools/test.sh
# thread` builds them (target plume_thread_tests) and runs them under ThreadSanitizer.
function(plume_add_test prefix)
  cmake_parse_arguments(ARG "" "" "LINK;THREADS" ${ARGN})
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
    plume_target_warnings(${name})
    set(labels "")
    if("ALL" IN_LIST ARG_THREADS OR stem IN_LIST ARG_THREADS)
      set(labels LABELS threads)
      add_dependencies(plume_thread_tests ${name})
    endif()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 300 ${labels})
  endforeach()
endfunction()

# plume_add_bench(<name> <source> LINK <libs...>) builds one Google Benchmark program.
function(plume_add_bench name source)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark benchmark::benchmark_main)
  plume_target_warnings(${name})
endfunction()
