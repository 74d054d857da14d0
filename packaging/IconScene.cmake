# Writes the scene the game's icon is a picture of: the hand scanner of the player's rig, alone
# on the checkpoint sign's amber, seen from the front so its lens shows. The scanner's parts are
# read from the rig itself, so the icon is always the scanner the player holds.
#   cmake -DRIG=assets/prefabs/PlayerRig.json -DOUTPUT=icon-scene.json -P IconScene.cmake

# The child of `parent` (JSON text) called `name`, as JSON text.
function(child_named parent name out)
  string(JSON count LENGTH "${parent}" children)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON child GET "${parent}" children ${i})
    string(JSON child_name GET "${child}" name)
    if(child_name STREQUAL name)
      set(${out} "${child}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${RIG}: the scanner's way down the rig has no '${name}'")
endfunction()

# Whether the object (JSON text) draws a mesh.
function(draws_mesh object out)
  set(${out} FALSE PARENT_SCOPE)
  string(JSON count ERROR_VARIABLE none LENGTH "${object}" components)
  if(none OR count EQUAL 0)
    return()
  endif()
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON type GET "${object}" components ${i} type)
    if(type STREQUAL "MeshRenderer")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

file(READ "${RIG}" rig)
child_named("${rig}" Camera camera)
child_named("${camera}" Devices devices)
child_named("${devices}" Scanner scanner)

# Only what is drawn: the beam's particles and the aiming point would need the scanner's
# behaviour, which the picture has no use for.
set(parts "")
string(JSON count LENGTH "${scanner}" children)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON part GET "${scanner}" children ${i})
  draws_mesh("${part}" drawn)
  if(drawn)
    list(APPEND parts "${part}")
  endif()
endforeach()
if(NOT parts)
  message(FATAL_ERROR "${RIG}: the scanner draws nothing")
endif()
list(JOIN parts ", " parts)

# The camera looks from in front, above and to the right, at the middle of the scanner.
file(WRITE "${OUTPUT}" "{\"name\": \"Icon\", \"objects\": [
 {\"name\": \"Main Camera\", \"tag\": \"MainCamera\", \"position\": [0.45, 0.32, 0.55],
  \"rotation\": [27.3, -139.13, 0],
  \"components\": [{\"type\": \"Camera\", \"fieldOfView\": 27,
   \"backgroundColor\": [1, 0.85, 0.2, 1]}]},
 {\"name\": \"Light\", \"rotation\": [40, -150, 0],
  \"components\": [{\"type\": \"Light\", \"color\": [1, 1, 1, 1], \"intensity\": 1.1,
   \"ambientColor\": [0.5, 0.52, 0.56, 1]}]},
 {\"name\": \"Scanner\", \"children\": [${parts}]}
]}
")
