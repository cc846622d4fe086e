# The economy's configuration: readable JSON here -> the encoded data/e_c.json.
set(QUILL_ECONOMY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/e_c.json)
add_custom_command(
  OUTPUT ${QUILL_RESOURCES}/data/e_c.json
  COMMAND datacodec encode ${QUILL_ECONOMY_SOURCE} ${QUILL_RESOURCES}/data/e_c.json
  DEPENDS datacodec ${QUILL_ECONOMY_SOURCE}
  COMMENT "Encoding e_c.json"
  VERBATIM)
list(APPEND QUILL_RESOURCE_OUTPUTS ${QUILL_RESOURCES}/data/e_c.json)
