// artgen: draws the game's sprite frames and pictures from recipe files.
//   artgen --out <resource dir> <recipe.art>...
//   artgen --contact <out.png> <sheet.plist>...
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "painter.h"
#include "recipe.h"
#include "sheets.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: artgen --out <resource dir> <recipe.art>...\n"
                 "       artgen --contact <out.png> <sheet.plist>...\n");
    return 2;
}

int run(int argc, char** argv) {
    if (argc < 4) return usage();
    std::string mode = argv[1], target = argv[2];
    std::vector<std::string> inputs(argv + 3, argv + argc);
    if (mode == "--out") {
        std::vector<std::vector<artgen::Line>> files;
        for (const std::string& path : inputs) files.push_back(artgen::readRecipeFile(path));
        // Everything is drawn before anything is written: a bad recipe leaves the old files alone.
        artgen::Artwork art = artgen::drawRecipes(files);
        std::vector<std::string> written = artgen::writeArtwork(art, target);
        std::printf("artgen: %zu frames, %zu pictures, %zu files\n", art.frames.size(), art.pictures.size(),
                    written.size());
        return 0;
    }
    if (mode == "--contact") {
        artgen::writeContactSheet(target, inputs);
        return 0;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    int rc = 1;
    try {
        rc = run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        rc = 1;
    }
    // Drop cairo's and fontconfig's caches so leak checkers see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return rc;
}
