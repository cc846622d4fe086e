# Screen tests render their screens offscreen to pictures through the desktop backend.
if(TARGET engine_sdl)
  target_link_libraries(${target} PRIVATE engine_sdl)
  target_compile_definitions(${target} PRIVATE QUILL_SCREENS_OFFSCREEN=1)
endif()
