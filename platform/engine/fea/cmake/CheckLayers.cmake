# Checks that the folders of a source tree include one another in one direction only.
#
#   cmake -DSOURCE_DIR=<tree> -DLAYERS=<folder;folder;...> -DPUBLIC=<prefix> -DDOC=<page.md> -P CheckLayers.cmake
#
# LAYERS names the folders of SOURCE_DIR lowest first. A file of a folder may include the headers
# of its own folder and of the folders before it ("folder/Header.h"); an include of a later folder
# goes upward and fails the check, named with its file. A folder of the tree that LAYERS does not
# name fails too, so that a new folder is given its place.
#
# Public headers ("PUBLIC/Header.h") may be included from every folder, but an include of one that
# belongs to a later folder (the folder of the source of the same name, Header.cpp or Header.c; a
# header without one belongs to none) is an edge upward that DOC must list: a table row whose first
# two cells are the including file and the header, "| `solve/AnlJob.cpp` | `fea/FrdReader.h` | ...".
# An edge the page does not list fails the check, and so does a row that names no such edge.
cmake_minimum_required(VERSION 3.20)

if(NOT IS_DIRECTORY "${SOURCE_DIR}" OR NOT LAYERS OR NOT PUBLIC OR NOT EXISTS "${DOC}")
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -DLAYERS=<folder;...> -DPUBLIC=<prefix> -DDOC=<page.md> "
                      "-P CheckLayers.cmake")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
get_filename_component(page "${DOC}" NAME)
set(faults "")

file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${SOURCE_DIR}/${folder}" AND NOT folder IN_LIST LAYERS)
    string(APPEND faults "\n  ${folder}/ is in no layer: give it its place in the layers")
  endif()
endforeach()

# The layer of each public header with a source of its name: rank_<Header> is its folder's rank.
set(rank 0)
foreach(layer IN LISTS LAYERS)
  file(GLOB sources RELATIVE "${SOURCE_DIR}/${layer}" "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.c")
  foreach(source IN LISTS sources)
    get_filename_component(stem "${source}" NAME_WE)
    set(rank_${stem} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

# The upward edges to public headers that the page lists, as "file|header".
file(STRINGS "${DOC}" rows REGEX "^\\|[ ]*`[^`]+`[ ]*\\|[ ]*`${PUBLIC}/[^`]+`")
set(listed "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\\|[ ]*`([^`]+)`[ ]*\\|[ ]*`([^`]+)`.*$" "\\1|\\2" edge "${row}")
  list(APPEND listed "${edge}")
endforeach()
set(found "")

set(rank 0)
foreach(layer IN LISTS LAYERS)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.c"
       "${SOURCE_DIR}/${layer}/*.h")
  list(SORT files)
  foreach(file IN LISTS files)
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
      string(REGEX REPLACE "/.*$" "" target "${header}")
      if(target STREQUAL PUBLIC)
        get_filename_component(stem "${header}" NAME_WE)
        if(DEFINED rank_${stem} AND rank_${stem} GREATER rank)
          list(GET LAYERS ${rank_${stem}} owner)
          list(APPEND found "${file}|${header}")
          if(NOT "${file}|${header}" IN_LIST listed)
            string(APPEND faults "\n  ${file} includes \"${header}\" (of ${owner}/, above ${layer}/), which "
                                 "${page} does not list among the includes going up")
          endif()
        endif()
        continue()
      endif()
      list(FIND LAYERS "${target}" targetRank)
      if(targetRank GREATER rank)
        string(APPEND faults "\n  ${file} includes \"${header}\": ${target}/ is above ${layer}/")
      endif()
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

foreach(edge IN LISTS listed)
  if(NOT edge IN_LIST found)
    string(REPLACE "|" " including " said "${edge}")
    string(APPEND faults "\n  ${page} lists ${said} as an include going up, which the sources do not have")
  endif()
endforeach()

if(faults)
  string(REPLACE ";" " < " order "${LAYERS}")
  message(FATAL_ERROR "Includes against the layers (${order}):${faults}")
endif()
