# Checks that the layers of a source tree include one another in one direction only.
#
#   cmake -DROOT=<folder> -DLAYERS=<folder;...> -DINCLUDE_DIRS=<folder;...> [-DPUBLIC=<folder> -DDOC=<page.md>]
#         [-DSTAMP=<file>] -P CheckLayers.cmake
#
# LAYERS names folders of ROOT, lowest first ("." is ROOT itself); a file belongs to the layer of
# the deepest of them that holds it. A file may include what lies in its own layer or a lower one;
# an include that lands in a higher layer fails the check, named with its file. An include is found
# as the compiler finds it: "..." in the including file's folder first, then "..." and <...> in
# INCLUDE_DIRS in their order, with "../" followed. One found in none of them (the system's headers,
# other libraries') is no concern of the layers. A folder directly inside a layer below the highest
# must be a layer itself, so that a new folder is given its place.
#
# PUBLIC names a folder of public headers, which every layer may include. A public header is named
# from PUBLIC's parent ("fea/FrdReader.h") and belongs to the layer of the source of its name
# (Header.cpp or Header.c; a header without one belongs to none). An include of one of a higher
# layer is an edge upward that DOC must list: a table row whose first two cells are the including
# file (from ROOT) and the header, "| `solve/AnlJob.cpp` | `fea/FrdReader.h` | ...". An edge the
# page does not list fails the check, and so does a row that names no such edge.
#
# STAMP is written when the check passes, for the build step that runs it (kestrum_layer_check).
cmake_minimum_required(VERSION 3.20)

if(NOT IS_DIRECTORY "${ROOT}" OR NOT LAYERS OR NOT INCLUDE_DIRS OR (PUBLIC AND NOT EXISTS "${DOC}"))
  message(FATAL_ERROR "usage: cmake -DROOT=<folder> -DLAYERS=<folder;...> -DINCLUDE_DIRS=<folder;...> "
                      "[-DPUBLIC=<folder> -DDOC=<page.md>] [-DSTAMP=<file>] -P CheckLayers.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
set(folders "")
foreach(folder IN LISTS INCLUDE_DIRS)
  get_filename_component(folder "${folder}" ABSOLUTE)
  list(APPEND folders "${folder}")
endforeach()
set(INCLUDE_DIRS ${folders})
get_filename_component(rootName "${ROOT}" NAME)
set(faults "")

# Each layer's folder and the name the messages give it.
set(layerDirs "")
set(layerNames "")
foreach(layer IN LISTS LAYERS)
  if(layer STREQUAL ".")
    list(APPEND layerDirs "${ROOT}")
    list(APPEND layerNames "the top of ${rootName}/")
  else()
    list(APPEND layerDirs "${ROOT}/${layer}")
    list(APPEND layerNames "${layer}/")
  endif()
endforeach()
list(LENGTH LAYERS layerCount)
math(EXPR highest "${layerCount} - 1")

# The rank of the layer that holds `path` (an absolute, normal path), -1 for none.
function(layer_of path out)
  set(rank -1)
  set(depth 0)
  set(index 0)
  foreach(dir IN LISTS layerDirs)
    string(LENGTH "${dir}" length)
    string(FIND "${path}" "${dir}/" at)
    if(at EQUAL 0 AND length GREATER depth)
      set(rank ${index})
      set(depth ${length})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# The file an include names, found as the compiler finds it; empty when it is found nowhere.
function(resolve_include file delimiter spelled out)
  set(folders ${INCLUDE_DIRS})
  if(delimiter STREQUAL "\"")
    get_filename_component(own "${file}" DIRECTORY)
    list(PREPEND folders "${own}")
  endif()
  foreach(folder IN LISTS folders)
    cmake_path(APPEND folder "${spelled}" OUTPUT_VARIABLE candidate)
    cmake_path(NORMAL_PATH candidate)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      set(${out} "${candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The files of every layer but the highest, which can include nothing above it; and the folders
# directly inside those layers, each of which must be a layer.
set(files "")
foreach(rank RANGE ${highest})
  if(rank EQUAL highest)
    break()
  endif()
  list(GET layerDirs ${rank} dir)
  file(GLOB_RECURSE found "${dir}/*.h" "${dir}/*.hpp" "${dir}/*.c" "${dir}/*.cpp" "${dir}/*.def")
  list(APPEND files ${found})
  file(GLOB children LIST_DIRECTORIES true "${dir}/*")
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND NOT child IN_LIST layerDirs)
      file(RELATIVE_PATH name "${ROOT}" "${child}")
      string(APPEND faults "\n  ${name}/ is in no layer: give it its place in the layers")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES files)
