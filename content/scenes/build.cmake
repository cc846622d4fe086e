# Scene files of the heads-up display and the end-of-round panels: each <name>.json
# here becomes scenes/<name>.csb, checked by scenecheck against the build's sheets, fonts and
# single pictures (bg/, ui_small2/; every picture comes from the one art command, as the sheets do).
file(GLOB SCENE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.json)
set(SCENE_INPUTS ${QUILL_RESOURCES}/altas/flowers.plist ${QUILL_RESOURCES}/altas/ui.plist
                 ${QUILL_RESOURCES}/altas/UiSmall1.plist ${QUILL_RESOURCES}/font/font3.fnt
                 ${QUILL_RESOURCES}/font/num2.fnt
                 # the shops and the settings dialog load their own sheet
                 ${QUILL_RESOURCES}/altas/shops.plist ${QUILL_RESOURCES}/font/zimu.fnt
                 # pictures the loading and home screens name as files
                 ${QUILL_RESOURCES}/bg/home_page.jpg ${QUILL_RESOURCES}/ui_small2/sheep.png)
foreach(scene_source ${SCENE_SOURCES})
  get_filename_component(scene_name ${scene_source} NAME_WE)
  set(scene_out ${QUILL_RESOURCES}/scenes/${scene_name}.csb)
  # written first, then loaded the way the game loads it: a bad file fails the build (and is deleted)
  add_custom_command(
    OUTPUT ${scene_out}
    COMMAND ${CMAKE_COMMAND} -E copy ${scene_source} ${scene_out}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:scenecheck>
            --root ${QUILL_RESOURCES} --search scenes --search altas --search font --search bg --search ui_small2
            --sheet flowers.plist --sheet ui.plist --sheet UiSmall1.plist --sheet shops.plist
            ${scene_name}.csb
    DEPENDS ${scene_source} ${SCENE_INPUTS} scenecheck
    COMMENT "Scene file ${scene_name}.csb"
    VERBATIM)
  list(APPEND QUILL_RESOURCE_OUTPUTS ${scene_out})
endforeach()
