# Builds the probe targets of tests/CMakeLists.txt: the downward one must compile, every other one must fail
# for want of the header it includes, which proves that the include roots, not a broken set-up, stop it.
# cmake -DBINARY_DIR=<build> -DPROBES="target=header;..." -DCONTROL=<target> -P LayerBoundaries.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${CONTROL}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the downward include does not compile:\n${output}")
endif()
set(failures "")
foreach(probe IN LISTS PROBES)
  string(REPLACE "=" ";" parts "${probe}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${target}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    list(APPEND failures "${target} compiled: ${header} was found across the layer order")
  elseif(NOT output MATCHES "${header}: No such file or directory")
    list(APPEND failures "${target} failed, but not for want of ${header}:\n${output}")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "every include across the layer order fails to compile")
