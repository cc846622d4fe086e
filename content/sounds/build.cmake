# Sounds: every <name>.snd recipe becomes Resources/mp3/<name>.mp3 (synthesised, then encoded by lame).
find_program(QUILL_LAME lame REQUIRED)
file(GLOB QUILL_SOUND_RECIPES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.snd)
foreach(QUILL_SOUND_RECIPE ${QUILL_SOUND_RECIPES})
  get_filename_component(QUILL_SOUND_NAME ${QUILL_SOUND_RECIPE} NAME_WE)
  set(QUILL_SOUND_OUT ${QUILL_RESOURCES}/mp3/${QUILL_SOUND_NAME}.mp3)
  add_custom_command(
    OUTPUT ${QUILL_SOUND_OUT}
    COMMAND soundgen --lame ${QUILL_LAME} --mp3 ${QUILL_SOUND_OUT} ${QUILL_SOUND_RECIPE}
    DEPENDS soundgen ${QUILL_SOUND_RECIPE}
    COMMENT "Sound ${QUILL_SOUND_NAME}.mp3"
    VERBATIM)
  list(APPEND QUILL_RESOURCE_OUTPUTS ${QUILL_SOUND_OUT})
endforeach()
