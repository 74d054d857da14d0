cmake_minimum_required(VERSION 3.25)
# Runs tools/CheckLayers.cmake over tests/data/layer_check/, a small tree that breaks the rule
# three times (a game source including the app, a harness source including the game, a ui
# source including stb outside its backend, each with spaces in its directive) and keeps it
# everywhere else (a backend and the app including engine libraries): the check must fail
# and report those three and nothing more. Then runs it over the repository, which must pass.
# Run as: cmake -DSOURCE_DIR=<repo> -P tools/CheckLayersTest.cmake
set(check ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR}/tests/data/layer_check
  -P ${check} RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with three forbidden includes:\n${output}")
endif()
string(REGEX MATCHALL "layering: [^\n]*" reported "${output}")
set(expected
  "layering: src/game/level/ShiftTimer.cpp: the game includes app/GameSession.h"
  "layering: src/platform/ui/GlyphCache.cpp: includes stb_truetype.h, of stb, outside a backend/"
  "layering: src/scenario/ScriptProbe.cpp: the harness includes game/combat/GunScript.h")
if(NOT reported STREQUAL expected)
  list(JOIN expected "\n" want)
  message(FATAL_ERROR "the check reported\n${output}\ninstead of\n${want}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -P ${check}
  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check fails on the repository:\n${output}")
endif()
