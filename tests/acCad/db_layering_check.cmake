# Fails when a source or header of the stored classes (acCad/src/db) includes a header of the user
# interface (uiS/gui): the stored classes sit below it and tell it what happened through the
# listeners of db/dbListeners.h.
#   cmake -DDB_DIR=<acCad/src/db> -P db_layering_check.cmake
if(NOT DB_DIR OR NOT IS_DIRECTORY "${DB_DIR}")
  message(FATAL_ERROR "DB_DIR must name the folder of the stored classes (got '${DB_DIR}').")
endif()
file(GLOB sources "${DB_DIR}/*.h" "${DB_DIR}/*.cpp")
if(NOT sources)
  message(FATAL_ERROR "${DB_DIR} holds no sources: the check would pass on nothing.")
endif()
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*/)?gui/")
  foreach(line IN LISTS lines)
    get_filename_component(name "${source}" NAME)
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The stored classes include user-interface headers:${found}")
endif()
message(STATUS "${DB_DIR}: no user-interface includes.")
