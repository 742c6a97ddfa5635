# `cmake --install` lays out a prefix that runs as the build tree does, with its layout: programs in
# bin/, the libraries and the add-in in lib/ (run path $ORIGIN/../lib), the resource library in res/
# and the summary's picture at the root (the "Common Directory" is the root), shipped data in
# KESTRUM_SHIPPED_DATA (the "Root Directory"). tests/build/installed_prefix_test.sh runs a shipped
# script from such a prefix.
install(TARGETS cadhost study RUNTIME DESTINATION bin)
install(TARGETS acdb acge acgi acbr acad mcadkernel mcad amg fea fev mfc chart kestrum LIBRARY DESTINATION lib)
install(FILES ${CMAKE_BINARY_DIR}/res/ZqFEA_ENU.dll DESTINATION res)
install(FILES ${CMAKE_BINARY_DIR}/ondrl.jpg DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${KESTRUM_SHIPPED_DATA} USE_SOURCE_PERMISSIONS)
# The solver program is a link in the build tree to the machine's cache: the prefix gets the file.
install(CODE "
  if(EXISTS \"${KESTRUM_SOLVER_PROGRAM_PATH}\")
    file(REAL_PATH \"${KESTRUM_SOLVER_PROGRAM_PATH}\" solver)
    get_filename_component(name \"\${solver}\" NAME)
    file(INSTALL \"\${solver}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/bin\" USE_SOURCE_PERMISSIONS)
    file(RENAME \"\${CMAKE_INSTALL_PREFIX}/bin/\${name}\" \"\${CMAKE_INSTALL_PREFIX}/bin/kestrum-solver\")
  endif()")
