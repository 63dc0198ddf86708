# Fails on an include that runs up the layers:
#   platform/runtime, sys, dao, win, forms, controls, inet: each may include
#   only the platform folders listed before it and never the program;
#   kit may include only the platform;
#   core, editors and exchange may include the platform, kit and each other,
#   but core does not include exchange (exchange fills core's slots instead);
#   the program (kit, core, editors, exchange) includes no SQLite or curl header.
#
#   cmake -DROOT=<source folder> [-DEXPECTED=<file>] -P tests/layers/check_layers.cmake
#
# With EXPECTED, the violations found must be exactly the lines of that file
# (the check's own test runs it over a small tree of known faults).

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(platform runtime sys dao win forms controls inet)
set(program kit core editors exchange)

# The rank of a platform folder, or -1.
function(platform_rank folder out)
  list(FIND platform "${folder}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

set(found)
foreach(top platform ${program})
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp")
  foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+(/[^/]+)?" here "${file}")
    if(here MATCHES "^platform/")
      string(REGEX REPLACE "^platform/" "" here_platform "${here}")
      platform_rank("${here_platform}" here_rank)
    else()
      string(REGEX MATCH "^[^/]+" here "${file}")
      set(here_rank -1)
    endif()
    file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" inc "${line}")
      set(why)
      if(inc MATCHES "^platform/([^/]+)/")
        platform_rank("${CMAKE_MATCH_1}" rank)
        if(here_rank GREATER_EQUAL 0 AND rank GREATER here_rank)
          set(why "platform/${here_platform} comes before platform/${CMAKE_MATCH_1}")
        endif()
      elseif(inc MATCHES "^(kit|core|editors|exchange|app)/")
        set(target "${CMAKE_MATCH_1}")
        if(here_rank GREATER_EQUAL 0)
          set(why "the platform does not use the program")
        elseif(here STREQUAL "kit" AND NOT target STREQUAL "kit")
          set(why "kit uses the platform only")
        elseif(target STREQUAL "app")
          set(why "nothing uses the entry routine")
        elseif(here STREQUAL "core" AND target STREQUAL "exchange")
          set(why "core reaches exchange through core/exchange_entry.h")
        endif()
      elseif(inc MATCHES "^(sqlite3|sqlite3ext)\\.h$" OR inc MATCHES "^curl/")
        if(here_rank LESS 0)
          set(why "the program is written against the platform")
        endif()
      endif()
      if(why)
        list(APPEND found "${file}: ${inc}: ${why}")
      endif()
    endforeach()
  endforeach()
endforeach()
list(SORT found)

if(DEFINED EXPECTED)
  file(STRINGS "${EXPECTED}" expected)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " f "${found}")
    string(REPLACE ";" "\n  " e "${expected}")
    message(FATAL_ERROR "found:\n  ${f}\nexpected:\n  ${e}")
  endif()
  list(LENGTH found n)
  message(STATUS "the ${n} known faults found")
  return()
endif()

if(found)
  string(REPLACE ";" "\n" text "${found}")
  message(FATAL_ERROR "includes that run up the layers:\n${text}")
endif()
message(STATUS "every include keeps to the layers")
