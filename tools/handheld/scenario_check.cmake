# Checks of the runner that a plain `handheld run` cannot state, run by ctest as
#   cmake -DMODE=malformed -DRUNNER=... -DSCENARIO=... -DWHERE=file:line: -DOUT=... -P scenario_check.cmake
#     the scenario is refused with exit status 2, the message names WHERE, and nothing ran
#   cmake -DMODE=reproducible -DRUNNER=... -DSCENARIO=... -DOUT=... -P scenario_check.cmake
#     two runs give the same trace and the same screenshots, byte for byte
if(MODE STREQUAL "malformed")
  file(REMOVE_RECURSE ${OUT})
  execute_process(COMMAND ${RUNNER} run ${SCENARIO} --out ${OUT}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 2)
    message(FATAL_ERROR "exit status ${code}, not 2:\n${out}${err}")
  endif()
  string(FIND "${err}" "${WHERE}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the message does not name ${WHERE}:\n${err}")
  endif()
  if(EXISTS ${OUT})
    message(FATAL_ERROR "a malformed scenario ran: ${OUT} was made")
  endif()
elseif(MODE STREQUAL "reproducible")
  foreach(run first second)
    file(REMOVE_RECURSE ${OUT}/${run})
    execute_process(COMMAND ${RUNNER} run ${SCENARIO} --out ${OUT}/${run} --quiet
                    RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
    if(code EQUAL 2)
      message(FATAL_ERROR "${SCENARIO} is malformed")
    endif()
  endforeach()
  file(GLOB outputs RELATIVE ${OUT}/first ${OUT}/first/trace.jsonl ${OUT}/first/*.png ${OUT}/first/tarnbit.txt)
  if(NOT outputs)
    message(FATAL_ERROR "the run wrote no trace")
  endif()
  foreach(name ${outputs})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/first/${name} ${OUT}/second/${name}
                    RESULT_VARIABLE differ)
    if(differ)
      message(FATAL_ERROR "${name} differs between two runs of ${SCENARIO}")
    endif()
  endforeach()
  message(STATUS "same bytes twice: ${outputs}")
else()
  message(FATAL_ERROR "MODE must be malformed or reproducible")
endif()
