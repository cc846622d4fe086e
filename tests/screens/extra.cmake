# Screens are also drawn offscreen into pictures (the SDL backend's software renderer).
if(TARGET engine_sdl)
  target_link_libraries(${target} PRIVATE engine_sdl)
endif()
