# Makes the small demo servers afresh for the test run:
#   cmake -DGENERATOR=<demo-generate> -DOUT=<dir> -DTODAY=<yyyy-mm-dd> -P MakeDemoServers.cmake
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${GENERATOR}" --out "${OUT}" --scale small --seed 7 --today "${TODAY}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "demo-generate failed (${result}) for ${TODAY}")
endif()
