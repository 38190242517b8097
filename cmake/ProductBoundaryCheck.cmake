# Shows that the product cannot reach the simulator: with the product's own include
# directories a file that includes <windows.h> compiles, and one that also includes a header
# of the device's inside, of the tests or of the tools does not; and no product source climbs
# out of its folders with "..", or an absolute path, in an #include.
#
#   cmake -DCOMPILER=<c++> -DINCLUDES=<dir|dir...> -DWORK=<scratch folder>
#         -DSOURCE_DIR=<source root> -P ProductBoundaryCheck.cmake
foreach(var COMPILER INCLUDES WORK SOURCE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ProductBoundaryCheck: ${var} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" include_dirs "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir ${include_dirs})
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})

function(compile name text out_result out_output)
  file(WRITE ${WORK}/${name}.cpp "${text}")
  execute_process(COMMAND ${COMPILER} ${flags} ${WORK}/${name}.cpp
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# What the product may include compiles, so a refusal below is the boundary and not the flags.
compile(api "#include <windows.h>\nint main() { return 0; }\n" result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the device's API does not compile with the product's flags:\n${output}")
endif()

set(failures)
set(forbidden
  platform/gwes/window_system.h platform/kernel/device.h platform/registry/hive.h
  platform/probe/trace.h platform/probe/probe.h gwes/window_system.h kernel/device.h
  tests/support/device_fixture.h tools/handheld/runner.h)
foreach(header ${forbidden})
  string(MAKE_C_IDENTIFIER ${header} name)
  compile(${name} "#include <windows.h>\n#include \"${header}\"\nint main() { return 0; }\n" result output)
  string(REPLACE "." "\\." pattern ${header})
  if(result EQUAL 0)
    list(APPEND failures "product code can include ${header}")
  elseif(NOT output MATCHES "${pattern}['\"]?:? (No such file or directory|file not found)")
    list(APPEND failures "including ${header} fails, but not because it is out of reach:\n${output}")
  endif()
endforeach()

file(GLOB_RECURSE product_files
  ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/link/*.cpp ${SOURCE_DIR}/link/*.h
  ${SOURCE_DIR}/ui/*.cpp ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/pickers/*.cpp ${SOURCE_DIR}/pickers/*.h
  ${SOURCE_DIR}/cpl/*.cpp ${SOURCE_DIR}/cpl/*.h)
foreach(file ${product_files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "[<\"](/|[^>\"]*\\.\\.)")
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
      list(APPEND failures "${shown}: ${line} reaches outside the product's include root")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "the product sees the device's API and its own folders only")
