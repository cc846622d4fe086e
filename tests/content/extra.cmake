# Content checks read the generated files directly: XML (plists, TMX) and PNG.
pkg_check_modules(CONTENT_TX2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(CONTENT_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${target} PRIVATE needslist PkgConfig::CONTENT_TX2 PkgConfig::CONTENT_PNG)
# Helpers append their own lines below (tool paths, more libraries).
# Fonts and sounds: the checks also run fontgen and soundgen on small inputs of their own.
add_dependencies(${target} fontgen soundgen)
target_compile_definitions(${target} PRIVATE QUILL_FONTGEN_EXE="$<TARGET_FILE:fontgen>"
                                             QUILL_FONT_DIR="${QUILL_DEJAVU_DIR}"
                                             QUILL_SOUNDGEN_EXE="$<TARGET_FILE:soundgen>"
                                             QUILL_LAME_EXE="${QUILL_LAME}")
# Level tests run the level builder and the data encoder on small sources of their own.
target_compile_definitions(${target} PRIVATE LEVELBUILD_PATH="$<TARGET_FILE:levelbuild>"
                                             DATACODEC_PATH="$<TARGET_FILE:datacodec>")
add_dependencies(${target} levelbuild datacodec)
# Art: the checks also run artgen on small recipes of their own.
add_dependencies(${target} artgen)
target_compile_definitions(${target} PRIVATE QUILL_ARTGEN_EXE="$<TARGET_FILE:artgen>")
