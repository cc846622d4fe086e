# Content checks read the generated files directly: XML (plists, TMX) and PNG.
pkg_check_modules(CONTENT_TX2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(CONTENT_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${target} PRIVATE PkgConfig::CONTENT_TX2 PkgConfig::CONTENT_PNG)
# Helpers append their own lines below (tool paths, more libraries).
