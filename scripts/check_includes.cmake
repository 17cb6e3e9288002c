# The house reads in one direction: a folder includes only itself and the
# folders beneath it. Run by CTest as
#   cmake -DSOURCE_DIR=<tree> -DLAYERS=<a;b;...> -DPEERS=<x;y;...>
#         -DPEER_ORDER=<upper:lower;...> -P check_includes.cmake
# LAYERS are listed lowest first; each may include every earlier one, except
# that core/ includes nothing but itself and layouts/ nothing but core/. PEERS
# stand side by side above the last layer: each may include every layer, and
# another peer only where PEER_ORDER names the pair ("exchange:addresses").
# Fails with one line per include that points up or sideways.

foreach(var SOURCE_DIR LAYERS PEERS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_includes: ${var} is not set")
  endif()
endforeach()

# allowed_<folder>: the folders a file of <folder> may include.
set(below)
foreach(layer IN LISTS LAYERS)
  list(APPEND below ${layer})
  set(allowed_${layer} ${below})
endforeach()
set(allowed_core core)
set(allowed_layouts core layouts)
foreach(peer IN LISTS PEERS)
  set(allowed_${peer} ${LAYERS} ${peer})
endforeach()
foreach(pair IN LISTS PEER_ORDER)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 upper)
  list(GET pair 1 lower)
  list(APPEND allowed_${upper} ${lower})
endforeach()

set(checked ${LAYERS} ${PEERS})
set(faults 0)
set(files 0)
foreach(folder IN LISTS checked)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    math(EXPR files "${files} + 1")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*" "\\1" target "${line}")
      list(FIND checked ${target} known)
      list(FIND allowed_${folder} ${target} fine)
      if(known GREATER_EQUAL 0 AND fine LESS 0)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        message(NOTICE "${name}: ${folder}/ may not include ${target}/ (${line})")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the folder order")
endif()
message(STATUS "${files} files include only their own folder and the folders beneath it")
