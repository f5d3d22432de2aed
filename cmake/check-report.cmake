# Writes a report and reads it in headless Chromium, for ctest: a
# screenshot is taken, every picture of the page loads, its tables list
# every check the report counted, its sections stand in reading order and
# no file is named by an absolute path.
#   cmake -DCMD=<;-list: panelhost report ... OUTDIR ...> -DOUTDIR=<dir> [-DWORKDIR=<dir>] [-DSOURCE_DIR=<dir>]
#         -P check-report.cmake
execute_process(COMMAND ${CMD} WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
string(REPLACE "\r" "" out "${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "panelhost report: exit status ${status}\n${out}${err}")
endif()
if(NOT out MATCHES "index.html: ([0-9]+) checks, ([0-9]+) gauges")
  message(FATAL_ERROR "panelhost report did not say what it wrote:\n${out}")
endif()
set(checks ${CMAKE_MATCH_1})

find_program(CHROMIUM NAMES chromium chromium-browser REQUIRED)
set(flags --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
          --disable-component-update --disable-sync)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  list(APPEND flags --no-sandbox)
endif()
set(page "file://${OUTDIR}/index.html")
file(REMOVE_RECURSE ${OUTDIR}/chromium-profile ${OUTDIR}/screenshot.png)
execute_process(COMMAND ${CHROMIUM} ${flags} --user-data-dir=${OUTDIR}/chromium-profile --window-size=1280,2000
                        --screenshot=${OUTDIR}/screenshot.png ${page}
  TIMEOUT 90 RESULT_VARIABLE shot OUTPUT_QUIET ERROR_QUIET)
file(SIZE ${OUTDIR}/screenshot.png shot_size)
if(NOT shot EQUAL 0 OR shot_size LESS 10000)
  message(FATAL_ERROR "chromium took no screenshot of ${page} (status ${shot})")
endif()
file(REMOVE_RECURSE ${OUTDIR}/chromium-profile)
execute_process(COMMAND ${CHROMIUM} ${flags} --user-data-dir=${OUTDIR}/chromium-profile --virtual-time-budget=10000
                        --dump-dom ${page}
  TIMEOUT 90 RESULT_VARIABLE dumped OUTPUT_VARIABLE dom ERROR_QUIET)
file(REMOVE_RECURSE ${OUTDIR}/chromium-profile)
if(NOT dom MATCHES "data-images-loaded=\"([0-9]+)/([0-9]+)\"")
  message(FATAL_ERROR "the page did not say how many of its pictures loaded (status ${dumped})")
endif()
if(NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2 OR CMAKE_MATCH_2 EQUAL 0)
  message(FATAL_ERROR "${CMAKE_MATCH_1} of the page's ${CMAKE_MATCH_2} pictures loaded")
endif()
set(images ${CMAKE_MATCH_2})
string(REGEX MATCHALL "<tr class=\"check\">" rows "${dom}")
list(LENGTH rows listed)
if(NOT listed EQUAL checks)
  message(FATAL_ERROR "the page lists ${listed} checks; the report counted ${checks}")
endif()
# It reads top-down, and names no file by a path outside its folder.
set(at -1)
foreach(part summary panel gauges flight validation fuzz)
  string(FIND "${dom}" "id=\"${part}\"" found)
  if(found LESS_EQUAL at)
    message(FATAL_ERROR "the page's section ${part} is missing or out of order")
  endif()
  set(at ${found})
endforeach()
string(FIND "${dom}" "${OUTDIR}" absolute)
if(absolute EQUAL -1 AND SOURCE_DIR)
  string(FIND "${dom}" "${SOURCE_DIR}" absolute)
endif()
string(FIND "${dom}" "Z:\\" drive)
if(NOT absolute EQUAL -1 OR NOT drive EQUAL -1)
  message(FATAL_ERROR "the page names a file by an absolute path")
endif()
message("${page}: every one of its ${images} pictures loaded, ${listed} checks listed, screenshot ${OUTDIR}/screenshot.png")
