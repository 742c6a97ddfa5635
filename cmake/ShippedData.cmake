# Shipped data (data/ of the source tree: parts, material libraries, menus, help, studies, demo
# scripts) is copied into the build tree at KESTRUM_SHIPPED_DATA below its root, where an install
# puts it too. The programs find it from the folder of the library they run
# (kestrum/installed_tree.h): no source path is compiled in, and a copy of the build tree or an
# install prefix runs without the source tree. Copies, not links: a copy of the build keeps working
# once the source tree is gone. Targets that read shipped data depend on shipped_data.
set(KESTRUM_SHIPPED_DATA share/kestrum/data)
# An install prefix is shared with other packages: it keeps the tree (bin/, lib/, res/, the picture)
# in KESTRUM_INSTALLED_TREE below the prefix, and the shipped data in KESTRUM_SHIPPED_DATA below the
# prefix (cmake/Install.cmake).
set(KESTRUM_INSTALLED_TREE lib/kestrum)
set(shipped_data_folder ${CMAKE_BINARY_DIR}/${KESTRUM_SHIPPED_DATA})
file(GLOB_RECURSE shipped_data_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/data/*)
set(shipped_data_copies)
foreach(file ${shipped_data_files})
  add_custom_command(OUTPUT ${shipped_data_folder}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/${file} ${shipped_data_folder}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/${file} VERBATIM)
  list(APPEND shipped_data_copies ${shipped_data_folder}/${file})
endforeach()
add_custom_target(shipped_data ALL DEPENDS ${shipped_data_copies})
