# Screen tests render their screens offscreen to pictures through the desktop backend.
if(TARGET engine_sdl)
  target_link_libraries(${target} PRIVATE engine_sdl)
  target_compile_definitions(${target} PRIVATE QUILL_SCREENS_OFFSCREEN=1)
endif()
# The desktop host's store answers are driven directly, and its screen option is run.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/desktop/DesktopHost.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/desktop)
if(TARGET quillonde)
  add_dependencies(${target} quillonde)
endif()
