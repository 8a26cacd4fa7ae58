# The fuzz runner still finds overspending with the limits it gives a run:
# the probe target (fuzz_runner_probe.cpp) is run through the runner on one
# input at a time, each of which must end the run as an out-of-memory
# finding, with its input kept beside the program.
#   -DRUNNER=<RunFuzzer.cmake> -DPROBE=<program> -DRSS_LIMIT_MB=<n>
#   -DMALLOC_LIMIT_MB=<n>

# The report of a run past its memory limit lists the heap by allocation
# stack from a thread that has stopped all the others; left to name the
# stacks' functions, it would wait for the dynamic loader's lock, which a
# stopped thread may hold, for ever.
if("$ENV{ASAN_OPTIONS}" STREQUAL "")
  set(ENV{ASAN_OPTIONS} symbolize=0)
else()
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:symbolize=0")
endif()

# expect_finding(<row> <input> <what the report must say>)
function(expect_finding row input pattern)
  set(seeds ${PROBE}.${row}.seeds)
  file(REMOVE_RECURSE ${seeds})
  file(WRITE ${seeds}/input "${input}")
  file(GLOB old ${PROBE}.oom-*)
  if(old)
    file(REMOVE ${old})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DFUZZER=${PROBE} -DSEEDS=${seeds}
      -DMALLOC_LIMIT_MB=${MALLOC_LIMIT_MB} -DRSS_LIMIT_MB=${RSS_LIMIT_MB} -DSECONDS=20 -P ${RUNNER}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(REMOVE_RECURSE ${seeds})
  file(GLOB artifacts ${PROBE}.oom-*)
  if(artifacts)
    file(REMOVE ${artifacts})
  endif()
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
# Many small allocations held past the run's limit.
math(EXPR beyond_run "${RSS_LIMIT_MB} + 128")
expect_finding(total "total ${beyond_run}" "out-of-memory \\(used: [0-9]+Mb; limit: ${RSS_LIMIT_MB}Mb\\)")
