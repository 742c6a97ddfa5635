# `cmake --install` lays out a tree that runs as the build tree does, with its layout, in the
# project's own folder of the prefix, KESTRUM_INSTALLED_TREE (lib/kestrum): programs in bin/, the
# libraries and the add-in in lib/ (run path $ORIGIN/../lib), the resource library in res/ and the
# summary's picture at its root (the "Common Directory" is the root). The shipped data goes to
# KESTRUM_SHIPPED_DATA below the prefix (share/kestrum/data, the "Root Directory"). Outside those
# two folders the prefix gets only the programs' entry points, bin/cadhost and bin/study, links to
# the tree's programs (the loader takes $ORIGIN from the program's real path). A prefix such as /usr
# is shared with other packages: nothing of ours with a generic name lies in its lib/ or at its
# root. tests/build/copied_build_test.sh runs a shipped script from such a prefix, and
# tests/build/staged_install_test.sh checks its file list.
set(installed_programs cadhost study)
set(installed_libraries acdb acge acgi acbr acad mcadkernel mcad amg fea fev mfc chart kestrum)
install(TARGETS ${installed_programs} RUNTIME DESTINATION ${KESTRUM_INSTALLED_TREE}/bin)
install(TARGETS ${installed_libraries} LIBRARY DESTINATION ${KESTRUM_INSTALLED_TREE}/lib)
# What is installed is built with the run path it is installed with, so an install copies it as it
# is. Otherwise CMake pads the build's shorter run path with ':' to make room for rewriting it in
# place, and the loader reads each empty entry as the current folder (tests/build/run_paths_test.sh).
# Folders of the libraries linked from outside the build stay in it, as in a build's own run path.
set_target_properties(${installed_programs} ${installed_libraries} PROPERTIES BUILD_WITH_INSTALL_RPATH ON
                                                                              INSTALL_RPATH_USE_LINK_PATH ON)
install(FILES ${CMAKE_BINARY_DIR}/res/ZqFEA_ENU.dll DESTINATION ${KESTRUM_INSTALLED_TREE}/res)
install(FILES ${CMAKE_BINARY_DIR}/ondrl.jpg DESTINATION ${KESTRUM_INSTALLED_TREE})
# The entry points: relative links, made here and installed as links.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/entry-points)
foreach(program ${installed_programs})
  file(CREATE_LINK ../${KESTRUM_INSTALLED_TREE}/bin/${program} ${CMAKE_BINARY_DIR}/entry-points/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/entry-points/${program} DESTINATION bin)
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${KESTRUM_SHIPPED_DATA} USE_SOURCE_PERMISSIONS)
# The solver program is a link in the build tree to the machine's cache: the prefix gets the file.
install(CODE "
  if(EXISTS \"${KESTRUM_SOLVER_PROGRAM_PATH}\")
    file(REAL_PATH \"${KESTRUM_SOLVER_PROGRAM_PATH}\" solver)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${KESTRUM_INSTALLED_TREE}/bin\" TYPE PROGRAM RENAME kestrum-solver FILES \"\${solver}\")
  endif()")
