# Particle effects: each <name>.plist here (the common particle-designer keys) becomes
# data/<name>.plist. The engine's reader is tested on the shipped files (tests/engine).
file(GLOB PARTICLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.plist)
foreach(particle_source ${PARTICLE_SOURCES})
  get_filename_component(particle_name ${particle_source} NAME)
  set(particle_out ${QUILL_RESOURCES}/data/${particle_name})
  add_custom_command(
    OUTPUT ${particle_out}
    COMMAND ${CMAKE_COMMAND} -E copy ${particle_source} ${particle_out}
    DEPENDS ${particle_source}
    COMMENT "Particle effect ${particle_name}"
    VERBATIM)
  list(APPEND QUILL_RESOURCE_OUTPUTS ${particle_out})
endforeach()
