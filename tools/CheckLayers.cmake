cmake_minimum_required(VERSION 3.25)
# Fails when a source of a runtime layer includes a header of a layer it may not depend on.
# The layers, and what each may include besides itself:
#   core       nothing
#   data, physics, render, input, audio, animation, prefs    core
#   ui         core, render, input (the scroll wheel)
# Run as: cmake -DSOURCE_DIR=<repo> -P tools/CheckLayers.cmake
set(allowed_core "")
foreach(layer data physics render input audio animation prefs)
  set(allowed_${layer} core)
endforeach()
set(allowed_ui core render input)

set(faults "")
foreach(layer core data physics render input ui audio animation prefs)
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/platform/${layer}/*.h
    ${SOURCE_DIR}/src/platform/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      if(header MATCHES "^platform/([a-z]+)/")
        set(target ${CMAKE_MATCH_1})
        if(NOT target STREQUAL layer AND NOT target IN_LIST allowed_${layer})
          list(APPEND faults "${file}: the ${layer} layer includes ${header}")
        endif()
      else()
        # Only the game, the harness and the app sit outside platform/; no layer sees them.
        list(APPEND faults "${file}: the ${layer} layer includes ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" message)
  message(FATAL_ERROR "Layering broken:\n${message}")
endif()
