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

# Compiling the sources of a directory in batches parses the headers they
# share once a batch rather than once a source, in every tree: a first
# `scripts/run` builds about 550 sources.
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ spares a source's own classes this warning but not those of a
  # source that a batch includes, where it has nothing to find.
  add_compile_options(-Wno-subobject-linkage)
endif()
if(FACEOFF_SANITIZE OR FACEOFF_TSAN OR FACEOFF_FUZZ)
  # The checking trees exist to run tests and fuzz targets, which take
  # seconds: -O1 with line tables (enough for the sanitizers' stack traces)
  # compiles in about half the time of -O2 with full debug information.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()
if(FACEOFF_SANITIZE)
  # float-cast-overflow is not part of gcc's "undefined": a float out of an
  # integer's range (NaN included) converted to it is undefined behaviour too.
  target_compile_options(faceoff_options INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow
    -fno-omit-frame-pointer)
  # A position-dependent program needs no relocation of its sanitizer
  # metadata at start-up, which in a PIE costs a test process about half a
  # second.
  target_link_options(faceoff_options INTERFACE -fsanitize=address,undefined,float-cast-overflow -no-pie)
endif()
if(FACEOFF_FUZZ)
  # Coverage for libFuzzer in every library the targets link, not only in the
  # target itself.
  target_compile_options(faceoff_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(faceoff_options INTERFACE -fsanitize=address,undefined -no-pie)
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

# faceoff_tests(<subsystem> [DEPS <targets>...] [LOCKED <gtest filter> <resource>]
#                [THREADED <files>...])
# One GoogleTest program per test directory (tests/<subsystem>), test_<subsystem>,
# built from every .cpp/.c below the directory outside fuzz/ and programs/
# (programs the tests start, which the directory's own CMakeLists builds);
# each test suite is registered with CTest as "<subsystem>.<suite>" (see
# faceoff_test_suites) so that `ctest -j` runs them in parallel. Suites
# matching the LOCKED pattern share a CTest resource lock (a port, say), so
# they run one at a time. THREADED names the files (relative to the
# directory) whose tests run threads: in a FACEOFF_TSAN tree the program is
# built from those files and the helpers (every source not ending in
# _test.cpp) only, its tests carry the label "threaded", and the target
# `threaded_tests` builds every such program; programs without THREADED are
# left out of that tree's tests.
# Every fuzz/<stem>.cpp is a libFuzzer target fuzz_<stem>, built in a
# FACEOFF_FUZZ tree (the target `fuzzers` builds them all), where the test
# fuzz.<stem> (label "fuzz") runs it for FACEOFF_FUZZ_SECONDS from its seed
# corpus, which faceoff_fuzz_seeds below declares. In a FACEOFF_FUZZ tree the
# test programs are not registered.
set(FACEOFF_FUZZ_SECONDS 10 CACHE STRING "How long each fuzz test runs its target")
# The memory a fuzz run may hold in all, the sanitizer's own included (see
# RunFuzzer.cmake); also the limit of one allocation where a target states
# none of its own.
set(FACEOFF_FUZZ_RSS_LIMIT_MB 512)
# The most freed memory AddressSanitizer keeps in quarantine in a fuzz run,
# counted within the limit above.
set(FACEOFF_FUZZ_QUARANTINE_MB 64)

function(faceoff_tests subsystem)
  cmake_parse_arguments(ARG "" "" "DEPS;LOCKED;THREADED" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/(fuzz|programs)/")
  set(program test_${subsystem})
  set(register TRUE)
  set(labels)
  if(FACEOFF_TSAN)
    if(ARG_THREADED)
      list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
      foreach(file IN LISTS ARG_THREADED)
        list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      endforeach()
      set_property(GLOBAL APPEND PROPERTY FACEOFF_THREADED_TESTS ${program})
      set(labels LABELS threaded)
    else()
      set(register FALSE)
    endif()
  elseif(FACEOFF_FUZZ)
    set(register FALSE)
  endif()
  if(sources)
    add_executable(${program} ${sources})
    target_link_libraries(${program} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # In the checking trees test sources are compiled in batches like the
    # libraries, but smaller ones: most of a test source's time goes into
    # what it instantiates, which a batch shares only among its own sources.
    # A source with a using-directive at file scope is compiled on its own,
    # since in a batch the directive would reach every source after it.
    # No precompiled header for the test framework: g++ does not write the
    # same bytes for one from one build to the next, so ccache could never
    # reuse a source compiled with it.
    set_target_properties(${program} PROPERTIES UNITY_BUILD_BATCH_SIZE 8)
    foreach(source IN LISTS sources)
      file(STRINGS ${source} directives REGEX "^using namespace ")
      if(directives)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    target_compile_definitions(${program} PRIVATE
      FACEOFF_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    if(FACEOFF_SANITIZE)
      # The tests' own sources, mostly the framework's templates instantiated
      # once each, compile in about half the time unoptimised and run a few
      # seconds each anyway. The code under test keeps the tree's -O1 where
      # it is compiled out of line, in its library; what a test source
      # compiles itself (inline functions and templates of the product
      # headers it includes) runs unoptimised too.
      target_compile_options(${program} PRIVATE -O0)
    endif()
    if(NOT register)
      set_target_properties(${program} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    else()
      faceoff_test_suites(${program} ${subsystem} LOCKED ${ARG_LOCKED} ${labels})
    endif()
  endif()
  if(FACEOFF_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    foreach(f IN LISTS fuzzers)
      get_filename_component(stem ${f} NAME_WE)
      set(target fuzz_${stem})
      add_executable(${target} ${f})
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${target} PRIVATE ${ARG_DEPS})
      set_property(GLOBAL APPEND PROPERTY FACEOFF_FUZZERS ${target})
      add_test(NAME fuzz.${stem}
        COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${target}>
          -DSEEDS=$<TARGET_PROPERTY:${target},FACEOFF_FUZZ_SEEDS>
          -DDICTIONARY=$<TARGET_PROPERTY:${target},FACEOFF_FUZZ_DICTIONARY>
          -DMALLOC_LIMIT_MB=$<TARGET_PROPERTY:${target},FACEOFF_FUZZ_MALLOC_LIMIT_MB>
          -DRSS_LIMIT_MB=${FACEOFF_FUZZ_RSS_LIMIT_MB} -DQUARANTINE_MB=${FACEOFF_FUZZ_QUARANTINE_MB}
          -DSECONDS=${FACEOFF_FUZZ_SECONDS}
          -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(fuzz.${stem} PROPERTIES LABELS fuzz)
    endforeach()
  endif()
endfunction()

# faceoff_fuzz_seeds(<stem> [DICTIONARY <file>] [MALLOC_LIMIT_MB <n>]
#                    [DEPENDS <targets or files>...]
#                    COMMAND <command> [<argument>...] [COMMAND ...])
# Gives the libFuzzer target fuzz_<stem> (tests/<subsystem>/fuzz/<stem>.cpp)
# its seed corpus, made at build time by our own writers: before the target
# is built, the directory fuzz_<stem>.seeds (in the calling directory's build
# tree) is emptied and the commands run in turn; every "@SEEDS@" in their
# arguments stands for that directory, and each command writes seed files
# into it. A command names a program of the tree by target
# ($<TARGET_FILE:aafc>), which then gets built first; the seeds are made
# again when a target or file named in DEPENDS changes. A seed generator
# program of a test directory lives in its fuzz/seeds/ folder, defined only
# if(FACEOFF_FUZZ). DICTIONARY names a libFuzzer dictionary of the format's
# magic words (fuzz/<stem>.dict by convention). MALLOC_LIMIT_MB is the most
# one allocation of the target may take (FACEOFF_FUZZ_RSS_LIMIT_MB unless
# stated; see RunFuzzer.cmake). The fuzz test fails when the
# corpus is missing or empty, so every fuzz target needs a call. Call it
# after faceoff_tests; outside a FACEOFF_FUZZ tree it does nothing.
function(faceoff_fuzz_seeds stem)
  if(NOT FACEOFF_FUZZ)
    return()
  endif()
  set(target fuzz_${stem})
  set(directory ${CMAKE_CURRENT_BINARY_DIR}/${target}.seeds)
  set(commands)
  set(depends)
  set(mode)
  foreach(argument IN LISTS ARGN)
    if(argument MATCHES "^(COMMAND|DEPENDS|DICTIONARY|MALLOC_LIMIT_MB)$")
      set(mode ${argument})
      if(mode STREQUAL "COMMAND")
        list(APPEND commands COMMAND)
      endif()
    elseif(mode STREQUAL "COMMAND")
      string(REPLACE "@SEEDS@" "${directory}" argument "${argument}")
      list(APPEND commands "${argument}")
    elseif(mode STREQUAL "DEPENDS")
      list(APPEND depends "${argument}")
    elseif(mode STREQUAL "DICTIONARY")
      set_target_properties(${target} PROPERTIES FACEOFF_FUZZ_DICTIONARY ${argument})
    elseif(mode STREQUAL "MALLOC_LIMIT_MB")
      set_target_properties(${target} PROPERTIES FACEOFF_FUZZ_MALLOC_LIMIT_MB ${argument})
    else()
      message(FATAL_ERROR "faceoff_fuzz_seeds(${stem}): unexpected argument ${argument}")
    endif()
  endforeach()
  if(NOT commands)
    message(FATAL_ERROR "faceoff_fuzz_seeds(${stem}) needs a COMMAND")
  endif()
  add_custom_command(OUTPUT ${directory}.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${directory}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
    ${commands}
    COMMAND ${CMAKE_COMMAND} -E touch ${directory}.stamp
    DEPENDS ${depends}
    COMMENT "Writing the seed corpus of ${target}"
    VERBATIM)
  add_custom_target(${target}_seeds DEPENDS ${directory}.stamp)
  add_dependencies(${target} ${target}_seeds)
  set_target_properties(${target} PROPERTIES FACEOFF_FUZZ_SEEDS ${directory})
endfunction()

# faceoff_benchmark(<name> SOURCES <files>... [DEPS <targets>...])
# A Google Benchmark program; run by hand, never by CTest.
function(faceoff_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/FaceoffTestSuites.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/FaceoffScripts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/FaceoffModelgen.cmake)
