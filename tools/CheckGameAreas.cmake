cmake_minimum_required(VERSION 3.25)
# Fails when a source of a game area (src/game/<area>/) includes a header of an area above it.
# The areas, lowest first; each may include its own headers and those of any area before it:
#   audio       the sound manager and the music
#   level       the level controller, its progress, the tutorial panel, the tool switcher
#   player      the guard's body: moving, looking, jumping, crouching, zooming, their sounds
#   combat      guns, shots, damage, health, bullets, the weapon HUD and kit
#   zombies     zombies, their waves and sounds, turning, the guard's fall, the outbreak alert
#   checkpoint  the people, the queue, the stop point, the scanner and thermometer, verdicts
#   hud         the scanner's reticle and labels, highlight and visibility toggles
#   menu        the main menu, its handles, key hints, the pause
# What the game may include from outside it is tools/CheckLayers.cmake's rule.
# Run as: cmake -DSOURCE_DIR=<repo> -P tools/CheckGameAreas.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ReadIncludes.cmake)
set(areas audio level player combat zombies checkpoint hud menu)

set(faults "")
set(below "")
foreach(area ${areas})
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/game/${area}/*.h ${SOURCE_DIR}/src/game/${area}/*.cpp)
  foreach(file ${files})
    read_includes(${file} headers)
    foreach(header ${headers})
      if(header MATCHES "^<?game/([a-z]+)/")
        set(target ${CMAKE_MATCH_1})
        if(NOT target STREQUAL area AND NOT target IN_LIST below)
          list(APPEND faults "${file}: the ${area} area includes ${header}")
        endif()
      endif()
    endforeach()
  endforeach()
  list(APPEND below ${area})
endforeach()

# A folder under src/game/ that is not an area above would escape the check.
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src/game ${SOURCE_DIR}/src/game/*)
foreach(entry ${entries})
  if(NOT entry IN_LIST areas)
    list(APPEND faults "src/game/${entry}: not one of the game's areas (${areas})")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" message)
  message(FATAL_ERROR "Game areas broken:\n${message}")
endif()
