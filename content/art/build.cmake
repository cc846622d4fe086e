# Sprite sheets and pictures, drawn by artgen from the recipes in this folder.
# The outputs are read from the recipes themselves: every "sheet NAME" line makes
# altas/NAME.png and altas/NAME.plist, every "picture PATH W H" line makes PATH.
file(GLOB art_found CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.art)
list(SORT art_found)
# Frames keep recipe order in their sheets: pieces before cell layers before the rest.
set(ART_RECIPES "")
foreach(name common pieces layers effects boosters screens interface pictures)
  list(APPEND ART_RECIPES ${CMAKE_CURRENT_LIST_DIR}/${name}.art)
endforeach()
list(APPEND ART_RECIPES ${art_found})
list(REMOVE_DUPLICATES ART_RECIPES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ART_RECIPES})

set(ART_OUTPUTS "")
set(ART_SHEETS "")
foreach(recipe ${ART_RECIPES})
  file(STRINGS ${recipe} art_lines REGEX "^[ \t]*(sheet|picture)[ \t]")
  foreach(art_line ${art_lines})
    string(STRIP "${art_line}" art_line)
    string(REGEX REPLACE "[ \t]+" ";" art_words "${art_line}")
    list(GET art_words 0 art_kind)
    list(GET art_words 1 art_name)
    if(art_kind STREQUAL "sheet")
      list(APPEND ART_SHEETS ${art_name})
    else()
      list(APPEND ART_OUTPUTS ${QUILL_RESOURCES}/${art_name})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES ART_SHEETS)
set(ART_PLISTS "")
foreach(sheet ${ART_SHEETS})
  list(APPEND ART_OUTPUTS ${QUILL_RESOURCES}/altas/${sheet}.png ${QUILL_RESOURCES}/altas/${sheet}.plist)
endforeach()
# The contact sheet shows the board's sheets first, then any others.
foreach(sheet flowers animation_1 animation_2 animation_3 ui UiSmall1 ${ART_SHEETS})
  list(FIND ART_SHEETS ${sheet} art_at)
  if(art_at GREATER -1)
    list(APPEND ART_PLISTS ${QUILL_RESOURCES}/altas/${sheet}.plist)
  endif()
endforeach()
list(REMOVE_DUPLICATES ART_PLISTS)

# Under the sanitizers the build must not depend on the leak checker working where it runs.
set(ART_ENV ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)
add_custom_command(
  OUTPUT ${ART_OUTPUTS}
  COMMAND ${ART_ENV} $<TARGET_FILE:artgen> --out ${QUILL_RESOURCES} ${ART_RECIPES}
  DEPENDS artgen ${ART_RECIPES}
  COMMENT "Drawing sprite sheets and pictures"
  VERBATIM)

# A contact sheet of every frame, for people to look at; not shipped.
set(ART_CONTACT ${CMAKE_BINARY_DIR}/art/contact.png)
add_custom_command(
  OUTPUT ${ART_CONTACT}
  COMMAND ${ART_ENV} $<TARGET_FILE:artgen> --contact ${ART_CONTACT} ${ART_PLISTS}
  DEPENDS artgen ${ART_OUTPUTS}
  COMMENT "Drawing the art contact sheet"
  VERBATIM)

list(APPEND QUILL_RESOURCE_OUTPUTS ${ART_OUTPUTS} ${ART_CONTACT})
