# Fails unless the character generator refuses each broken copy of a good description cleanly:
# exit status 1 (no signal, no abort), a message naming the file and the fault, and nothing
# written. Each case replaces one piece of text of the good file.
# Run as: cmake -DGENERATOR=<character_generator> -DOUT=<scratch dir> -DGOOD=<characters.json>
#   -DFIGURES=<zombies.json> -P CheckRefusals.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(READ ${GOOD} good)
file(READ ${FIGURES} figures)

# A name nested far deeper than any JSON the game reads.
string(REPEAT "[" 200000 open)
string(REPEAT "]" 200000 close)

# Each case: the file it breaks, the text it replaces, what it puts there, the message expected.
# Brackets are written (LB) and (RB) and the deep name (DEEP): a bracket in a CMake list would
# join its elements.
set(cases
  "good|\"infectionUp\": 50|\"infectionUp\": 1e20|\"infectionUp\" must be a whole number from 0 to 100"
  "good|\"infectionUp\": 50|\"infectionUp\": 50.5|\"infectionUp\" must be a whole number"
  "good|\"infectionUp\": 50|\"infectionUp\": -5|\"infectionUp\" must be a whole number"
  "good|\"infectionUp\": 50|\"infectionUp\": 18446744073709551615|\"infectionUp\" must be a whole number"
  "good|\"healthDown\": 20|\"healthDown\": \"20\"|\"healthDown\" must be a whole number"
  "good|\"temp\": 98.4|\"temp\": 1e300|\"temp\" must be a number from 80 to 115"
  "good|\"temp\": 98.4|\"temp\": null|\"temp\" must be a number"
  "good|\"temp\": 98.4|\"temp\": 1e999|not valid JSON"
  "good|\"height\": 1.66|\"height\": -1e300|\"height\" must be a number"
  "good|\"height\": 1.66|\"height\": 3|height must be between 1.4 and 2.1 metres"
  "good|\"name\": \"Anna\"|\"name\": (DEEP)|nested deeper than 256 levels"
  "good|\"name\": \"Anna\"|\"name\": 42|\"name\" must be text"
  "good|\"marks\": (LB)\"leftForearm\"(RB)|\"marks\": (LB)7(RB)|unknown mark place (not text)"
  "good|\"marks\": (LB)\"leftForearm\"(RB)|\"marks\": \"leftForearm\"|\"marks\" must be a list"
  "good|\"eyes\": \"eye_dark\"|\"eyes\": {}|\"eyes\" must be text"
  "good|\"palette\"|\"colours\"|no \"palette\""
  "figures|\"zombie\": true|\"zombie\": \"yes\"|\"zombie\" must be true or false"
  "figures|\"figures\": (LB)|\"figures\": {\"a\": (LB)|not valid JSON"
)

set(faults "")
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 base)
  list(GET parts 1 find)
  list(GET parts 2 replacement)
  list(GET parts 3 expected)
  foreach(piece find replacement expected)
    string(REPLACE "(LB)" "[" ${piece} "${${piece}}")
    string(REPLACE "(RB)" "]" ${piece} "${${piece}}")
  endforeach()
  string(REPLACE "(DEEP)" "${open}${close}" replacement "${replacement}")
  math(EXPR n "${n} + 1")
  set(text "${${base}}")
  string(FIND "${text}" "${find}" at)
  if(at EQUAL -1)
    list(APPEND faults "case ${n}: '${find}' is not in the ${base} file")
    continue()
  endif()
  string(REPLACE "${find}" "${replacement}" text "${text}")
  set(input ${OUT}/case${n}.json)
  file(WRITE ${input} "${text}")
  execute_process(COMMAND ${GENERATOR} ${OUT}/meshes ${OUT}/prefabs ${input}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${expected}" found)
  string(FIND "${err}" "${input}" named)
  if(NOT status STREQUAL "1")
    list(APPEND faults "case ${n} (${expected}): exit status '${status}', not 1: ${err}")
  elseif(found EQUAL -1 OR named EQUAL -1)
    list(APPEND faults "case ${n}: expected a message naming ${input} and '${expected}', got: ${err}")
  elseif(EXISTS ${OUT}/meshes OR EXISTS ${OUT}/prefabs)
    list(APPEND faults "case ${n}: wrote files although it refused the description")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" message)
  message(FATAL_ERROR "${message}")
endif()
message(STATUS "${n} bad descriptions refused")
