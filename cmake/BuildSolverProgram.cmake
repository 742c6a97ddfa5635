# The build step of the solver program (see SolverProgram.cmake), run as
#   cmake -DSCRIPT=build-solver.sh -DCACHED=... -DPROGRAM=... -DPETSC=... -DFALLBACK=... -P BuildSolverProgram.cmake
# build-solver.sh makes the program at CACHED, in the machine's cache, with the PETSc version PETSC
# compiled in or none (nothing to do when it is there); it is then linked (or copied, across file
# systems) to PROGRAM in the build tree. When it cannot be made, build-solver.sh has said why: this
# says what follows, removes PROGRAM (it would be the program of other files) and succeeds, so that
# the rest of the build goes on without it.
cmake_minimum_required(VERSION 3.25)
# As many compile jobs as the cores the build may run on (the script's own default, given here
# because PETSC follows it).
execute_process(COMMAND nproc OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT jobs MATCHES "^[0-9]+$")
  set(jobs 2)
endif()
execute_process(COMMAND ${SCRIPT} ${CACHED} ${jobs} ${PETSC} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  file(REMOVE ${PROGRAM})
  message(WARNING "The solver program was not built (the reason is above): ${FALLBACK}. The next build tries again.")
  return()
endif()
get_filename_component(folder ${PROGRAM} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${PROGRAM}.tmp)
file(CREATE_LINK ${CACHED} ${PROGRAM}.tmp COPY_ON_ERROR)
file(RENAME ${PROGRAM}.tmp ${PROGRAM})
# Renaming a link onto another link of the same file leaves both (rename(2)): the program was there.
file(REMOVE ${PROGRAM}.tmp)
message(STATUS "The solver program is ${PROGRAM}")
