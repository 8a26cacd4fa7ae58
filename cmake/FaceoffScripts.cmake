# faceoff_compile_scripts(<target> <source dir> [OUTPUT_DIR <dir>])
# Compiles every .nut file below <source dir> to a .cnut file at the same
# relative path below OUTPUT_DIR (default: ${CMAKE_CURRENT_BINARY_DIR}/<target>)
# at build time, with the `sq` tool. Each script is compiled from inside
# <source dir>, so the source name recorded in the compiled file (and shown in
# call stacks) is its relative path. <target> builds them all; its property
# FACEOFF_SCRIPT_DIR holds the output directory.
function(faceoff_compile_scripts target source_dir)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/${target})
  endif()
  file(GLOB_RECURSE scripts CONFIGURE_DEPENDS RELATIVE ${source_dir} ${source_dir}/*.nut)
  set(outputs)
  foreach(script IN LISTS scripts)
    string(REGEX REPLACE "\\.nut$" ".cnut" compiled ${script})
    set(output ${ARG_OUTPUT_DIR}/${compiled})
    get_filename_component(output_dir ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      COMMAND $<TARGET_FILE:sq> -c -o ${output} ${script}
      DEPENDS sq ${source_dir}/${script}
      WORKING_DIRECTORY ${source_dir}
      COMMENT "Compiling script ${script}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  set_target_properties(${target} PROPERTIES FACEOFF_SCRIPT_DIR ${ARG_OUTPUT_DIR})
endfunction()
