# The fuzz runner still finds overspending with the limits it gives a run,
# and keeps the sanitizer's quarantine to its bound: the probe target
# (fuzz_runner_probe.cpp) is run through the runner on one input at a time.
#   -DRUNNER=<RunFuzzer.cmake> -DPROBE=<program> -DRSS_LIMIT_MB=<n>
#   -DQUARANTINE_MB=<n> -DMALLOC_LIMIT_MB=<n>

get_filename_component(cmake_directory ${RUNNER} DIRECTORY)
include(${cmake_directory}/AppendAsanOptions.cmake)

# The report of a run past its memory limit lists the heap by allocation
# stack from a thread that has stopped all the others; left to name the
# stacks' functions, it would wait for the dynamic loader's lock, which a
# stopped thread may hold, for ever.
faceoff_append_asan_options(symbolize=0)

# The rows' time limits, for one input and for a run that should end in a
# finding, far above what they need: the probe's inputs take a few seconds
# at most on a loaded machine, libFuzzer checks the memory a run holds once
# a second, and a run ends as soon as it reports a finding.
set(patience 30)

# run_probe(<row> <input> <seconds>): runs the probe through the runner from
# the one seed <input> for <seconds>; sets result and output in the caller.
# The artifacts the run kept are listed in artifacts, and removed.
function(run_probe row input seconds)
  set(seeds ${PROBE}.${row}.seeds)
  file(REMOVE_RECURSE ${seeds})
  file(WRITE ${seeds}/input "${input}")
  file(GLOB old ${PROBE}.oom-*)
  if(old)
    file(REMOVE ${old})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DFUZZER=${PROBE} -DSEEDS=${seeds}
      -DMALLOC_LIMIT_MB=${MALLOC_LIMIT_MB} -DRSS_LIMIT_MB=${RSS_LIMIT_MB} -DQUARANTINE_MB=${QUARANTINE_MB}
      -DSECONDS=${seconds} -DINPUT_SECONDS=${patience} -P ${RUNNER}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(REMOVE_RECURSE ${seeds})
  file(GLOB artifacts ${PROBE}.oom-*)
  if(artifacts)
    file(REMOVE ${artifacts})
  endif()
  set(result ${result} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
  set(artifacts "${artifacts}" PARENT_SCOPE)
endfunction()

# expect_finding(<row> <input> <what the report must say>): the run ends in
# an out-of-memory finding, with its input kept beside the program.
function(expect_finding row input pattern)
  run_probe(${row} "${input}" ${patience})
  if(result EQUAL 0)
    message(FATAL_ERROR "${row}: the runner passed an input \"${input}\":\n${output}")
  endif()
  if(NOT output MATCHES "${pattern}")
    message(FATAL_ERROR "${row}: the runner failed, but not with \"${pattern}\":\n${output}")
  endif()
  if(NOT artifacts)
    message(FATAL_ERROR "${row}: the runner kept no input of its finding:\n${output}")
  endif()
  message(STATUS "${row}: found")
endfunction()

# One allocation just past the target's own cap, far below the run's limit.
math(EXPR beyond_cap "${MALLOC_LIMIT_MB} + 1")
expect_finding(single "one ${beyond_cap}" "out-of-memory \\(malloc\\(")

# Memory held past the run's limit after the input that took it has ended.
math(EXPR beyond_run "${RSS_LIMIT_MB} + 64")
expect_finding(total "hold ${beyond_run}" "out-of-memory \\(used: [0-9]+Mb; limit: ${RSS_LIMIT_MB}Mb\\)")

# A run that frees as much as its limit, in small pieces, with all but four
# times the quarantine's bound held: it stays under the limit only while the
# quarantine is bounded. What the quarantine keeps resident (its blocks, the
# shadow that marks them freed, and the blocks of every size it has let go,
# which the allocator keeps for reuse) stays under four times its bound; at
# AddressSanitizer's default of 256 MiB it takes the run past the limit.
# The run goes on for a few seconds after its input, so that such a run is
# reported while it goes on rather than as it ends, when the report's
# listing of the heap can wait for ever for the dynamic loader's lock, held
# by the thread that is ending the process. The final report says the most
# memory the run held.
math(EXPR held "${RSS_LIMIT_MB} - 4 * ${QUARANTINE_MB}")
run_probe(quarantine "hold ${held} free ${RSS_LIMIT_MB}" 5)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "quarantine: the runner failed a run that holds ${held} MiB and frees ${RSS_LIMIT_MB} MiB:\n${output}")
endif()
if(NOT output MATCHES "DONE[^\n]* rss: ([0-9]+)Mb")
  message(FATAL_ERROR "quarantine: the run did not report the most memory it held:\n${output}")
endif()
set(peak ${CMAKE_MATCH_1})
if(NOT peak LESS RSS_LIMIT_MB)
  message(FATAL_ERROR "quarantine: the run held ${peak} MiB, past its limit of ${RSS_LIMIT_MB} MiB:\n${output}")
endif()
message(STATUS "quarantine: held at most ${peak} MiB of ${RSS_LIMIT_MB}")
