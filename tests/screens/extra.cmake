# Screens are rendered to pictures offscreen in their tests (the SDL backend, no display).
if(TARGET engine_sdl)
  target_link_libraries(${target} PRIVATE engine_sdl)
endif()
