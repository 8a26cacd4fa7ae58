# Runs one script with sq and compares what it printed with the expectation:
# standard output, then (when the run failed) a line "--- error (exit N) ---"
# and standard error. With COMPILE_TO the script is first compiled to that
# file (sq -c), and the compiled file runs; a failed compilation is the
# outcome compared. SQ_FLAGS go to every sq command.
if(COMPILE_TO)
  execute_process(COMMAND ${SQ} ${SQ_FLAGS} -c -o ${COMPILE_TO} ${SCRIPT}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    set(SCRIPT ${COMPILE_TO})
  endif()
endif()
if(NOT COMPILE_TO OR rc EQUAL 0)
  execute_process(COMMAND ${SQ} ${SQ_FLAGS} ${SCRIPT}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
endif()
set(actual "${out}")
if(NOT rc EQUAL 0)
  string(APPEND actual "--- error (exit ${rc}) ---\n${err}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output of ${SCRIPT} differs\n--- expected ---\n${expected}\n--- actual ---\n${actual}")
endif()
