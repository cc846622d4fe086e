# The desktop backend's tests drive SDL themselves (synthesised events, the dummy drivers).
pkg_check_modules(ENGINE_SDL_TEST REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer)
target_link_libraries(${target} PRIVATE engine_sdl PkgConfig::ENGINE_SDL_TEST)
