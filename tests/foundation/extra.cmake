# The foundation's tests start the desktop host headless, so it must be built first,
# and they drive the desktop host's answers directly.
if(TARGET quillonde)
  add_dependencies(${target} quillonde)
endif()
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/desktop/DesktopHost.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/desktop)
