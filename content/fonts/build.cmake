# Bitmap fonts: every line of fonts.txt becomes <name>.fnt and <name>.png in Resources/font/.
find_path(QUILL_DEJAVU_DIR DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED)
set(QUILL_FONT_LIST ${CMAKE_CURRENT_LIST_DIR}/fonts.txt)
# Output names come from the list, so editing it must re-run the configure step.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUILL_FONT_LIST})
file(READ ${QUILL_FONT_LIST} QUILL_FONT_LIST_TEXT)
string(REGEX MATCHALL "(^|\n)[ \t]*[A-Za-z0-9_-]+[ \t]" QUILL_FONT_NAMES "${QUILL_FONT_LIST_TEXT}")
set(QUILL_FONT_OUTPUTS "")
foreach(QUILL_FONT_NAME ${QUILL_FONT_NAMES})
  string(STRIP "${QUILL_FONT_NAME}" QUILL_FONT_NAME)
  list(APPEND QUILL_FONT_OUTPUTS ${QUILL_RESOURCES}/font/${QUILL_FONT_NAME}.fnt
                                 ${QUILL_RESOURCES}/font/${QUILL_FONT_NAME}.png)
endforeach()
# Font files kept beside the list (if any) are inputs too.
file(GLOB QUILL_FONT_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.ttf ${CMAKE_CURRENT_LIST_DIR}/*.otf)
add_custom_command(
  OUTPUT ${QUILL_FONT_OUTPUTS}
  COMMAND fontgen --font-dir ${QUILL_DEJAVU_DIR} --out ${QUILL_RESOURCES}/font ${QUILL_FONT_LIST}
  DEPENDS fontgen ${QUILL_FONT_LIST} ${QUILL_FONT_FILES}
  COMMENT "Bitmap fonts from content/fonts/fonts.txt"
  VERBATIM)
list(APPEND QUILL_RESOURCE_OUTPUTS ${QUILL_FONT_OUTPUTS})
