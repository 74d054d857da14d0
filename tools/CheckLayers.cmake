cmake_minimum_required(VERSION 3.25)
# Fails when a source under src/ includes a header its place in the tree may not see.
#
# The runtime layers (src/platform/<layer>/), and what each may include besides itself:
#   core       nothing
#   data, physics, render, input, audio, animation, prefs    core
#   ui         core, render, input (the scroll wheel)
# and the runtime that installs them (src/platform/PlatformRuntime.*) any layer. None of them
# sees the game, the harness or the app.
# The game (src/game/) stands on the runtime without its backends: never app/, scenario/ or
# a */backend/ header. (Which of its areas may include which is tools/CheckGameAreas.cmake's.)
# The scenario harness (src/scenario/) stands on the runtime alone, the same way: never game/,
# app/ or a */backend/ header.
# The app (src/app/) may include anything. Elsewhere a header in quotes is one of ours, named
# from src/ ("platform/core/Debug.h").
# An engine library's headers (SDL, Bullet, GL and epoxy, SQLite, Vorbis and ogg, stb, ImGui)
# are included only under a layer's backend/ and in src/app/.
# A source anywhere else under src/ is reported too, so that nothing escapes the rule.
#
# Run as: cmake -DSOURCE_DIR=<repo> -P tools/CheckLayers.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ReadIncludes.cmake)

set(layers core data physics render input ui audio animation prefs)
set(allowed_core "")
foreach(layer data physics render input audio animation prefs)
  set(allowed_${layer} core)
endforeach()
set(allowed_ui core render input)

set(engine_libraries SDL Bullet GL stb SQLite Vorbis ImGui)
set(engine_SDL "^SDL")
set(engine_Bullet "^(bt[A-Z]|Bullet[A-Za-z]*/|LinearMath/)")
set(engine_GL "^(GL|GLES[0-9]*|EGL|KHR|epoxy)/")
set(engine_stb "^(stb/)?stb_")
set(engine_SQLite "^sqlite3")
set(engine_Vorbis "^(vorbis|ogg)/")
set(engine_ImGui "^(backends/)?imgui")

set(faults "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
list(SORT files)
foreach(file ${files})
  # Where the file sits: a layer, the runtime, the game, the harness or the app.
  set(place "")
  set(layer "")
  if(file MATCHES "^src/platform/([a-z]+)/" AND CMAKE_MATCH_1 IN_LIST layers)
    set(place layer)
    set(layer ${CMAKE_MATCH_1})
  elseif(file MATCHES "^src/platform/PlatformRuntime\\.(h|cpp)$")
    set(place runtime)
  elseif(file MATCHES "^src/game/")
    set(place game)
  elseif(file MATCHES "^src/scenario/")
    set(place harness)
  elseif(file MATCHES "^src/app/")
    set(place app)
  else()
    list(APPEND faults "${file}: in none of the runtime's layers, the game, the harness or the app")
    continue()
  endif()
  set(backend OFF)
  if(file MATCHES "^src/platform/[a-z]+/backend/" OR place STREQUAL app)
    set(backend ON)
  endif()

  read_includes(${SOURCE_DIR}/${file} headers)
  foreach(header ${headers})
    set(quoted ON)
    if(header MATCHES "^<(.*)")
      set(quoted OFF)
      set(header "${CMAKE_MATCH_1}")
    endif()
    if(NOT backend)
      foreach(library ${engine_libraries})
        if(header MATCHES "${engine_${library}}")
          list(APPEND faults "${file}: includes ${header}, of ${library}, outside a backend/")
        endif()
      endforeach()
    endif()
    if(place STREQUAL app)
      continue()
    endif()
    # Headers of ours are named from src/; a quoted one named otherwise escapes the rule.
    if(NOT header MATCHES "^(platform|game|scenario|app)/")
      if(quoted)
        list(APPEND faults "${file}: includes \"${header}\", not a path under src/")
      endif()
      continue()
    endif()
    if(place STREQUAL layer)
      if(header MATCHES "^platform/([a-z]+)/")
        set(target ${CMAKE_MATCH_1})
        if(NOT target STREQUAL layer AND NOT target IN_LIST allowed_${layer})
          list(APPEND faults "${file}: the ${layer} layer includes ${header}")
        endif()
      else()
        list(APPEND faults "${file}: the ${layer} layer includes ${header}")
      endif()
    elseif(place STREQUAL runtime)
      if(NOT header MATCHES "^platform/")
        list(APPEND faults "${file}: the runtime includes ${header}")
      endif()
    elseif(place STREQUAL game)
      if(header MATCHES "^(app|scenario)/" OR header MATCHES "/backend/")
        list(APPEND faults "${file}: the game includes ${header}")
      endif()
    elseif(place STREQUAL harness)
      if(header MATCHES "^(game|app)/" OR header MATCHES "/backend/")
        list(APPEND faults "${file}: the harness includes ${header}")
      endif()
    endif()
  endforeach()
endforeach()

# One fault a line, as it is, for a reader and for tools/CheckLayersTest.cmake.
if(faults)
  foreach(fault ${faults})
    message("layering: ${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "Layering broken: ${count} includes above")
endif()
