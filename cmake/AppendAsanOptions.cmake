# faceoff_append_asan_options(<option>...)
# For scripts run with cmake -P: adds AddressSanitizer options (name=value)
# to the ASAN_OPTIONS that the programs the script starts inherit, after any
# the caller gave. Of options given twice, the later one holds, so these
# win over the caller's.
function(faceoff_append_asan_options)
  list(JOIN ARGN ":" added)
  if("$ENV{ASAN_OPTIONS}" STREQUAL "")
    set(ENV{ASAN_OPTIONS} "${added}")
  else()
    set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:${added}")
  endif()
endfunction()
