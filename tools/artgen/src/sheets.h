// Packing frames into sprite sheets and writing sheets, pictures and contact sheets.
#pragma once

#include <string>
#include <vector>

#include "painter.h"

namespace artgen {

constexpr int kPadding = 2;      // empty (or extruded) pixels around every frame
constexpr int kMaxSheet = 2048;  // largest sheet side

struct Placement {
    int x = 0, y = 0;  // top-left pixel of the frame in the sheet
};

struct PackResult {
    int width = 0, height = 0;
    std::vector<Placement> places;  // same order as the sizes given
};

// Shelf packing without rotation; throws std::runtime_error when nothing fits.
PackResult packFrames(const std::vector<std::pair<int, int>>& sizes, const std::string& sheetName);

// Writes <dir>/altas/<sheet>.png and .plist for every sheet, and every single picture.
// Returns the files written.
std::vector<std::string> writeArtwork(const Artwork& art, const std::string& resourceDir);

// Renders every frame of the given property lists, named, into one PNG.
void writeContactSheet(const std::string& outPng, const std::vector<std::string>& plists);

}  // namespace artgen
