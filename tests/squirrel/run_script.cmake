# Runs one script with sq and compares what it printed with the expectation:
# standard output, then (when the run failed) a line "--- error (exit N) ---"
# and standard error.
get_filename_component(name ${SCRIPT} NAME)
execute_process(COMMAND ${SQ} ${name}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(actual "${out}")
if(NOT rc EQUAL 0)
  string(APPEND actual "--- error (exit ${rc}) ---\n${err}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output of ${name} differs\n--- expected ---\n${expected}\n--- actual ---\n${actual}")
endif()
