# Runs one libFuzzer target for a while, starting from its seed corpus; the
# body of a fuzz.<stem> test (see faceoff_tests).
#   -DFUZZER=<program> -DSEEDS=<seed directory> [-DDICTIONARY=<file>]
#   [-DMALLOC_LIMIT_MB=<n>] -DRSS_LIMIT_MB=<n> -DQUARANTINE_MB=<n>
#   -DSECONDS=<n> [-DINPUT_SECONDS=<n>]
# New inputs go to a scratch corpus beside the program, emptied first, so that
# every run starts from the seeds alone. The target gets a temporary directory
# of its own, which must be empty again when it ends. A crash leaves its input
# beside the program (<program>.crash-...). Every run has a memory limit and
# a time limit per input (INPUT_SECONDS, 2 unless given), so that an input
# which makes the code under test allocate or work far beyond its size is a
# finding (an out-of-memory or timeout artifact), not merely a slow run. A
# target whose largest honest allocation is far below the memory limit
# states its own limit for a single allocation (MALLOC_LIMIT_MB), so that
# data which makes it allocate beyond its cap is found even when the process
# stays within the memory limit.
#
# The memory limit (RSS_LIMIT_MB) counts everything the process holds,
# AddressSanitizer's own memory included, the largest part of which is its
# quarantine: freed blocks kept unused for a while, so that a use after the
# free is caught. Left to itself the quarantine grows to 256 MiB as a run
# frees memory; libFuzzer frees a little for every input it tries, so how
# near a run came to the limit then told how many inputs the machine had time
# to try, not what the code under test holds. The runs bound it
# (QUARANTINE_MB), so that it fills to the same size on every machine, fast
# or slow, and the rest of the limit is left to the code under test.
get_filename_component(name ${FUZZER} NAME)
if(NOT SEEDS OR NOT IS_DIRECTORY ${SEEDS})
  message(FATAL_ERROR "${name} has no seed corpus: declare one with faceoff_fuzz_seeds")
endif()
file(GLOB seeds ${SEEDS}/*)
list(LENGTH seeds seed_count)
if(seed_count EQUAL 0)
  message(FATAL_ERROR "${name}: the seed corpus ${SEEDS} is empty")
endif()

set(corpus ${FUZZER}.corpus)
set(temporary ${FUZZER}.tmp)
file(REMOVE_RECURSE ${corpus} ${temporary})
file(MAKE_DIRECTORY ${corpus} ${temporary})
if(NOT RSS_LIMIT_MB)
  message(FATAL_ERROR "${name}: no memory limit given (RSS_LIMIT_MB)")
endif()
if(NOT QUARANTINE_MB)
  message(FATAL_ERROR "${name}: no bound for the sanitizer's quarantine given (QUARANTINE_MB)")
endif()
if(NOT MALLOC_LIMIT_MB)
  set(MALLOC_LIMIT_MB ${RSS_LIMIT_MB})
endif()
if(NOT INPUT_SECONDS)
  set(INPUT_SECONDS 2)
endif()
set(options -max_total_time=${SECONDS} -close_fd_mask=3 -artifact_prefix=${FUZZER}.
  -rss_limit_mb=${RSS_LIMIT_MB} -malloc_limit_mb=${MALLOC_LIMIT_MB} -timeout=${INPUT_SECONDS})
if(DICTIONARY)
  list(APPEND options -dict=${DICTIONARY})
endif()
set(ENV{TMPDIR} ${temporary})
include(${CMAKE_CURRENT_LIST_DIR}/AppendAsanOptions.cmake)
faceoff_append_asan_options(quarantine_size_mb=${QUARANTINE_MB})
execute_process(COMMAND ${FUZZER} ${options} ${corpus} ${SEEDS}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

file(GLOB leftovers ${temporary}/*)
file(REMOVE_RECURSE ${corpus} ${temporary})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${name} failed (${result}):\n${output}")
endif()
# libFuzzer checks the memory a run holds on a thread of its own, whose
# report of a run past its limit is cut short, exit status and all, when the
# run ends at that moment.
if(output MATCHES "ERROR: libFuzzer: out-of-memory")
  message(FATAL_ERROR "${name} went past its memory limit as it ended:\n${output}")
endif()
if(leftovers)
  message(FATAL_ERROR "${name} left files in its temporary directory: ${leftovers}")
endif()
# libFuzzer names the inputs it read first; the run must have started from
# every seed.
if(NOT output MATCHES "INFO: seed corpus: files: ([0-9]+)")
  message(FATAL_ERROR "${name} did not read its seed corpus:\n${output}")
endif()
set(read ${CMAKE_MATCH_1})
if(read LESS seed_count)
  message(FATAL_ERROR "${name} read ${read} of its ${seed_count} seeds:\n${output}")
endif()
string(REGEX MATCH "#[0-9]+[ \t]+DONE[^\n]*" done "${output}")
message(STATUS "${name}: started from ${seed_count} seeds; ${done}")
