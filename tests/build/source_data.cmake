# The source tree's data/ folder (the shipped library, studies, parts, demo scripts) is only read:
# every test run records its files with their hashes before any test and checks them after the last
# (the fixture source_data_untouched, which every test requires), so that a test, or a program a
# test runs, that writes into data/ fails the run, naming the files. A check after the run, not
# one per test, so that tests running side by side never see each other's work.
#   cmake -DDATA=<data folder> -DRECORD=<file> -DMODE=record|check -P source_data.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${DATA}" OR "${RECORD}" STREQUAL "" OR NOT MODE MATCHES "^(record|check)$")
  message(FATAL_ERROR "usage: cmake -DDATA=<data folder> -DRECORD=<file> -DMODE=record|check -P source_data.cmake")
endif()

# One line per file: its hash and its path within the folder, in path order.
function(describe folder result)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  list(SORT files)
  set(lines "")
  foreach(file IN LISTS files)
    file(SHA256 "${folder}/${file}" hash)
    list(APPEND lines "${hash} ${file}")
  endforeach()
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()

describe("${DATA}" now)
if(MODE STREQUAL "record")
  string(REPLACE ";" "\n" text "${now}")
  file(WRITE "${RECORD}" "${text}\n")
  return()
endif()

file(STRINGS "${RECORD}" before)
if(before STREQUAL now)
  return()
endif()
set(faults "")
foreach(line IN LISTS now)
  if(NOT line IN_LIST before)
    string(REGEX REPLACE "^[0-9a-f]+ " "" file "${line}")
    string(APPEND faults "\n  written: ${file}")
  endif()
endforeach()
foreach(line IN LISTS before)
  string(REGEX REPLACE "^[0-9a-f]+ " "" file "${line}")
  if(NOT EXISTS "${DATA}/${file}")
    string(APPEND faults "\n  removed: ${file}")
  endif()
endforeach()
message(FATAL_ERROR "A test wrote into the source tree's ${DATA} (only ever read):${faults}")
