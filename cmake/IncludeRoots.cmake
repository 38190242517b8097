# --- Include roots ------------------------------------------------------------------------
#
# wanderpad_include_root(<name> <out_var> <path>...)
#
# Makes ${CMAKE_BINARY_DIR}/include/<name>, a folder that holds only the given source paths
# (folders or single files, relative to the source root, linked at the same relative place),
# and sets <out_var> to it. A target given this folder as its include directory can write
# `#include "app/settings.h"` for what is listed and cannot reach anything else of the tree,
# which is how the build keeps the product, the tests and the tools to the headers they may
# see. Entries from an earlier configuration that are no longer listed are removed.
function(wanderpad_include_root name out_var)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  set(wanted)
  foreach(path ${ARGN})
    if(IS_ABSOLUTE ${path} OR path MATCHES "(^|/)\\.\\.(/|$)")
      message(FATAL_ERROR "include root ${name}: ${path} is not a path inside the source tree")
    endif()
    set(link ${root}/${path})
    # A link left where this entry now needs a real folder goes first, so that nothing is
    # ever created through it inside the source tree.
    set(walk ${root})
    string(REPLACE "/" ";" parts ${path})
    list(POP_BACK parts)
    foreach(part ${parts})
      set(walk ${walk}/${part})
      if(IS_SYMLINK ${walk})
        file(REMOVE ${walk})
      endif()
      file(MAKE_DIRECTORY ${walk})
    endforeach()
    if(IS_DIRECTORY ${link} AND NOT IS_SYMLINK ${link})
      # A folder of an earlier layout where a link now goes: its links first, then itself.
      file(GLOB_RECURSE stale LIST_DIRECTORIES false ${link}/*)
      foreach(entry ${stale})
        file(REMOVE ${entry})
      endforeach()
      file(REMOVE_RECURSE ${link})
    endif()
    # A folder that does not exist yet still gets its link, so adding it needs no reconfigure.
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${link} SYMBOLIC)
    list(APPEND wanted ${link})
  endforeach()
  # Links only, never followed: removing one never touches the source tree.
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${root}/*)
  foreach(entry ${present})
    if(IS_SYMLINK ${entry} AND NOT entry IN_LIST wanted)
      file(REMOVE ${entry})
    endif()
  endforeach()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()
