# A build configured with the solver program switched off: the configuration succeeds and says that
# studies run the system CalculiX, the build makes no program, and the engine is told to look for
# none (its jobs then run the system's ccx).
#   cmake -DSOURCE=... -DWORK=... -DGENERATOR=... -DC=... -DCXX=... -P solver_program_off.cmake
# WORK is made afresh and removed when the checks pass.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR} -DCMAKE_C_COMPILER=${C} -DCMAKE_CXX_COMPILER=${CXX}
          -DKESTRUM_SOLVER_PROGRAM=OFF
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the configuration without the solver program failed:\n${output}")
endif()
string(FIND "${output}" "studies will run the system CalculiX (ccx)" said)
if(said EQUAL -1)
  message(FATAL_ERROR "the configuration does not say that studies run the system CalculiX:\n${output}")
endif()

# The engine's source that finds the program: compiled with an empty path to it.
file(READ ${WORK}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(engine_command "")
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  if(file MATCHES "platform/engine/fea/src/solve/AnlJob\\.cpp$")
    string(JSON engine_command GET "${commands}" ${i} command)
  endif()
endforeach()
if(engine_command STREQUAL "")
  message(FATAL_ERROR "no compile command for the engine's AnlJob.cpp in ${WORK}/compile_commands.json")
endif()
if(NOT engine_command MATCHES "-DKESTRUM_SOLVER_FROM_ENGINE=\\\\\"\\\\\"( |$)")
  message(FATAL_ERROR "the engine is told of a solver program of its own: ${engine_command}")
endif()

# No step of the build makes or runs the program.
file(READ ${WORK}/build.ninja rules)
foreach(word kestrum-solver build-solver.sh BuildSolverProgram)
  string(FIND "${rules}" "${word}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "the build without the solver program names ${word} (${WORK}/build.ninja)")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
