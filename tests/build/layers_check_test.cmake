# The layer check (cmake/CheckLayers.cmake) on the trees of layers_fixture/ (its README says what
# each holds), in the two settings the build runs it with: the engine's layers with their public
# headers and table, and the stored classes below the user interface. On upward/ it fails and names
# each include that goes up, and no other; on downward/ it passes.
#   cmake -DCHECK=<CheckLayers.cmake> -DFIXTURE=<layers_fixture> -P layers_check_test.cmake
cmake_minimum_required(VERSION 3.20)
set(faults "")

# check_case(<name> <tree> <engine|addin> PASSES|FAILS [NAMES <text>...] [NOT <text>...])
function(check_case name tree setting outcome)
  cmake_parse_arguments(ARG "" "" "NAMES;NOT" ${ARGN})
  set(base "${FIXTURE}/${tree}")
  set(public "")
  set(doc "")
  if(setting STREQUAL "engine")
    set(root "${base}/engine/src")
    set(layers ".;mesh;model")
    set(folders "${base}/engine/src;${base}/engine/include")
    set(public "${base}/engine/include/fea")
    set(doc "${base}/engine/layers.md")
  else()
    set(root "${base}")
    set(layers "acCad/src/db;uiS/gui")
    set(folders "${base}/acCad/src;${base}/uiS")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} "-DROOT=${root}" "-DLAYERS=${layers}" "-DINCLUDE_DIRS=${folders}"
                          "-DPUBLIC=${public}" "-DDOC=${doc}" -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  if(outcome STREQUAL "PASSES" AND NOT status EQUAL 0)
    string(APPEND faults "\n${name}: the check failed: ${out}")
  elseif(outcome STREQUAL "FAILS" AND status EQUAL 0)
    string(APPEND faults "\n${name}: the check passed")
  endif()
  foreach(text IN LISTS ARG_NAMES)
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
      string(APPEND faults "\n${name}: the check did not say '${text}': ${out}")
    endif()
  endforeach()
  foreach(text IN LISTS ARG_NOT)
    string(FIND "${out}" "${text}" at)
    if(NOT at EQUAL -1)
      string(APPEND faults "\n${name}: the check said '${text}': ${out}")
    endif()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

check_case(engine_upward upward engine FAILS
  NAMES "extra/ is in no layer"
        "Top.cpp includes \"mesh/Low.h\": mesh/ is above the top of src/"
        "mesh/Low.cpp includes \"model/High.h\": model/ is above mesh/"
        "mesh/Low.cpp includes <model/High.h>: model/ is above mesh/"
        "mesh/Low.cpp includes \"../model/High.h\": model/ is above mesh/"
        "mesh/Low.cpp includes \"fea/Modelled.h\" (of model/, above mesh/), which layers.md does not list"
        "layers.md lists mesh/Gone.cpp including fea/Modelled.h as an include going up, which the sources do not have"
  NOT "model/High.h includes" "mesh/Low.h includes" "Top.cpp includes \"Top.h\"" "vector" "fea/Public.h"
      "mesh/Low.cpp includes \"mesh/Low.h\"")
check_case(engine_downward downward engine PASSES)
check_case(addin_upward upward addin FAILS
  NAMES "acCad/src/db/dbQuoted.cpp includes \"gui/Dialog.h\": uiS/gui/ is above acCad/src/db/"
        "acCad/src/db/dbAngle.h includes <gui/Dialog.h>: uiS/gui/ is above acCad/src/db/"
        "acCad/src/db/dbRelative.cpp includes \"../../../uiS/gui/Dialog.h\": uiS/gui/ is above acCad/src/db/"
  NOT "dbAngle.h\"" "in no layer")
check_case(addin_downward downward addin PASSES)

if(faults)
  message(FATAL_ERROR "The layer check is wrong:${faults}")
endif()
message(STATUS "The layer check named each include going up in upward/ and passed downward/.")
