# read_includes(<file> <out>): sets <out> to the headers <file> includes, as written between
# the quotes or the angle brackets, the ones in angle brackets marked with a leading "<". A
# directive is read with any spaces before and after the "#" and between "include" and the
# path ("#  include", "# include   <x.h>"); one that names a macro rather than a path is not.
function(read_includes file out)
  set(space "[ \t]*")
  set(directive "^${space}#${space}include${space}(<|\")([^>\"]+)[>\"]")
  file(STRINGS ${file} lines REGEX "^${space}#${space}include")
  set(headers "")
  foreach(line ${lines})
    if(line MATCHES "${directive}")
      if(CMAKE_MATCH_1 STREQUAL "<")
        list(APPEND headers "<${CMAKE_MATCH_2}")
      else()
        list(APPEND headers "${CMAKE_MATCH_2}")
      endif()
    endif()
  endforeach()
  set(${out} "${headers}" PARENT_SCOPE)
endfunction()
