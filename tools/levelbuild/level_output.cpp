/*
 * Turns parsed levels into the text the game loads: one JSON table for a list of levels and one
 * TMX tile map per level. Nothing is validated here, so callers pass levels that have already been
 * parsed and checked. The map adds a one-tile ring around the board and flips rows, because level
 * rows count from the bottom and TMX rows from the top.
 */
#include "level_output.h"

#include "codes.h"
#include "level_check.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace levelbuild {

namespace {

// Whole values below 1e9 print without decimals or exponent, so 12.0 gives "12". The rest keep six
// significant digits: 1234.567 gives "1234.57".
std::string number(double v) {
    char buf[64];
    if (std::floor(v) == v && std::fabs(v) < 1e9) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool isHole(const std::vector<int>& codes) {
    for (int c : codes)
        if (codeKind(c) == CodeKind::Hole) return true;
    return false;
}

// Tile ids of the board tileset.
enum Tile { kLight = 1, kDark = 2, kBorder = 3, kEmpty = 4 };

}  // namespace

std::string pointText(double x, double y) { return "{" + number(x) + "," + number(y) + "}"; }

std::string levelTableJson(const std::vector<LevelSource>& levels) {
    std::string out = "{";
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelSource& lv = levels[i];
        if (i) out += ",";
        // Level numbers start at 1 but table rows at 0, so level 1 becomes "level0".
        out += "\"level" + std::to_string(lv.number - 1) + "\":{";
        out += "\"type\":\"" + std::string(lv.battle() ? "1" : "0") + "\",";
        out += "\"move\":\"" + std::to_string(lv.moves) + "\",";
        out += "\"pos\":\"" + pointText(lv.posX, lv.posY) + "\",";
        out += "\"show\":\"" + listText(lv.spawn) + "\",";
        out += "\"targets\":\"" + listText(lv.targets) + "\"}";
    }
    out += "}";
    return out;
}

std::string tileMap(const LevelSource& lv) {
    const int w = lv.cols + 2, h = lv.rows + 2;
    const int pixelH = h * kTile;

    // playable[r][c] over the whole map, border included; map row 0 is the bottom.
    auto playable = [&](int mr, int mc) {
        const int row = mr - 1, col = mc - 1;
        // Callers probe up to one cell beyond the map, so this bounds test has to come before the
        // cells are indexed.
        if (row < 0 || col < 0 || row >= lv.rows || col >= lv.cols) return false;
        return !isHole(lv.cells[row][col]);
    };

    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s << "<map version=\"1.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" << w << "\" height=\""
      << h << "\" tilewidth=\"" << kTile << "\" tileheight=\"" << kTile
      << "\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"";
    // Objects are collected apart from the map text because the header needs nextobjectid, which
    // is known only once the last object has its id.
    std::ostringstream objects;
    int id = 1;
    auto emit = [&](int row, int col, int code) {
        const int x = (col + 1) * kTile + kTile / 2;
        // Gives the cell centre with y growing downwards. With 3 board rows the map is 390 pixels
        // high, and row 0 lands at 390 - (78 + 39) = 273.
        const int y = pixelH - ((row + 1) * kTile + kTile / 2);
        objects << "  <object id=\"" << id++ << "\" name=\"" << code << "\" x=\"" << x << "\" y=\"" << y
                << "\">\n   <point/>\n  </object>\n";
    };
    for (int row = 0; row < lv.rows; ++row)
        for (int col = 0; col < lv.cols; ++col)
            for (int code : lv.cells[row][col]) emit(row, col, code);
    // Booster steps first, then board steps: the order in which the game looks for them.
    for (int pass = 0; pass < 2; ++pass)
        for (int n = 1; n <= 5; ++n)
            for (const HelpStep& step : lv.help)
                if (step.booster == (pass == 0) && step.number == n)
                    for (const HelpMark& m : step.marks) emit(m.row, m.col, m.code);
    s << id << "\">\n";
    s << " <tileset firstgid=\"1\" name=\"board_tiles\" tilewidth=\"" << kTile << "\" tileheight=\"" << kTile
      << "\" tilecount=\"4\" columns=\"4\">\n";
    s << "  <image source=\"board_tiles.png\" width=\"" << 4 * kTile << "\" height=\"" << kTile << "\"/>\n";
    s << " </tileset>\n";
    s << " <layer id=\"1\" name=\"board\" width=\"" << w << "\" height=\"" << h << "\">\n";
    s << "  <data encoding=\"csv\">\n";
    for (int tr = 0; tr < h; ++tr) {  // TMX rows run from the top
        const int mr = h - 1 - tr;
        for (int mc = 0; mc < w; ++mc) {
            int tile;
            if (playable(mr, mc)) {
                tile = ((mr - 1) + (mc - 1)) % 2 == 0 ? kLight : kDark;
            } else {
                // A border tile goes only on ring cells next to a playable cell, diagonals
                // included. Holes inside the board skip the neighbour scan and stay empty.
                const bool inside = mr >= 1 && mc >= 1 && mr <= lv.rows && mc <= lv.cols;
                bool touches = false;
                for (int dr = -1; dr <= 1 && !inside; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) touches = touches || playable(mr + dr, mc + dc);
                tile = !inside && touches ? kBorder : kEmpty;
            }
            s << tile;
            // Every cell but the very last is followed by a comma, also at the end of a line.
            if (!(tr == h - 1 && mc == w - 1)) s << ",";
        }
        s << "\n";
    }
    s << "</data>\n";
    s << " </layer>\n";
    s << " <objectgroup id=\"2\" name=\"object\">\n";
    s << objects.str();
    s << " </objectgroup>\n";
    s << "</map>\n";
    return s.str();
}

}  // namespace levelbuild
