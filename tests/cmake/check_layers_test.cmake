# The layer check on a small tree: it names exactly the includes against the layers, file and line,
# fails on them, and passes (writing its stamp) once they are gone.
# cmake -DSOURCE_DIR=<source root> -DWORK_DIR=<scratch directory> -P check_layers_test.cmake

cmake_minimum_required(VERSION 3.25)

set(tree ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${WORK_DIR})

# Each case: a file, its text (lines split by "|"), and the lines the check must name ("" for none).
set(cases
  "items/good.cpp"   "#include \"items/good.h\"|#include \"platform/core/object.h\"|#include \"store/linearizer.h\"|#include \"text/run.h\"|#include <vector>"  ""
  "items/bad.cpp"    "#include \"items/bad.h\"|// the model takes nothing of the shell|#include \"shell/cmd_id.h\""  "3"
  "store/angle.h"    "#pragma once|#include <viewers/viewer.h>"  "2"
  "store/comment.cpp" "// #include \"shell/kes_app.h\" is what this file must not do|#include \"store/comment.h\"|#include \"shell/kes_app.h\""  "3"
  "documents/doc.cpp" "#include \"text/styling.h\"|#include \"text/plain_text_viewer.h\""  "2"
  "tasks/todo_doc.cpp" "#include \"tasks/todo_doc.h\"|#include \"shell/kes_app.h\"|#include \"viewers/item_viewer.h\""  ""
  "tasks/list.cpp"   "#include \"tasks/list.h\"|#include \"tasks/todo_doc.h\""  "2"
  "text/run.cpp"     "#include \"text/run.h\"|#include \"text/text_panorama.h\""  "2"
  "platform/core/a.h" "#pragma once|#include \"platform/core/b.h\"|#include \"platform/ui/pane.h\""  "3"
  "platform/ui/b.cpp" "#include \"platform/frame/log.h\"|#include \"platform/core/object.h\"|#include \"items/item.h\""  "1,3"
  "localservice/s.cpp" "#include \"items/item.h\"|#include \"localservice/s.h\"|#include \"viewers/viewer.h\""  "3"
  "shell/app.cpp"    "#include \"items/item.h\"|#include \"browsers/browser.h\"|#include \"tests/support/local_service.h\""  "3"
  "store/excused.cpp" "#include \"shell/kes_app.h\""  ""
)

# The real table, with one exception of the test's own.
set(table ${WORK_DIR}/layers.cmake)
file(WRITE ${table} "include(${SOURCE_DIR}/cmake/layers.cmake)\norvane_layer_exception(store/excused.cpp shell/kes_app.h)\n")

set(expected "")
set(bad_files "")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR t "${i} + 1")
  math(EXPR n "${i} + 2")
  list(GET cases ${i} file)
  list(GET cases ${t} text)
  list(GET cases ${n} numbers)
  string(REPLACE "|" "\n" text "${text}")
  file(WRITE ${tree}/${file} "${text}\n")
  string(REPLACE "," ";" numbers "${numbers}")
  foreach(number IN LISTS numbers)
    list(APPEND expected "${file}:${number}")
    list(APPEND bad_files ${file})
  endforeach()
endforeach()
list(SORT expected)

function(run_check out_result out_named)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DLAYERS=${table} -DSTAMP=${WORK_DIR}/stamp
                          -P ${SOURCE_DIR}/cmake/check_layers.cmake
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
  string(REGEX MATCHALL "[a-z_/]+\\.(h|cpp):[0-9?]+:" named "${output}")
  list(TRANSFORM named REPLACE ":$" "")
  list(SORT named)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_named} "${named}" PARENT_SCOPE)
endfunction()

run_check(result named)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with includes against the layers")
endif()
if(NOT named STREQUAL expected)
  message(FATAL_ERROR "the check named\n  ${named}\nwhere it should name\n  ${expected}")
endif()
if(EXISTS ${WORK_DIR}/stamp)
  message(FATAL_ERROR "the check wrote its stamp although it failed")
endif()

# Without the bad files the same tree passes.
list(REMOVE_DUPLICATES bad_files)
foreach(file IN LISTS bad_files)
  file(REMOVE ${tree}/${file})
endforeach()
run_check(result named)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK_DIR}/stamp)
  message(FATAL_ERROR "the check failed a tree within the layers: ${named}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
