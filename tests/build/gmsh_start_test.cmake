# gmsh is started in one place, the engine's mesher (fea_detail::GmshSession in
# platform/engine/fea/src/mesh/GmshMesher.cpp), which keeps FLTK from its option files: a program
# that called gmsh::initialize itself rewrote /etc/fltk/fltk.org/fltk.prefs when run as root, and
# the home's .fltk. Nor is gmsh finalised anywhere, since the session starts it once per process.
# This scans the sources of the tree for a call of either outside the mesher; and first a small tree
# of its own with one such call beside one through the session, to see that the scan names the one.
#   cmake -DSOURCE=<source tree> -DWORK=<scratch folder> -P gmsh_start_test.cmake
cmake_minimum_required(VERSION 3.20)
set(starter platform/engine/fea/src/mesh/GmshMesher.cpp)

# The calls of gmsh::initialize or gmsh::finalize in the sources of `tree` but the starter's, as
# "file: call" entries.
function(calls_outside_starter tree out)
  set(globs "")
  foreach(folder platform acCad uiS host tools bench tests fuzz)
    foreach(extension c cc cpp h hpp)
      list(APPEND globs "${tree}/${folder}/*.${extension}")
    endforeach()
  endforeach()
  file(GLOB_RECURSE sources RELATIVE "${tree}" ${globs})
  list(SORT sources)
  set(calls "")
  foreach(source IN LISTS sources)
    if(source STREQUAL starter)
      continue()
    endif()
    file(STRINGS "${tree}/${source}" lines REGEX "gmsh::(initialize|finalize)[ \t]*\\(")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "gmsh::(initialize|finalize)[ \t]*\\([^;]*" call "${line}")
      list(APPEND calls "${source}: ${call}")
    endforeach()
  endforeach()
  set(${out} "${calls}" PARENT_SCOPE)
endfunction()

# The scan itself: of two benchmarks, it names the one that starts gmsh on its own, and not the
# mesher, which starts it for everyone.
set(tree "${WORK}/gmsh-start-tree")
file(REMOVE_RECURSE "${tree}")
file(WRITE "${tree}/${starter}" "void StartGmsh() { gmsh::initialize(0, nullptr, false); }\n")
file(WRITE "${tree}/bench/bench_alone.cpp" "void Mesh() {\n  gmsh::initialize(0, nullptr, false);\n}\n")
file(WRITE "${tree}/bench/bench_through.cpp" "void Mesh() { fea_detail::GmshSession session(\"box\"); }\n")
calls_outside_starter("${tree}" calls)
file(REMOVE_RECURSE "${tree}")
if(NOT calls STREQUAL "bench/bench_alone.cpp: gmsh::initialize(0, nullptr, false)")
  message(FATAL_ERROR "The scan of a tree with one program that starts gmsh on its own found: '${calls}'")
endif()

calls_outside_starter("${SOURCE}" calls)
if(calls)
  string(REPLACE ";" "\n  " calls "${calls}")
  message(FATAL_ERROR "gmsh is started or finalised outside the engine's mesher (use fea_detail::GmshSession, "
                      "mesh/GmshMesher.h):\n  ${calls}")
endif()
message(STATUS "Only the engine's mesher starts gmsh.")
