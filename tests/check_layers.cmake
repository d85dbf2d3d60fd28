# The layers of docs/architecture.md, checked on the includes: every "..." include of a file under
# src/ must name a file of its own folder or of a folder its layer may use. The link order of the
# layer libraries already refuses most calls upwards; this also catches a header used upwards.
#   cmake -DSOURCE_DIR=<src folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

# folder (most specific first) = what its files may include besides their own folder
set(seam "platform/frame.h platform/platform.h platform/pc_keys.h platform/utf8_decoder.h")
string(APPEND seam " platform/story.h")
string(APPEND seam " platform/story_cues.h")
set(rules
  "platform/memory = platform/shared/ ${seam}"
  "platform/shared = vga/ ${seam}"
  "platform = platform/shared/ pixels/ vga/ files/ ${seam}"
  "vga = ${seam}"
  "console = ${seam}"
  "ansi = console/ ${seam}"
  "video = console/ vga/ ${seam}"
  "show = ansi/ video/ console/ vga/ ${seam}"
  "harness = show/ ansi/ video/ console/ vga/ platform/memory/ ${seam}"
  "pixels = vga/ files/ ${seam}"
  "record = platform/shared/ harness/ show/ ansi/ video/ vga/ console/ platform/memory/ platform/terminal/ pixels/ files/ ${seam}"
  "files = files/ platform/utf8_decoder.h"
  "apps = *")
separate_arguments(seam)

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(problems 0)
foreach(source IN LISTS sources)
  # The seam's own headers include each other only.
  if(source IN_LIST seam)
    set(folder platform/seam)
    set(allowed ${seam})
  else()
    unset(folder)
    foreach(rule IN LISTS rules)
      separate_arguments(parts UNIX_COMMAND "${rule}")
      list(GET parts 0 rule_folder)
      list(REMOVE_AT parts 1)  # the "="
      if(source MATCHES "^${rule_folder}/")
        set(folder ${rule_folder})
        list(SUBLIST parts 1 -1 allowed)
        break()
      endif()
    endforeach()
    if(NOT DEFINED folder)
      message(SEND_ERROR "${source}: in no layer; give its folder a rule in check_layers.cmake")
      math(EXPR problems "${problems} + 1")
      continue()
    endif()
  endif()
  if(allowed STREQUAL "*")
    continue()
  endif()
  # A layer's files include each other freely; a back end's only within its own folder.
  if(folder STREQUAL "platform")
    get_filename_component(own ${source} DIRECTORY)
  else()
    set(own ${folder})
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    if(header MATCHES "^${own}/" OR header IN_LIST allowed)
      continue()
    endif()
    set(ok FALSE)
    foreach(prefix IN LISTS allowed)
      if(prefix MATCHES "/$" AND header MATCHES "^${prefix}")
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      message(SEND_ERROR "${source}: includes ${header}, which layer ${folder} may not use")
      math(EXPR problems "${problems} + 1")
    endif()
  endforeach()
endforeach()
if(problems GREATER 0)
  message(FATAL_ERROR "${problems} includes break the layers of docs/architecture.md")
endif()
list(LENGTH sources count)
message(STATUS "${count} files keep the layers")
