# Writes every script of SOURCES (a directory) into SEEDS in UTF-16, low byte
# first, as the compiler's fuzz target reads its input.
#   cmake -DSOURCES=<directory> -DSEEDS=<directory> -P source_seeds.cmake
file(GLOB scripts ${SOURCES}/*.nut)
foreach(script IN LISTS scripts)
  get_filename_component(stem ${script} NAME_WE)
  execute_process(COMMAND iconv -f UTF-8 -t UTF-16LE ${script}
    OUTPUT_FILE ${SEEDS}/${stem}.u16 RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot convert ${script}")
  endif()
endforeach()
