# kestrum_solver_cache(<variable> <build tree>)
# Sets <variable> to the folder where the solver program is compiled and kept for every clone on
# the machine: $XDG_CACHE_HOME/kestrum, else $HOME/.cache/kestrum. With neither set (a service's
# environment, `env -i`) that would be /.cache/kestrum, at the file system's root, which few may
# write: the build tree's own solver-cache folder is used instead, shared with no other clone.
function(kestrum_solver_cache variable build_tree)
  if(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(${variable} "$ENV{XDG_CACHE_HOME}/kestrum" PARENT_SCOPE)
  elseif(NOT "$ENV{HOME}" STREQUAL "")
    set(${variable} "$ENV{HOME}/.cache/kestrum" PARENT_SCOPE)
  else()
    set(${variable} "${build_tree}/solver-cache" PARENT_SCOPE)
  endif()
endfunction()
