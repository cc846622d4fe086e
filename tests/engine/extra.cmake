# the picture files the engine tests read are written with the tools' JPEG encoder
target_link_libraries(${target} PRIVATE toolcommon)
