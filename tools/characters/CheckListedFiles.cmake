# Fails unless the character generator writes exactly the files its --list names (the build
# knows the generated files only from that list).
# Run as: cmake -DGENERATOR=<character_generator> -DOUT=<scratch dir> -DDESCRIPTIONS=<a;b> -P ...
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${GENERATOR} --list ${OUT}/meshes ${OUT}/prefabs ${DESCRIPTIONS}
  RESULT_VARIABLE failed OUTPUT_VARIABLE listed)
if(failed)
  message(FATAL_ERROR "--list failed")
endif()
execute_process(COMMAND ${GENERATOR} ${OUT}/meshes ${OUT}/prefabs ${DESCRIPTIONS}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the generator failed")
endif()
string(STRIP "${listed}" listed)
string(REPLACE "\n" ";" listed "${listed}")
list(SORT listed)
file(GLOB_RECURSE written LIST_DIRECTORIES false ${OUT}/*)
list(SORT written)
if(NOT listed STREQUAL written)
  message(FATAL_ERROR "listed:\n${listed}\nwritten:\n${written}")
endif()
list(LENGTH written count)
message(STATUS "${count} files, as listed")
