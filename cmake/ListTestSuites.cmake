# Writes FACEOFF_SUITE_LISTING: one add_test per GoogleTest suite of
# FACEOFF_SUITE_PROGRAM (see faceoff_test_suites). Included by CTest when it
# starts, whenever the program is newer than the listing.

# Listing a large sanitized program can take far longer than a few seconds on
# a loaded machine.
execute_process(COMMAND "${FACEOFF_SUITE_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${FACEOFF_SUITE_DIRECTORY}"
  TIMEOUT 120
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FACEOFF_SUITE_PROGRAM} could not list its tests (${result}):\n${output}${errors}")
endif()

set(locked_regex)
if(FACEOFF_SUITE_LOCKED)
  string(REPLACE "*" ".*" locked_regex "^${FACEOFF_SUITE_LOCKED}$")
endif()

# A suite line starts in the first column and ends with its name and a dot,
# perhaps followed by a comment naming a typed test's parameter; the lines of
# its cases follow, indented.
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND suites)
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
  endif()
endforeach()

set(listing "")
foreach(suite IN LISTS suites)
  # A suite has the time of a test and half a minute a case more, so that a
  # case that hangs is still stopped.
  math(EXPR timeout "300 + 30 * ${cases_${suite}}")
  set(name "${FACEOFF_SUITE_SUBSYSTEM}.${suite}")
  string(REPLACE "/" "_" report "${name}")
  # The software OpenGL driver draws on the test's own thread: its worker
  # threads would still be running when the leak check stops the program at
  # exit, which can crash the check, and on a small machine they only
  # compete with the other tests.
  string(APPEND listing
    "add_test([==[${name}]==] [==[${FACEOFF_SUITE_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==]"
    " [==[--gtest_output=xml:${FACEOFF_SUITE_RESULTS}/${report}.xml]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${FACEOFF_SUITE_DIRECTORY}]==]"
    " TIMEOUT ${timeout} ENVIRONMENT LP_NUM_THREADS=0")
  if(FACEOFF_SUITE_LABELS)
    string(APPEND listing " LABELS [==[${FACEOFF_SUITE_LABELS}]==]")
  endif()
  if(locked_regex AND suite MATCHES "${locked_regex}")
    string(APPEND listing " RESOURCE_LOCK [==[${FACEOFF_SUITE_RESOURCE}]==]")
  endif()
  string(APPEND listing ")\n")
endforeach()
if(listing STREQUAL "")
  message(FATAL_ERROR "${FACEOFF_SUITE_PROGRAM} lists no test suite")
endif()
file(WRITE "${FACEOFF_SUITE_LISTING}" "${listing}")
