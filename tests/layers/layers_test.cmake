# The layers hold by construction; this shows that their two guards refuse what they are for.
#   cmake -DPART=check|build -DSOURCE_DIR=<project> -DWORK=<scratch folder>
#         [-DCXX=<compiler> -DGENERATOR=<generator>] -P layers_test.cmake
# check: tests/check_layers.cmake on a copy of src/ with one fault each time, in every form an
#        include can take, must name the file and what it includes; the copy untouched passes.
# build: a library of the terminal back end's folder compiles with what the table allows, does
#        not compile with the console included, and a console library linked to a show library
#        stops the configuration.
cmake_minimum_required(VERSION 3.25)

function(expect_run what expect_success expected_output)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_success AND NOT code EQUAL 0)
    message(FATAL_ERROR "${what}: failed, and should not have:\n${out}")
  endif()
  if(NOT expect_success AND code EQUAL 0)
    message(FATAL_ERROR "${what}: passed, and should have failed:\n${out}")
  endif()
  # CMake wraps its messages' lines: compare with every run of white space as one space.
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
  string(FIND "${flat}" "${expected_output}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: no \"${expected_output}\" in what it said:\n${out}")
  endif()
  message(STATUS "${what}: as expected")
endfunction()

if(PART STREQUAL "check")
  set(copy ${WORK}/src)
  file(REMOVE_RECURSE ${WORK})
  file(COPY ${SOURCE_DIR}/src DESTINATION ${WORK})
  file(WRITE ${WORK}/tests/helper.h "")
  set(check ${CMAKE_COMMAND} -DSOURCE_DIR=${copy} -P ${SOURCE_DIR}/tests/check_layers.cmake)
  expect_run("the untouched copy" TRUE "files keep the layers" ${check})

  set(renderer platform/terminal/renderer.cpp)
  set(refused "${renderer}: includes console/console.h, which layer platform/terminal may not use")
  # file | line added | what the check must say
  set(cases
    "${renderer}|#include <console/console.h>|${refused}"
    "${renderer}|#include \"console/console.h\"|${refused}"
    "${renderer}|#include \"../../console/console.h\"|${refused}"
    "${renderer}|#  include   <console/console.h>  // spaced|${refused}"
    "platform/platform.h|#include \"platform/memory/memory_platform.h\"|platform/platform.h: includes platform/memory/memory_platform.h, which layer seam may not use"
    "show/script.cpp|#include \"platform/memory/memory_platform.h\"|show/script.cpp: includes platform/memory/memory_platform.h, which layer show may not use"
    "platform/window/sdl_events.cpp|#include \"platform/terminal/renderer.h\"|which layer platform/window may not use"
    "vga/colour.cpp|#include \"../../tests/helper.h\"|vga/colour.cpp: includes ${WORK}/tests/helper.h, outside the layers"
    "platform/stray.h|#pragma once|platform/stray.h: in no layer")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 file)
    list(GET fields 1 line)
    list(GET fields 2 expected)
    set(before "")
    if(EXISTS ${copy}/${file})
      file(READ ${copy}/${file} before)
    endif()
    file(WRITE ${copy}/${file} "${before}${line}\n")
    expect_run("${file} with ${line}" FALSE "${expected}" ${check})
    if(before STREQUAL "")
      file(REMOVE ${copy}/${file})
    else()
      file(WRITE ${copy}/${file} "${before}")
    endif()
  endforeach()

  # Outside libraries' headers, in either form, are none of the check's business.
  file(READ ${copy}/${renderer} before)
  file(WRITE ${copy}/${renderer} "#include <SDL.h>\n#include \"gif_lib.h\"\n${before}")
  expect_run("${renderer} with outside headers" TRUE "files keep the layers" ${check})
elseif(PART STREQUAL "build")
  function(probe name expect_success expected_output)
    set(build ${WORK}/${name})
    file(REMOVE_RECURSE ${build})
    expect_run("configuring the probe: ${name}" ${expect_success} "${expected_output}"
      ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/layers -B ${build} -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX} -DANSICOMIC_SOURCE_DIR=${SOURCE_DIR} ${ARGN})
  endfunction()
  function(build name expect_success expected_output)
    expect_run("building the probe: ${name}" ${expect_success} "${expected_output}"
      ${CMAKE_COMMAND} --build ${WORK}/${name})
  endfunction()

  set(sources ${SOURCE_DIR}/tests/layers)
  probe(allowed TRUE "Generating done" -DPROBE_SOURCE=${sources}/allowed.cpp)
  build(allowed TRUE "")
  probe(upward TRUE "Generating done" -DPROBE_SOURCE=${sources}/upward.cpp)
  build(upward FALSE "console/console.h")
  probe(link FALSE "probe_console (console/) links probe_show (show/)"
        -DPROBE_SOURCE=${sources}/allowed.cpp -DPROBE_LINK=ON)
else()
  message(FATAL_ERROR "PART is check or build")
endif()
