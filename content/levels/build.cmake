# Level sources -> the level table "e_g.json", the tutorial file "e_t.json" (both encoded)
# and one tile map "level%d.tmx" per level, all made by the level builder.
file(GLOB QUILL_LEVEL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/level*.txt)
set(QUILL_LEVEL_TUTORIAL ${PROJECT_SOURCE_DIR}/content/data/tutorial.json)
set(QUILL_LEVEL_OUTPUTS ${QUILL_RESOURCES}/data/e_g.json ${QUILL_RESOURCES}/data/e_t.json)
foreach(n RANGE 1 100)
  list(APPEND QUILL_LEVEL_OUTPUTS ${QUILL_RESOURCES}/map/level${n}.tmx)
endforeach()
add_custom_command(
  OUTPUT ${QUILL_LEVEL_OUTPUTS}
  COMMAND levelbuild --expect 100 --tutorial ${QUILL_LEVEL_TUTORIAL} --out ${QUILL_RESOURCES} ${QUILL_LEVEL_SOURCES}
  DEPENDS levelbuild ${QUILL_LEVEL_SOURCES} ${QUILL_LEVEL_TUTORIAL}
  COMMENT "Building the levels (table, tile maps, tutorial)"
  VERBATIM)
list(APPEND QUILL_RESOURCE_OUTPUTS ${QUILL_LEVEL_OUTPUTS})
