# faceoff_test_suites(<program> <subsystem> [LOCKED <suite pattern> <resource>]
#                     [LABELS <labels>...])
# Registers each GoogleTest suite of <program> as one CTest test,
# "<subsystem>.<suite>", which runs the suite's cases in one process. A test
# process of a sanitized program costs about a second before its first case
# (relocating and registering the globals of a 100 MB binary, the leak check
# at exit), so one process per suite rather than per case saves most of the
# test stage. The suites are listed when CTest starts, after the program was
# built (as gtest_discover_tests does with PRE_TEST). Each suite writes its
# cases' results to <build tree>/test-results/<test name>.xml, from which
# scripts/test counts the cases. Suites whose name matches the LOCKED
# pattern ('*' as the only wildcard) share the CTest resource lock.
function(faceoff_test_suites program subsystem)
  cmake_parse_arguments(ARG "" "" "LOCKED;LABELS" ${ARGN})
  set(locked_pattern)
  set(locked_resource)
  if(ARG_LOCKED)
    list(GET ARG_LOCKED 0 locked_pattern)
    list(GET ARG_LOCKED 1 locked_resource)
  endif()
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(FACEOFF_SUITE_PROGRAM [==[$<TARGET_FILE:${program}>]==])
set(FACEOFF_SUITE_LISTING [==[${listing}]==])
if(NOT EXISTS \"\${FACEOFF_SUITE_LISTING}\" OR \"\${FACEOFF_SUITE_PROGRAM}\" IS_NEWER_THAN \"\${FACEOFF_SUITE_LISTING}\")
  set(FACEOFF_SUITE_SUBSYSTEM [==[${subsystem}]==])
  set(FACEOFF_SUITE_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  set(FACEOFF_SUITE_RESULTS [==[${CMAKE_BINARY_DIR}/test-results]==])
  set(FACEOFF_SUITE_LOCKED [==[${locked_pattern}]==])
  set(FACEOFF_SUITE_RESOURCE [==[${locked_resource}]==])
  set(FACEOFF_SUITE_LABELS [==[${ARG_LABELS}]==])
  include([==[${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake]==])
endif()
include(\"\${FACEOFF_SUITE_LISTING}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
