# `cmake --install` lays out a prefix that runs as the build tree does, with its layout: programs in
# bin/, the libraries and the add-in in lib/ (run path $ORIGIN/../lib), the resource library in res/
# and the summary's picture at the root (the "Common Directory" is the root), shipped data in
# KESTRUM_SHIPPED_DATA (the "Root Directory"). tests/build/copied_build_test.sh runs a shipped
# script from such a prefix.
set(installed_programs cadhost study)
set(installed_libraries acdb acge acgi acbr acad mcadkernel mcad amg fea fev mfc chart kestrum)
install(TARGETS ${installed_programs} RUNTIME DESTINATION bin)
install(TARGETS ${installed_libraries} LIBRARY DESTINATION lib)
# What is installed is built with the run path it is installed with, so an install copies it as it
# is. Otherwise CMake pads the build's shorter run path with ':' to make room for rewriting it in
# place, and the loader reads each empty entry as the current folder (tests/build/run_paths_test.sh).
# Folders of the libraries linked from outside the build stay in it, as in a build's own run path.
set_target_properties(${installed_programs} ${installed_libraries} PROPERTIES BUILD_WITH_INSTALL_RPATH ON
                                                                              INSTALL_RPATH_USE_LINK_PATH ON)
install(FILES ${CMAKE_BINARY_DIR}/res/ZqFEA_ENU.dll DESTINATION res)
install(FILES ${CMAKE_BINARY_DIR}/ondrl.jpg DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${KESTRUM_SHIPPED_DATA} USE_SOURCE_PERMISSIONS)
# The solver program is a link in the build tree to the machine's cache: the prefix gets the file.
install(CODE "
  if(EXISTS \"${KESTRUM_SOLVER_PROGRAM_PATH}\")
    file(REAL_PATH \"${KESTRUM_SOLVER_PROGRAM_PATH}\" solver)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/bin\" TYPE PROGRAM RENAME kestrum-solver FILES \"\${solver}\")
  endif()")
