// Turns parsed recipes into pictures: every frame of the sheets and every single picture.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "recipe.h"

namespace artgen {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct DrawnFrame {
    std::string name;
    std::string sheet;
    int width = 0;
    int height = 0;
    bool extrude = false;  // copy edge pixels into the padding (for stretched frames)
    Surface pixels;
};

struct DrawnPicture {
    std::string path;  // relative to the resource root, e.g. "bg/bg_m1.jpg"
    int width = 0;
    int height = 0;
    int quality = 90;
    Surface pixels;
};

struct Artwork {
    std::vector<DrawnFrame> frames;      // in recipe order
    std::vector<DrawnPicture> pictures;  // in recipe order
};

// Draws everything the recipes describe. Throws RecipeError on any bad line.
Artwork drawRecipes(const std::vector<std::vector<Line>>& files);

// Expands a frame-name pattern with one %d, %0Nd or %.Nd.
std::string formatFrameName(const std::string& pattern, int number, const std::string& file, int line);

}  // namespace artgen
