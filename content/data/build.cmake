# Readable JSON sources "e_*.json" here -> the encoded data files of the same name in data/.
# The level table and the tutorial file are the level builder's (content/levels/build.cmake,
# which reads tutorial.json from here), so sources under their names are left out.
file(GLOB QUILL_DATA_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/e_*.json)
list(REMOVE_ITEM QUILL_DATA_SOURCES ${CMAKE_CURRENT_LIST_DIR}/e_g.json ${CMAKE_CURRENT_LIST_DIR}/e_t.json)
foreach(src ${QUILL_DATA_SOURCES})
  get_filename_component(name ${src} NAME)
  add_custom_command(
    OUTPUT ${QUILL_RESOURCES}/data/${name}
    COMMAND datacodec encode ${src} ${QUILL_RESOURCES}/data/${name}
    DEPENDS datacodec ${src}
    COMMENT "Encoding ${name}"
    VERBATIM)
  list(APPEND QUILL_RESOURCE_OUTPUTS ${QUILL_RESOURCES}/data/${name})
endforeach()
