# faceoff_modelgen(<target> DIRECTORY <dir> RUN <arguments>... [RUN <arguments>...]...)
# Runs the `modelgen` tool once per RUN at build time, from inside <dir>
# (made first), so outputs given as relative paths build up a directory tree
# there, ready for `aafc pack`. <target> builds them all, again whenever the
# tool or the arguments change. Its properties: FACEOFF_MODELGEN_DIR, the
# directory; FACEOFF_MODELGEN_STAMP, a file made after the last run, for
# custom commands that read the tree to depend on.
function(faceoff_modelgen target)
  set(directory)
  set(commands)
  set(run)
  set(expect_directory FALSE)
  set(in_run FALSE)
  foreach(argument IN LISTS ARGN)
    if(expect_directory)
      set(directory ${argument})
      set(expect_directory FALSE)
    elseif(argument STREQUAL "DIRECTORY")
      set(expect_directory TRUE)
    elseif(argument STREQUAL "RUN")
      if(run)
        list(APPEND commands COMMAND $<TARGET_FILE:modelgen> ${run})
      endif()
      set(run "")
      set(in_run TRUE)
    elseif(in_run)
      list(APPEND run ${argument})
    else()
      message(FATAL_ERROR "faceoff_modelgen: unexpected ${argument}")
    endif()
  endforeach()
  if(run)
    list(APPEND commands COMMAND $<TARGET_FILE:modelgen> ${run})
  endif()
  if(NOT directory OR NOT commands)
    message(FATAL_ERROR "faceoff_modelgen: ${target} needs a DIRECTORY and at least one RUN")
  endif()
  # The runs start inside the directory, so it must be there before them.
  file(MAKE_DIRECTORY ${directory})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  # The arguments join the stamp's dependencies through this file, so a
  # changed RUN builds again.
  set(arguments_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.arguments)
  file(GENERATE OUTPUT ${arguments_file} CONTENT "${commands}\n")
  add_custom_command(OUTPUT ${stamp}
    ${commands}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS modelgen ${arguments_file}
    WORKING_DIRECTORY ${directory}
    COMMENT "Generating models into ${directory}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
  set_target_properties(${target} PROPERTIES FACEOFF_MODELGEN_DIR ${directory} FACEOFF_MODELGEN_STAMP ${stamp})
endfunction()
