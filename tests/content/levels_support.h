// Shared helpers of the level content tests: reading the built resources and the piece rules
// the boards are checked against.
#pragma once

#include "BaseData.h"
#include "engine/testing/Program.h"

#include <tinyxml2.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace levels_test {

// QUILL_BINARY_DIR is read on each call. When it is unset the path becomes "./Resources", relative
// to the working directory.
inline std::string resourceDir() {
    const char* bin = std::getenv("QUILL_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/Resources";
}

// Returns false only when the file can't be opened, and then leaves out as it was. An empty file
// counts as read and gives an empty string.
inline bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// An unreadable file gives "", so a caller can't tell it from data that decodes to nothing.
inline std::string decodedData(const std::string& name) {
    std::string text;
    if (!readFile(resourceDir() + "/data/" + name, text)) return "";
    return BaseData::parseData(text);
}

// Level-data code -> piece type, as the game translates it.
inline int translate(int code) {
    static const std::map<int, int> table = {
        {8, 7},   {9, 14},  {10, 15}, {20, 16}, {21, 17}, {22, 18}, {23, 20}, {24, 19}, {25, 21}, {26, 29},
        {29, 27}, {30, 28}, {35, 1},  {36, 2},  {37, 4},  {38, 3},  {39, 5},  {40, 9},  {41, 10}, {42, 12},
        {43, 11}, {44, 13}, {45, 22}, {46, 23}, {47, 25}, {48, 24}, {49, 26}, {50, 31}, {52, 32}};
    auto it = table.find(code);
    // 0 stands for an unknown code, the same value Cell::piece uses for no fixed piece.
    return it == table.end() ? 0 : it->second;
}

// Gives the row of the table, 0 to 4, or -1 for a type without a colour: 1, 9 and 22 give 0, while
// 14 gives -1.
inline int colourClass(int type) {
    static const int classes[5][3] = {{1, 9, 22}, {2, 10, 23}, {3, 11, 24}, {4, 12, 25}, {5, 13, 26}};
    for (int c = 0; c < 5; ++c)
        for (int t : classes[c])
            if (t == type) return c;
    return -1;
}

inline bool canMatch(int a, int b) {
    // Equal types match, except 31 and 32, which don't match even their own kind.
    if (a == b) return a != 31 && a != 32;
    const int ca = colourClass(a);
    // The ca >= 0 test matters because two colourless types both have class -1: without it 14 and
    // 15 would match.
    return (ca >= 0 && ca == colourClass(b)) || ((a == 33 && b == 34) || (a == 34 && b == 33));
}

struct MapObject {
    int code = 0;
    int row = 0;
    int col = 0;
    double x = 0, y = 0;  // as the engine reports them: y from the map's lower edge
};

// Filled by loadMap. When loaded is false, error tells why and the sizes can't be used.
struct LevelMap {
    bool loaded = false;
    std::string error;
    int width = 0, height = 0, tileW = 0, tileH = 0;
    int firstGid = 0;
    std::string image;
    std::string orientation;
    std::vector<int> tiles;  // TMX order: top row first
    bool hasObjectGroup = false;
    std::vector<MapObject> objects;

    // The map carries a border one tile wide on each side, so a map 11 tiles high has 9 board
    // rows.
    int rows() const { return height - 2; }
    int cols() const { return width - 2; }
    int tileAt(int row, int col) const  // board cell -> its tile id
    {
        // Board rows count from the bottom and TMX rows from the top, both past the border. With
        // height 11, row 0 is TMX row 9 and row 8 is TMX row 1. Nothing is range-checked, so tiles
        // must hold the full grid and the cell must lie on the board.
        const int tr = height - 2 - row, tc = col + 1;
        return tiles[tr * width + tc];
    }
};

inline LevelMap loadMap(int level) {
    LevelMap m;
    const std::string path = resourceDir() + "/map/level" + std::to_string(level) + ".tmx";
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        m.error = path + ": " + (doc.ErrorStr() ? doc.ErrorStr() : "cannot load");
        return m;
    }
    const tinyxml2::XMLElement* map = doc.FirstChildElement("map");
    if (!map) {
        m.error = path + ": no <map>";
        return m;
    }
    // From here on a missing attribute or element is no error: numbers read as 0 and the other
    // fields keep their defaults. A loaded map may therefore still have no tiles or image.
    m.width = map->IntAttribute("width");
    m.height = map->IntAttribute("height");
    m.tileW = map->IntAttribute("tilewidth");
    m.tileH = map->IntAttribute("tileheight");
    if (const char* o = map->Attribute("orientation")) m.orientation = o;
    if (const tinyxml2::XMLElement* ts = map->FirstChildElement("tileset")) {
        m.firstGid = ts->IntAttribute("firstgid");
        if (const tinyxml2::XMLElement* img = ts->FirstChildElement("image"))
            if (const char* src = img->Attribute("source")) m.image = src;
    }
    if (const tinyxml2::XMLElement* layer = map->FirstChildElement("layer"))
        if (const tinyxml2::XMLElement* data = layer->FirstChildElement("data"))
            if (data->Attribute("encoding", "csv") && data->GetText()) {
                // atoi skips leading white space, so the line breaks between CSV rows do no harm.
                std::stringstream csv(data->GetText());
                std::string cell;
                while (std::getline(csv, cell, ',')) m.tiles.push_back(std::atoi(cell.c_str()));
            }
    const double pixelH = static_cast<double>(m.height) * m.tileH;
    for (const tinyxml2::XMLElement* g = map->FirstChildElement("objectgroup"); g;
         g = g->NextSiblingElement("objectgroup")) {
        if (!g->Attribute("name", "object")) continue;
        m.hasObjectGroup = true;
        for (const tinyxml2::XMLElement* o = g->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
            MapObject obj;
            const char* name = o->Attribute("name");
            // No name gives -1, while a name that doesn't start with a number gives 0.
            obj.code = name ? std::atoi(name) : -1;
            obj.x = o->DoubleAttribute("x");
            // TMX measures y down from the top to the object's upper edge. On a map 858 high, y
            // 702 with height 78 gives 78, the lower edge seen from the bottom.
            obj.y = pixelH - o->DoubleAttribute("y") - o->DoubleAttribute("height");
            // The 1 taken off is the border tile: x 78 gives column 0 and x 234 column 2. The cell
            // size is fixed at 78 and doesn't follow tileW.
            obj.col = static_cast<int>(obj.x / 78 - 1);
            obj.row = static_cast<int>(obj.y / 78 - 1);
            m.objects.push_back(obj);
        }
    }
    m.loaded = true;
    return m;
}

