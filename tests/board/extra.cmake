# The desktop host's --level option is run from here, so the host must be built first.
if(TARGET quillonde)
  add_dependencies(${target} quillonde)
endif()
