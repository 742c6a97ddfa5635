# The solver program: Debian's CalculiX built with its direct solver answered by CHOLMOD and with
# film and flux routines that read temperature tables (tools/solver). Its objects are compiled once
# per machine, in a cache outside the build tree, and the program is kept there under a name made of
# the source version and a hash of the files it is made from, so that every clone on the machine
# shares one build. The build links the finished program into the build tree beside the other
# programs (KESTRUM_SOLVER_PROGRAM_PATH), where the engine finds it from its own library's folder
# (KESTRUM_SOLVER_FROM_ENGINE, the path from there): a build copied or run by another user finds it.
#
# It is optional: switched off, or when its source cannot be had (calculix-ccx is not installed, or
# is of another version than the hooks were written for, or its source cannot be fetched), the
# build goes on without it, says so, and jobs run the system's CalculiX.
include(${CMAKE_CURRENT_LIST_DIR}/SolverCache.cmake)
option(KESTRUM_SOLVER_PROGRAM "Build the solver program (CalculiX with CHOLMOD, tools/solver); OFF: studies run the system CalculiX" ON)

set(KESTRUM_SOLVER_PROGRAM_PATH ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/kestrum-solver)
set(solver_fallback "studies will run the system CalculiX (ccx) and its slower one-thread SPOOLES solver, and heat \
conditions given by temperature tables are refused")

# No program: the engine looks for none, and callers' dependencies on the target build nothing.
macro(kestrum_without_solver_program)
  set(KESTRUM_SOLVER_FROM_ENGINE "")
  file(REMOVE ${KESTRUM_SOLVER_PROGRAM_PATH})  # one left by an earlier configuration
  add_custom_target(solver_program)
endmacro()

if(NOT KESTRUM_SOLVER_PROGRAM)
  message(STATUS "Solver program: off (KESTRUM_SOLVER_PROGRAM=OFF): ${solver_fallback}")
  kestrum_without_solver_program()
  return()
endif()
execute_process(COMMAND dpkg-query -W -f=\${Version} calculix-ccx OUTPUT_VARIABLE solver_version
                RESULT_VARIABLE solver_query ERROR_QUIET)
if(NOT solver_query EQUAL 0 OR solver_version STREQUAL "")
  message(WARNING "Solver program: not built, calculix-ccx is not installed (see debian-packages) and the program is "
                  "built from its source: ${solver_fallback}")
  kestrum_without_solver_program()
  return()
endif()

file(RELATIVE_PATH KESTRUM_SOLVER_FROM_ENGINE ${CMAKE_LIBRARY_OUTPUT_DIRECTORY} ${KESTRUM_SOLVER_PROGRAM_PATH})
set(solver_sources ${CMAKE_SOURCE_DIR}/tools/solver/build-solver.sh ${CMAKE_SOURCE_DIR}/tools/solver/cholmod_hooks.c
    ${CMAKE_SOURCE_DIR}/tools/solver/film.f ${CMAKE_SOURCE_DIR}/tools/solver/dflux.f
    ${CMAKE_SOURCE_DIR}/tools/solver/heat_tables.c ${CMAKE_SOURCE_DIR}/tools/solver/solver_start.c
    ${CMAKE_SOURCE_DIR}/tools/solver/amg_solve.c ${CMAKE_SOURCE_DIR}/tools/solver/amg_solve.h
    ${CMAKE_SOURCE_DIR}/tools/solver/first_touch.c ${CMAKE_SOURCE_DIR}/tools/solver/first_touch.h
    # the lines the program prints as it goes, which the engine reads
    ${CMAKE_SOURCE_DIR}/platform/engine/fea/src/solve/SolverProgress.h
    # the engine's rule for the solver's environment, which the program applies when run by hand,
    # its reading of the memory free, by which the program weighs its factor, and its ordering and
    # weighing of the factor, by which the engine weighs a mesh's factor too
    ${CMAKE_SOURCE_DIR}/platform/engine/fea/src/solve/SolverEnvironment.c
    ${CMAKE_SOURCE_DIR}/platform/engine/fea/src/solve/SolverEnvironment.h
    ${CMAKE_SOURCE_DIR}/platform/engine/fea/src/solve/SolverMemory.c
    ${CMAKE_SOURCE_DIR}/platform/engine/fea/src/solve/SolverMemory.h
    ${CMAKE_SOURCE_DIR}/platform/engine/fea/src/solve/SolverFactor.c
    ${CMAKE_SOURCE_DIR}/platform/engine/fea/src/solve/SolverFactor.h)
# A change to them names another program: the configuration runs again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${solver_sources})
set(solver_hashes "")
foreach(file ${solver_sources})
  file(SHA256 ${file} hash)
  string(APPEND solver_hashes ${hash})
endforeach()
string(SHA256 solver_key "${solver_hashes}")
string(SUBSTRING ${solver_key} 0 16 solver_key)
# PETSc (petsc-dev, with Open MPI's headers) gives the program its iterative solver, for static and
# heat systems whose factor will not fit in memory. Without it, or switched off, the program is built
# without that solver: CHOLMOD and the rest as with it. The version compiled in names the program.
option(KESTRUM_SOLVER_PETSC "Build the solver program with PETSc's iterative solver when petsc-dev is installed" ON)
set(solver_petsc none)
if(KESTRUM_SOLVER_PETSC)
  execute_process(COMMAND pkg-config --modversion PETSc OUTPUT_VARIABLE petsc_version RESULT_VARIABLE petsc_query
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND pkg-config --exists ompi-c RESULT_VARIABLE mpi_query ERROR_QUIET)
  if(petsc_query EQUAL 0 AND mpi_query EQUAL 0 AND petsc_version MATCHES "^[0-9][0-9.]*$")
    set(solver_petsc ${petsc_version})
  else()
    message(STATUS "Solver program: PETSc or its MPI headers are not installed (petsc-dev, see debian-packages): "
                   "built without the iterative solver")
  endif()
endif()
kestrum_solver_cache(solver_cache ${CMAKE_BINARY_DIR})
set(solver_cached ${solver_cache}/solver-${solver_version}-petsc-${solver_petsc}-${solver_key}/ccx)
# When the program cannot be made the step says why and succeeds, leaving no program in the build
# tree; the next build tries again. The script compiles with as many jobs as the cores the build may
# run on (nproc at build time: a build pinned to two cores runs two, not the machine's count).
add_custom_command(OUTPUT ${KESTRUM_SOLVER_PROGRAM_PATH}
  COMMAND ${CMAKE_COMMAND} -DSCRIPT=${CMAKE_SOURCE_DIR}/tools/solver/build-solver.sh -DCACHED=${solver_cached}
          -DPROGRAM=${KESTRUM_SOLVER_PROGRAM_PATH} -DPETSC=${solver_petsc} -DFALLBACK=${solver_fallback}
          -P ${CMAKE_SOURCE_DIR}/cmake/BuildSolverProgram.cmake
  DEPENDS ${solver_sources} ${CMAKE_SOURCE_DIR}/cmake/BuildSolverProgram.cmake
  COMMENT "Building the solver program (CalculiX with CHOLMOD) into ${solver_cached}"
  USES_TERMINAL VERBATIM)
add_custom_target(solver_program ALL DEPENDS ${KESTRUM_SOLVER_PROGRAM_PATH})
message(STATUS "Solver program: ${KESTRUM_SOLVER_PROGRAM_PATH}, compiled in ${solver_cache} as ${solver_cached} "
               "(KESTRUM_SOLVER_PROGRAM=OFF switches it off)")
