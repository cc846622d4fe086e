# The content tools' shared code, tested on its own.
target_link_libraries(${target} PRIVATE toolcommon)
