# Shared compile settings and the helpers every subsystem directory uses.

add_library(faceoff_options INTERFACE)
target_compile_options(faceoff_options INTERFACE
  -Wall -Wextra
  # Replays and network play need two runs to compute the same floats.
  -ffp-contract=off -fno-fast-math)
target_include_directories(faceoff_options INTERFACE ${PROJECT_SOURCE_DIR})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Narrow string literals of the whole tree are Shift-JIS (code page 932), as
  # the base library and the 3D engine keep their text; sources stay UTF-8.
  # libstdc++'s <chrono> holds a "µs" literal that code page 932 cannot encode:
  # take durations and clocks from <thread> or <condition_variable> instead.
  target_compile_options(faceoff_options INTERFACE -fexec-charset=CP932)
endif()

if(FACEOFF_SANITIZE)
  target_compile_options(faceoff_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(faceoff_options INTERFACE -fsanitize=address,undefined)
endif()
if(FACEOFF_FUZZ)
  # Coverage for libFuzzer in every library the targets link, not only in the
  # target itself.
  target_compile_options(faceoff_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(faceoff_options INTERFACE -fsanitize=address,undefined)
endif()
if(FACEOFF_TSAN)
  target_compile_options(faceoff_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(faceoff_options INTERFACE -fsanitize=thread)
endif()

# faceoff_library(<name> [DEPS <targets>...])
# One library per subsystem directory: every .cpp/.c below the directory that
# calls it. A directory with headers only becomes an interface library.
function(faceoff_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC faceoff_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE faceoff_options ${ARG_DEPS})
  endif()
endfunction()

# faceoff_tests(<subsystem> [DEPS <targets>...] [LOCKED <gtest filter> <resource>])
# One GoogleTest program per test directory (tests/<subsystem>), each test
# case registered with CTest so that `ctest -j` runs them in parallel.
# Test cases matching the LOCKED filter share a CTest resource lock (a port,
# say), so they run one at a time.
# Files in a fuzz/ subfolder are libFuzzer targets, built with FACEOFF_FUZZ;
# files in a programs/ subfolder are programs the tests start, which the
# directory's own CMakeLists builds.
function(faceoff_tests subsystem)
  cmake_parse_arguments(ARG "" "" "DEPS;LOCKED" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/(fuzz|programs)/")
  if(sources)
    add_executable(test_${subsystem} ${sources})
    target_link_libraries(test_${subsystem} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(test_${subsystem} PRIVATE
      FACEOFF_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    if(ARG_LOCKED)
      list(GET ARG_LOCKED 0 locked_filter)
      list(GET ARG_LOCKED 1 locked_resource)
      gtest_discover_tests(test_${subsystem} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} TEST_FILTER "-${locked_filter}")
      gtest_discover_tests(test_${subsystem} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} TEST_FILTER "${locked_filter}"
        PROPERTIES RESOURCE_LOCK ${locked_resource})
    else()
      gtest_discover_tests(test_${subsystem} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
  endif()
  if(FACEOFF_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    foreach(f IN LISTS fuzzers)
      get_filename_component(stem ${f} NAME_WE)
      add_executable(fuzz_${stem} ${f})
      target_compile_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
      target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(fuzz_${stem} PRIVATE ${ARG_DEPS})
      set_property(GLOBAL APPEND PROPERTY FACEOFF_FUZZERS fuzz_${stem})
    endforeach()
  endif()
endfunction()

# faceoff_benchmark(<name> SOURCES <files>... [DEPS <targets>...])
# A Google Benchmark program; run by hand, never by CTest.
function(faceoff_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/FaceoffScripts.cmake)
