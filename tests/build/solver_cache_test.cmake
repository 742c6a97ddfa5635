# Where the solver program is compiled and kept, by the environment's cache and home folders: never
# "/.cache/kestrum" at the file system's root when neither is set.
#   cmake -DSOURCE=<source tree> -P solver_cache_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/SolverCache.cmake)

set(build /work/build-tree)
set(unset "<unset>")
# XDG_CACHE_HOME | HOME | folder
set(rows
    "/x|/h|/x/kestrum"
    "${unset}|/h|/h/.cache/kestrum"
    "|/h|/h/.cache/kestrum"
    "/x|${unset}|/x/kestrum"
    "${unset}|${unset}|${build}/solver-cache"
    "||${build}/solver-cache")
set(faults "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 cache)
  list(GET fields 1 home)
  list(GET fields 2 expected)
  foreach(pair "XDG_CACHE_HOME;${cache}" "HOME;${home}")
    list(GET pair 0 name)
    list(LENGTH pair length)
    set(value "")
    if(length GREATER 1)
      list(GET pair 1 value)
    endif()
    if(value STREQUAL unset)
      unset(ENV{${name}})
    else()
      set(ENV{${name}} "${value}")
    endif()
  endforeach()
  kestrum_solver_cache(folder ${build})
  if(NOT folder STREQUAL expected)
    string(APPEND faults "\n  XDG_CACHE_HOME ${cache}, HOME ${home}: ${folder}, expected ${expected}")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "The solver's cache folder:${faults}")
endif()
