# The screens' tests also draw their screens offscreen through the desktop backend.
if(TARGET engine_sdl)
  target_link_libraries(${target} PRIVATE engine_sdl)
  target_compile_definitions(${target} PRIVATE QUILL_SCREENS_SDL=1)
endif()
