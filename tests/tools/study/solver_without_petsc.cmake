# The solver program built without PETSc, as on a machine without petsc-dev: the configuration says
# so and names the program by it (none compiled in, beside this build's own), the build makes it with
# CHOLMOD, and the program solves a static deck directly; with no memory free for the factor, where
# it would have solved iteratively, it says that the iterative solver is not available and why.
#   cmake -DSOURCE=... -DWORK=... -DGENERATOR=... -DC=... -DCXX=... -DOWN=<this build's cached program> -P solver_without_petsc.cmake
# WORK is made afresh and removed when the checks pass. The program's objects are those of the
# machine's cache, which this build made: only the iterative solver's file is compiled again.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR} -DCMAKE_C_COMPILER=${C} -DCMAKE_CXX_COMPILER=${CXX}
          -DKESTRUM_SOLVER_PETSC=OFF -DKESTRUM_BENCH=OFF
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the configuration without PETSc failed:\n${output}")
endif()
if(NOT output MATCHES "compiled in [^\n]* as ([^\n ]*/solver-[^/\n ]*-petsc-none-[0-9a-f]+/ccx)")
  message(FATAL_ERROR "the program's name does not say that no PETSc is compiled in:\n${output}")
endif()
set(cached ${CMAKE_MATCH_1})
if(cached STREQUAL OWN OR OWN MATCHES "-petsc-none-")
  message(FATAL_ERROR "the program without PETSc is named as this build's own, ${OWN}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target solver_program RESULT_VARIABLE built
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(program ${WORK}/bin/kestrum-solver)
if(NOT built EQUAL 0 OR NOT EXISTS ${program})
  message(FATAL_ERROR "the program without PETSc was not built:\n${output}")
endif()

# One 8-node brick, a unit cube (m) of E = 1000 Pa on rollers at x, y and z = 0, pulled by 10 N on
# its face x = 1: a uniform stress of 10 Pa, which the brick holds exactly, stretches it by
# F L / (E A) = 0.01 m.
set(deck "*NODE, NSET=NALL
1,0,0,0
2,1,0,0
3,1,1,0
4,0,1,0
5,0,0,1
6,1,0,1
7,1,1,1
8,0,1,1
*ELEMENT, TYPE=C3D8, ELSET=EALL
1,1,2,3,4,5,6,7,8
*MATERIAL, NAME=M
*ELASTIC
1000,0.3
*SOLID SECTION, ELSET=EALL, MATERIAL=M
*STEP
*STATIC
*BOUNDARY
1,1,3
4,1,1
4,3,3
5,1,2
8,1,1
2,2,3
6,2,2
3,3,3
*CLOAD
2,1,2.5
3,1,2.5
6,1,2.5
7,1,2.5
*NODE PRINT, NSET=NALL
U
*END STEP
")
set(settings OMP_NUM_THREADS=1 CCX_NPROC_EQUATION_SOLVER=1 OPENBLAS_NUM_THREADS=1 OMP_THREAD_LIMIT=1)
foreach(case enough none)
  set(folder ${WORK}/run-${case})
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/brick.inp "${deck}")
  set(free "")
  if(case STREQUAL none)
    set(free KESTRUM_SOLVER_TEST_FREE_MB=0)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${settings} ${free} ${program} -i brick WORKING_DIRECTORY ${folder}
                  RESULT_VARIABLE solved OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(case STREQUAL enough)
    file(READ ${folder}/brick.dat printed)
    if(NOT solved EQUAL 0 OR NOT output MATCHES "CHOLMOD: 12 equations")
      message(FATAL_ERROR "the program without PETSc did not factor the brick with CHOLMOD:\n${output}")
    endif()
    # Node 7's x displacement, as the solver prints it ("7  1.000000E-02 ...").
    if(NOT printed MATCHES "\n +7 +(1\\.0000[0-9]*E-02|9\\.9999[0-9]*E-03) ")
      message(FATAL_ERROR "the brick's stretch is not 0.01 m:\n${printed}")
    endif()
  else()
    if(solved EQUAL 0 OR NOT output MATCHES
       "the factor needs about [^\n]*, and the iterative solver is not available: this solver program was built without PETSc \\(petsc-dev\\)")
      message(FATAL_ERROR "with no memory free, the program without PETSc does not say why it stops:\n${output}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
