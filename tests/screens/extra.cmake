# The screens' tests also draw their screens offscreen through the desktop backend.
target_link_libraries(${target} PRIVATE engine_sdl)
# The desktop host's store answers are driven directly, and its screen option is run.
target_link_libraries(${target} PRIVATE desktophost)
add_dependencies(${target} quillonde)
# Pieces are put and swaps looked at through the board test kit.
target_link_libraries(${target} PRIVATE boardtestkit)