// What the board load makes of the map objects.
struct Cell {
    bool hole = false;
    bool keepsOut = false;  // hole, sunflower, seedling, cat or worm: only a placeholder stands here
    bool ice = false;
    int piece = 0;  // fixed piece type, 0 for none
    std::vector<int> codes;
};

// Needs a map at least two tiles wide and high, since rows() and cols() become vector sizes and
// must not be negative.
inline std::vector<std::vector<Cell>> boardOf(const LevelMap& m) {
    std::vector<std::vector<Cell>> b(m.rows(), std::vector<Cell>(m.cols()));
    for (const MapObject& o : m.objects) {
        // Objects on the border, such as column -1, are left out.
        if (o.row < 0 || o.row >= m.rows() || o.col < 0 || o.col >= m.cols()) continue;
        Cell& c = b[o.row][o.col];
        // Each code is kept, also those that set no flag or piece below. If two piece codes share
        // a cell, the later one sets piece.
        c.codes.push_back(o.code);
        const int k = o.code;
        if (k == 6 || k == 7) c.hole = c.keepsOut = true;
        else if (k == 20 || (k >= 21 && k <= 25) || k == 29 || k == 30) c.keepsOut = true;
        else if (k == 26) c.ice = true;
        else if (k == 8 || k == 9 || k == 10 || (k >= 35 && k <= 50) || k == 52) c.piece = translate(k);
    }
    // Done after all objects are read, so that the placeholder type 8 wins whatever order the
    // objects of a cell come in.
    for (auto& row : b)
        for (Cell& c : row)
            if (c.keepsOut) c.piece = 8;
    return b;
}

struct SpawnItem {
    int code = 0;
    int amount = 0;
};

// "36:5,,40:2" gives two items, as empty entries are skipped. An entry without a colon is dropped
// and sets ok to false, but the entries after it are still read. Empty text gives no items and
// counts as good.
inline std::vector<SpawnItem> parseList(const std::string& text, bool* ok = nullptr) {
    std::vector<SpawnItem> items;
    std::stringstream ss(text);
    std::string item;
    bool good = true;
    while (std::getline(ss, item, ',')) {
        if (item.empty()) continue;
        const size_t colon = item.find(':');
        if (colon == std::string::npos) {
            good = false;
            continue;
        }
        items.push_back({std::atoi(item.substr(0, colon).c_str()), std::atoi(item.substr(colon + 1).c_str())});
    }
    if (ok) *ok = good;
    return items;
}

// Runs a tool with its arguments (split at white space), its error output folded into the result.
inline int runTool(const std::string& tool, const std::string& args, std::string& output) {
    // Splitting at white space means that an argument can't itself contain a space.
    engine::testkit::ProgramRun r = engine::testkit::runProgram(tool, engine::testkit::words(args), "");
    output = r.output;
    return r.status;
}

}  // namespace levels_test
