# The module's pictures: build the native artwork generator, run it into the
# build tree, and compile its resource script and the version resource into
# the module.
#
#   <build>/artgen/artgen        the generator, built with the host compiler
#   <build>/art/<id>.bmp         one 8-bit palette bitmap per catalogued id
#   <build>/art/bitmaps.rc       the resource script listing them
#   <build>/art/contact_sheet.png all pictures on one sheet, for review
#   <build>/art/gauge_sheet.png   every gauge the module has at scale 1, what
#                                 moves at three places of its travel, each
#                                 icon's images, drawn by the panel host from
#                                 the built module
#
# Editing the generator or the catalogue rebuilds the generator, redraws the
# pictures and relinks the module.
include(ExternalProject)

set(VELDAN_ART_DIR ${CMAKE_BINARY_DIR}/art)
set(VELDAN_ARTGEN_DIR ${CMAKE_BINARY_DIR}/artgen)
set(VELDAN_ARTGEN ${VELDAN_ARTGEN_DIR}/artgen)
set(VELDAN_CATALOGUE ${PROJECT_SOURCE_DIR}/resources/bitmap_catalogue.h)

ExternalProject_Add(artgen
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/artgen
  BINARY_DIR ${VELDAN_ARTGEN_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=
    -DCMAKE_CXX_COMPILER=g++
    -DCMAKE_BUILD_TYPE=Release
  # The sub-build checks its own sources every time; it is a no-op when
  # nothing changed, and then the generator's time stamp stays.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${VELDAN_ARTGEN}
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

# The ids come from the catalogue, so that the outputs are known at configure
# time; a changed catalogue reconfigures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELDAN_CATALOGUE})
file(STRINGS ${VELDAN_CATALOGUE} catalogue_rows
  REGEX "^ *\\{[0-9]+, [0-9]+, [0-9]+, [0-9]+, \"")
set(VELDAN_ART_BITMAPS "")
foreach(row IN LISTS catalogue_rows)
  string(REGEX MATCH "[0-9]+" id "${row}")
  list(APPEND VELDAN_ART_BITMAPS ${VELDAN_ART_DIR}/${id}.bmp)
endforeach()
# The rows read must be as many as the catalogue's table declares.
file(STRINGS ${VELDAN_CATALOGUE} catalogue_size REGEX "std::array<BitmapEntry, [0-9]+> kBitmaps")
string(REGEX MATCH "BitmapEntry, ([0-9]+)>" catalogue_size "${catalogue_size}")
set(catalogue_size ${CMAKE_MATCH_1})
list(LENGTH VELDAN_ART_BITMAPS bitmap_count)
if(NOT catalogue_size OR NOT bitmap_count EQUAL catalogue_size)
  message(FATAL_ERROR "read ${bitmap_count} bitmap rows from ${VELDAN_CATALOGUE}, whose table declares '${catalogue_size}'")
endif()

add_custom_command(
  OUTPUT ${VELDAN_ART_DIR}/bitmaps.rc ${VELDAN_ART_BITMAPS} ${VELDAN_ART_DIR}/contact_sheet.png
         ${VELDAN_ART_DIR}/main_panel.png
  COMMAND ${VELDAN_ARTGEN} ${VELDAN_ART_DIR}
  DEPENDS artgen ${VELDAN_ARTGEN} ${VELDAN_CATALOGUE}
  COMMENT "Drawing the module's bitmaps into ${VELDAN_ART_DIR}"
  VERBATIM)
add_custom_target(veldan_artwork
  DEPENDS ${VELDAN_ART_DIR}/bitmaps.rc ${VELDAN_ART_BITMAPS})

target_sources(veldan_gauge PRIVATE
  ${VELDAN_ART_DIR}/bitmaps.rc
  ${PROJECT_SOURCE_DIR}/resources/version.rc)
# The script names the bitmaps by file; windres finds them beside it but
# records no dependency on them, so list them here.
set_source_files_properties(${VELDAN_ART_DIR}/bitmaps.rc
  TARGET_DIRECTORY veldan_gauge
  PROPERTIES GENERATED TRUE OBJECT_DEPENDS "${VELDAN_ART_BITMAPS}")
add_dependencies(veldan_gauge veldan_artwork)

# The gauge sheet, beside the contact sheet: the panel host draws every gauge
# of the built module, so a new gauge joins it at the next build.
add_custom_command(
  OUTPUT ${VELDAN_ART_DIR}/gauge_sheet.png
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:panelhost> sheet $<TARGET_FILE:veldan_gauge>
          ${VELDAN_ART_DIR}/gauge_sheet.png
  DEPENDS panelhost veldan_gauge
  COMMENT "Drawing every gauge in its poses into ${VELDAN_ART_DIR}/gauge_sheet.png"
  VERBATIM)
add_custom_target(veldan_gauge_sheet ALL DEPENDS ${VELDAN_ART_DIR}/gauge_sheet.png)
