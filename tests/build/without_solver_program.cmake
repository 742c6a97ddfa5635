# The build tree as a machine that could not build the solver program has it: COPY gets the
# programs of BUILD/bin but bin/kestrum-solver, and the libraries of BUILD/lib, as hard links (else
# copies), so that the engine, finding its program from its own library's folder, looks in COPY/bin
# and finds none. Every other entry of BUILD is linked to by name (resources, data, test modules).
# MODE=remove takes the copy away.
#   cmake -DBUILD=<build tree> -DCOPY=<folder in it> [-DMODE=remove] -P without_solver_program.cmake
if(NOT BUILD OR NOT COPY)
  message(FATAL_ERROR "usage: cmake -DBUILD=<build tree> -DCOPY=<folder> [-DMODE=remove] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
file(REMOVE_RECURSE ${COPY})
if(MODE STREQUAL "remove")
  return()
endif()

# The files of a folder of BUILD, each linked into the same place under COPY.
function(link_files folder)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${BUILD}/${folder} ${BUILD}/${folder}/*)
  foreach(file ${files})
    if(NOT "${folder}/${file}" STREQUAL "bin/kestrum-solver")
      get_filename_component(parent ${COPY}/${folder}/${file} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${BUILD}/${folder}/${file} ${COPY}/${folder}/${file} COPY_ON_ERROR)
    endif()
  endforeach()
endfunction()

file(MAKE_DIRECTORY ${COPY})
get_filename_component(copy_name ${COPY} NAME)
file(GLOB entries RELATIVE ${BUILD} ${BUILD}/*)
foreach(entry ${entries})
  if(entry STREQUAL "bin" OR entry STREQUAL "lib")
    link_files(${entry})
  elseif(NOT entry STREQUAL copy_name)
    file(CREATE_LINK ${BUILD}/${entry} ${COPY}/${entry} SYMBOLIC)
  endif()
endforeach()
if(NOT EXISTS ${COPY}/bin/cadhost OR EXISTS ${COPY}/bin/kestrum-solver)
  message(FATAL_ERROR "${COPY} is not the build without its solver program")
endif()
