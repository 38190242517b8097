# Shows what a target can reach with its include directories: every header in SEE compiles
# (so a refusal below is the boundary and not the flags), and every header in HIDDEN is not
# found. With PRODUCT_DIR set, also that no product source climbs out of its folders with
# "..", or an absolute path, in an #include.
#
#   cmake -DCOMPILER=<c++> -DINCLUDES=<dir|dir...> -DSEE=<header|...> -DHIDDEN=<header|...>
#         -DWORK=<scratch folder> [-DPRODUCT_DIR=<source root>] -P BoundaryCheck.cmake
foreach(var COMPILER INCLUDES SEE HIDDEN WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BoundaryCheck: ${var} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" include_dirs "${INCLUDES}")
string(REPLACE "|" ";" see "${SEE}")
string(REPLACE "|" ";" hidden "${HIDDEN}")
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

set(prelude "")
foreach(header ${see})
  string(APPEND prelude "#include <${header}>\n")
endforeach()
compile(visible "${prelude}int main() { return 0; }\n" result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "what this target may include does not compile with its flags:\n${output}")
endif()

set(failures)
foreach(header ${hidden})
  string(MAKE_C_IDENTIFIER ${header} name)
  compile(${name} "${prelude}#include \"${header}\"\nint main() { return 0; }\n" result output)
  string(REPLACE "." "\\." pattern ${header})
  if(result EQUAL 0)
    list(APPEND failures "${header} is within reach")
  elseif(NOT output MATCHES "${pattern}['\"]?:? (No such file or directory|file not found)")
    list(APPEND failures "including ${header} fails, but not because it is out of reach:\n${output}")
  endif()
endforeach()

if(DEFINED PRODUCT_DIR)
  set(product_files)
  foreach(folder app link ui pickers cpl)
    file(GLOB_RECURSE found ${PRODUCT_DIR}/${folder}/*.cpp ${PRODUCT_DIR}/${folder}/*.h)
    list(APPEND product_files ${found})
  endforeach()
  foreach(file ${product_files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "[<\"](/|[^>\"]*\\.\\.)")
        file(RELATIVE_PATH shown ${PRODUCT_DIR} ${file})
        list(APPEND failures "${shown}: ${line} reaches outside the product's include root")
      endif()
    endforeach()
  endforeach()
endif()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
