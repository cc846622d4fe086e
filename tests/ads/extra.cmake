# The ad tests make their pictures with zlib and render promotions offscreen through the desktop backend.
find_package(ZLIB REQUIRED)
pkg_check_modules(ADS_TEST_SDL REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(${target} PRIVATE ZLIB::ZLIB engine_sdl PkgConfig::ADS_TEST_SDL)
# One test starts the desktop host against the test's own server.
add_dependencies(${target} quillonde)
