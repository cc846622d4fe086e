target_link_libraries(${target} PRIVATE boardtestkit)
# The desktop host's --level option is run from here, so the host must be built first.
add_dependencies(${target} quillonde)