list(SORT files)

# The public headers' layers: rank_<Header> is the rank of the layer of Header.cpp or Header.c.
if(PUBLIC)
  get_filename_component(PUBLIC "${PUBLIC}" ABSOLUTE)
  get_filename_component(publicParent "${PUBLIC}" DIRECTORY)
  get_filename_component(publicName "${PUBLIC}" NAME)
  get_filename_component(page "${DOC}" NAME)
  foreach(dir IN LISTS layerDirs)
    file(GLOB_RECURSE sources "${dir}/*.cpp" "${dir}/*.c")
    foreach(source IN LISTS sources)
      get_filename_component(stem "${source}" NAME_WE)
      layer_of("${source}" rank_${stem})
    endforeach()
  endforeach()
  # The upward edges to public headers that the page lists, as "file|header".
  file(STRINGS "${DOC}" rows REGEX "^\\|[ ]*`[^`]+`[ ]*\\|[ ]*`${publicName}/[^`]+`")
  set(listed "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\\|[ ]*`([^`]+)`[ ]*\\|[ ]*`([^`]+)`.*$" "\\1|\\2" edge "${row}")
    list(APPEND listed "${edge}")
  endforeach()
endif()
set(edges "")

set(directive "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
foreach(file IN LISTS files)
  layer_of("${file}" rank)
  if(rank EQUAL highest)
    continue()
  endif()
  list(GET layerNames ${rank} layerName)
  file(RELATIVE_PATH name "${ROOT}" "${file}")
  file(STRINGS "${file}" lines REGEX "${directive}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "${directive}" ignored "${line}")
    set(spelled "${CMAKE_MATCH_2}")
    set(written "\"${spelled}\"")
    if(CMAKE_MATCH_1 STREQUAL "<")
      set(written "<${spelled}>")
    endif()
    resolve_include("${file}" "${CMAKE_MATCH_1}" "${spelled}" target)
    if(target STREQUAL "")
      continue()
    endif()
    layer_of("${target}" targetRank)
    if(targetRank GREATER rank)
      list(GET layerNames ${targetRank} targetName)
      string(APPEND faults "\n  ${name} includes ${written}: ${targetName} is above ${layerName}")
    elseif(targetRank EQUAL -1 AND PUBLIC)
      string(FIND "${target}" "${PUBLIC}/" at)
      get_filename_component(stem "${target}" NAME_WE)
      if(at EQUAL 0 AND DEFINED rank_${stem} AND rank_${stem} GREATER rank)
        file(RELATIVE_PATH header "${publicParent}" "${target}")
        list(GET layerNames ${rank_${stem}} owner)
        list(APPEND edges "${name}|${header}")
        if(NOT "${name}|${header}" IN_LIST listed)
          string(APPEND faults "\n  ${name} includes \"${header}\" (of ${owner}, above ${layerName}), which "
                               "${page} does not list among the includes going up")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

foreach(edge IN LISTS listed)
  if(NOT edge IN_LIST edges)
    string(REPLACE "|" " including " said "${edge}")
    string(APPEND faults "\n  ${page} lists ${said} as an include going up, which the sources do not have")
  endif()
endforeach()

if(faults)
  set(order "")
  foreach(layerName IN LISTS layerNames)
    string(APPEND order " < ${layerName}")
  endforeach()
  string(SUBSTRING "${order}" 3 -1 order)
  message(FATAL_ERROR "Includes against the layers (${order}):${faults}")
endif()
if(STAMP)
  file(WRITE "${STAMP}" "")
endif()
