# Checks that the folders of a source tree include one another in one direction only.
#
#   cmake -DSOURCE_DIR=<tree> -DLAYERS=<folder;folder;...> -P CheckLayers.cmake
#
# LAYERS names the folders of SOURCE_DIR lowest first. A file of a folder may include the headers
# of its own folder and of the folders before it ("folder/Header.h"); an include of a later folder
# goes upward and fails the check, named with its file. A folder of the tree that LAYERS does not
# name fails too, so that a new folder is given its place.
cmake_minimum_required(VERSION 3.20)

if(NOT IS_DIRECTORY "${SOURCE_DIR}" OR NOT LAYERS)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -DLAYERS=<folder;...> -P CheckLayers.cmake")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(faults "")

file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${SOURCE_DIR}/${folder}" AND NOT folder IN_LIST LAYERS)
    string(APPEND faults "\n  ${folder}/ is in no layer: give it its place in the layers")
  endif()
endforeach()

set(rank 0)
foreach(layer IN LISTS LAYERS)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.h")
  list(SORT files)
  foreach(file IN LISTS files)
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
      string(REGEX REPLACE "/.*$" "" target "${header}")
      list(FIND LAYERS "${target}" targetRank)
      if(targetRank GREATER rank)
        string(APPEND faults "\n  ${file} includes \"${header}\": ${target}/ is above ${layer}/")
      endif()
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

if(faults)
  string(REPLACE ";" " < " order "${LAYERS}")
  message(FATAL_ERROR "Includes against the layers (${order}):${faults}")
endif()
