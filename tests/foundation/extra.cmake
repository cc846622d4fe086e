# The foundation's tests start the desktop host headless, so it must be built first,
# and they drive the desktop host's answers directly.
add_dependencies(${target} quillonde)
target_link_libraries(${target} PRIVATE desktophost)
