# The tile-map tests compress layer data themselves.
pkg_check_modules(UI_TEST_ZLIB REQUIRED IMPORTED_TARGET zlib)
target_link_libraries(${target} PRIVATE PkgConfig::UI_TEST_ZLIB)
