# The solver program: Debian's CalculiX built with its direct solver answered by CHOLMOD and with
# film and flux routines that read temperature tables (tools/solver). It lives in a cache outside
# the build tree, named after the source version and a hash of the files it is made from, so that
# every clone on the machine shares one build.
# KESTRUM_SOLVER_PROGRAM is its path; the engine takes it as its default solver program.
set(solver_sources ${CMAKE_SOURCE_DIR}/tools/solver/build-solver.sh ${CMAKE_SOURCE_DIR}/tools/solver/cholmod_hooks.c
    ${CMAKE_SOURCE_DIR}/tools/solver/film.f ${CMAKE_SOURCE_DIR}/tools/solver/dflux.f
    ${CMAKE_SOURCE_DIR}/tools/solver/heat_tables.c)
execute_process(COMMAND dpkg-query -W -f=\${Version} calculix-ccx OUTPUT_VARIABLE solver_version
                RESULT_VARIABLE solver_query ERROR_QUIET)
if(NOT solver_query EQUAL 0 OR solver_version STREQUAL "")
  message(FATAL_ERROR "calculix-ccx is not installed (see debian-packages): the solver program is built from its source")
endif()
# A change to them names another program: the configuration runs again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${solver_sources})
set(solver_hashes "")
foreach(file ${solver_sources})
  file(SHA256 ${file} hash)
  string(APPEND solver_hashes ${hash})
endforeach()
string(SHA256 solver_key "${solver_hashes}")
string(SUBSTRING ${solver_key} 0 16 solver_key)
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(solver_cache $ENV{XDG_CACHE_HOME}/kestrum)
else()
  set(solver_cache $ENV{HOME}/.cache/kestrum)
endif()
set(KESTRUM_SOLVER_PROGRAM ${solver_cache}/solver-${solver_version}-${solver_key}/ccx)
cmake_host_system_information(RESULT solver_jobs QUERY NUMBER_OF_PHYSICAL_CORES)
add_custom_command(OUTPUT ${KESTRUM_SOLVER_PROGRAM}
  COMMAND ${CMAKE_SOURCE_DIR}/tools/solver/build-solver.sh ${KESTRUM_SOLVER_PROGRAM} ${solver_jobs}
  DEPENDS ${solver_sources}
  COMMENT "Building the solver program (CalculiX with CHOLMOD) into ${KESTRUM_SOLVER_PROGRAM}"
  USES_TERMINAL)
add_custom_target(solver_program ALL DEPENDS ${KESTRUM_SOLVER_PROGRAM})
