# build-solver.sh refuses an unpacked source of another CalculiX version than the one its hooks
# were written for: it says both versions, exits non-zero, and neither changes the source nor makes
# a program. Each case is a fake unpacked source in a fresh cache, where the script looks for it.
#   cmake -DSCRIPT=.../build-solver.sh -DWORK=... -P solver_source_version.cmake
# Says "Skipped:" and checks nothing when the installed calculix-ccx is missing or not of the hooks'
# version: the script then stops before any source (ctest reports the test skipped).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND dpkg-query -W -f=\${Version} calculix-ccx OUTPUT_VARIABLE version RESULT_VARIABLE queried
                ERROR_QUIET)
if(NOT queried EQUAL 0 OR version STREQUAL "")
  message("Skipped: calculix-ccx is not installed")
  return()
endif()
string(REGEX REPLACE "-[^-]*$" "" upstream "${version}")
string(REGEX REPLACE "^[0-9]+:" "" upstream "${upstream}")
file(STRINGS ${SCRIPT} recorded REGEX "^hooks_version=[0-9.]+")
string(REGEX REPLACE "^hooks_version=([0-9.]+).*" "\\1" recorded "${recorded}")
if(recorded STREQUAL "")
  message(FATAL_ERROR "${SCRIPT} records no hooks_version: the CalculiX version its hooks were written for")
endif()
if(NOT upstream STREQUAL recorded)
  message("Skipped: the installed calculix-ccx ${version} is not CalculiX ${recorded}: the script stops before the "
          "source")
  return()
endif()

# banner: the source's version line (empty: none); said: what the refusal must name
set(cases "2.19|CalculiX 2.19, but tools/solver was written for CalculiX ${recorded}"
          "|CalculiX of no stated version, but tools/solver was written for CalculiX ${recorded}")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 banner)
  list(GET parts 1 said)
  file(REMOVE_RECURSE ${WORK})
  set(src ${WORK}/cache/solver-build-${version}/calculix-ccx-${upstream}/ccx_${upstream}/src)
  file(MAKE_DIRECTORY ${src})
  file(WRITE ${src}/Makefile.inc "")
  if(banner STREQUAL "")
    file(WRITE ${src}/ccx_${upstream}.c "int main() { return 0; }\n")
  else()
    file(WRITE ${src}/ccx_${upstream}.c "  printf(\"\\nThis is Version ${banner}\\n\\n\");\n")
  endif()
  execute_process(COMMAND ${SCRIPT} ${WORK}/cache/solver-test/ccx 1 RESULT_VARIABLE built OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(built EQUAL 0)
    message(FATAL_ERROR "a source stating \"${banner}\" was built:\n${output}")
  endif()
  string(FIND "${output}" "${said}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the refusal of a source stating \"${banner}\" does not say \"${said}\":\n${output}")
  endif()
  if(EXISTS ${src}/pardiso.c OR EXISTS ${WORK}/cache/solver-test/ccx)
    message(FATAL_ERROR "the source stating \"${banner}\" was changed or a program made")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
