// Tile maps: objects read back from the map's lower edge, every tile encoding
// giving the same tiles, quads where the tiles are, and bad maps refused.
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "engine/tilemap/TMXTiledMap.h"
#include "ui_support.h"

namespace {

using namespace engine;
using uitest::UiTest;

// Gids for a 4 x 3 layer, row by row from the top. Zero is an empty cell, and the high bits are
// flip flags: 0x80000001 is tile 1 flipped sideways, 0x40000002 is tile 2 flipped upside down.
// Nine of the twelve are not zero, hence the nine quads expected further down.
const std::vector<uint32_t> kTiles = {1, 2, 0, 3, 4, 3, 2, 1, 0x80000001u, 0x40000002u, 0, 0};

// Writes each gid as four bytes, lowest first, which is the order TMX uses for binary tile data.
// 0x80000001 becomes 01 00 00 80, whatever the byte order of the machine.
std::vector<unsigned char> bytesOf(const std::vector<uint32_t>& gids) {
    std::vector<unsigned char> out;
    for (uint32_t g : gids) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>(g >> (8 * k)));
    }
    return out;
}

// Turns three bytes at a time into four characters of six bits. The 48 bytes of kTiles fill 16
// groups with no padding, while the 44 bytes of kShort leave two over and so end in one '='.
std::string base64(const std::vector<unsigned char>& in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // Bytes past the end count as zero bits, and their characters are replaced by '=' below.
        // The bounds are tested before each read, so a last group of one or two bytes does not run
        // off the vector.
        unsigned v = in[i] << 16 | (i + 1 < in.size() ? in[i + 1] << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
        out += abc[v >> 18 & 63];
        out += abc[v >> 12 & 63];
        out += i + 1 < in.size() ? abc[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? abc[v & 63] : '=';
    }
    return out;
}

// Compresses in one go with zlib. The window size of 15 gives a zlib wrapper, and adding 16 asks
// for a gzip one around the same deflate data.
std::vector<unsigned char> deflated(const std::vector<unsigned char>& in, bool gzip) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the stream's settings, so it can be asked for only after deflateInit2.
    // With that much room a single deflate call with Z_FINISH can complete, which is why
    // Z_STREAM_END is expected at once.
    std::vector<unsigned char> out(deflateBound(&zs, in.size()) + 32);
    // zlib declares next_in as non-const by default, but deflate only reads from it.
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case. Without this cut the unused tail would be encoded
    // along with the data.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Puts commas between values but none after the last, and a line break after every fourth, one
// line per map row. A reader of this text has to accept white space next to the commas.
std::string csv(const std::vector<uint32_t>& gids) {
    std::string s;
    for (size_t i = 0; i < gids.size(); ++i)
        s += std::to_string(gids[i]) + (i + 1 < gids.size() ? "," : "") + (i % 4 == 3 ? "\n" : "");
    return s;
}

// A 4 x 3 map of 8-pixel tiles on tiles.png (found through the search paths).
std::string mapXml(const std::string& dataElement, const std::string& mapAttrs = "width=\"4\" height=\"3\"",
                   const std::string& tileset = "", const std::string& layerAttrs = "width=\"4\" height=\"3\"") {
    // The default tileset is a 2 x 2 grid of 8-pixel tiles with a margin and spacing of 1: 1 + 8 +
    // 1 + 8 + 1 = 19 pixels a side. Its gids are 1 to 4, the ones kTiles uses.
    std::string ts = tileset.empty()
                         ? R"(<tileset firstgid="1" name="cells" tilewidth="8" tileheight="8" spacing="1" margin="1">
  <image source="tiles.png" width="19" height="19"/>
 </tileset>)"
                         : tileset;
    // mapAttrs and layerAttrs replace the whole width and height text, so a caller can drop one of
    // them, misspell a value, add an attribute, or let the layer disagree with the map. An empty
    // dataElement gives a layer without data.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" )" +
           mapAttrs + R"( tilewidth="8" tileheight="8">
 )" + ts + R"(
 <layer name="board" )" +
           layerAttrs + ">\n  " + dataElement + "\n </layer>\n</map>\n";
}

class TileMap : public UiTest {
protected:
    // Writes the map into the writable folder and opens it by full path, so its folder differs
    // from the fixtures folder that holds tiles.png. A refused map comes back as null for the test
    // to check.
    TMXTiledMap* load(const std::string& name, const std::string& xml) {
        return TMXTiledMap::create(writeFile(name, xml));
    }
};

TEST_F(TileMap, SizesPropertiesAndLayer) {
    TMXTiledMap* map = TMXTiledMap::create("board.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(4, 3));
    EXPECT_EQ(map->getTileSize(), Size(8, 8));
    // Content size is tiles times tile size: 4 * 8 by 3 * 8.
    EXPECT_EQ(map->getContentSize(), Size(32, 24));
    EXPECT_EQ(map->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(map->getProperty("title").asString(), "small board");
    EXPECT_EQ(map->getProperty("level").getType(), Value::Type::INTEGER);
    EXPECT_EQ(map->getProperty("level").asInt(), 12);
    EXPECT_TRUE(map->getProperty("absent").isNull());

    ASSERT_EQ(map->getTilesets().size(), 1u);
    const TMXTilesetInfo& ts = *map->getTilesets()[0];
    EXPECT_EQ(ts.name, "cells");
    EXPECT_EQ(ts.columns, 2);
    EXPECT_EQ(ts.tileCount, 4u);

    TMXLayer* layer = map->getLayer("board");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), map);
    EXPECT_EQ(layer->getName(), "board");
    EXPECT_EQ(layer->getLayerSize(), Size(4, 3));
    // getTiles keeps the flip bits as stored, while getTileGIDAt below strips them: the cell at
    // (0, 2) is index 2 * 4 + 0 = 8, stored as 0x80000001 and reported as 1.
    EXPECT_EQ(layer->getTiles(), kTiles);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(3, 0)), 3u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 2)), 1u);  // flip bits left out
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 2)), 2u);
    // An empty cell and a cell off the layer both give 0, so the caller cannot tell them apart by
    // the result.
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 0)), 0u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(4, 0)), 0u);  // off the layer
    EXPECT_EQ(layer->getTileGIDAt(Vec2(-1, 0)), 0u);
    EXPECT_EQ(map->getLayer("nope"), nullptr);
}

TEST_F(TileMap, ObjectsInDocumentOrderWithYFromTheLowerEdge) {
    TMXTiledMap* map = TMXTiledMap::create("board.tmx");
    ASSERT_NE(map, nullptr);
    TMXObjectGroup* group = map->getObjectGroup("object");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getGroupName(), "object");
    // Two of the five are named "35", so the group has to be a list in file order. Keyed by name,
    // one of them would be lost.
    const ValueVector& objects = group->getObjects();
    ASSERT_EQ(objects.size(), 5u);

    struct Expect {
        const char* name;
        float x, y, w, h;
    };
    // Map height 24: y = 24 - y - height; a tile object's y is its lower edge already (24 - 16).
    const Expect want[] = {
        {"35", 12, 20, 0, 0}, {"26", 20, 10, 6, 4}, {"7", 4, 4, 0, 0}, {"tile", 8, 8, 8, 8}, {"35", 28, 12, 0, 0}};
    // Worked through the formula, the object "26" is 4 high and lies at y 10 in the file: 24 - 10
    // - 4 = 10. A point such as the first "35" has no height, so its 20 comes from a file y of 4.
    for (size_t i = 0; i < 5; ++i) {
        const ValueMap& o = objects[i].asValueMap();
        EXPECT_EQ(o.at("name").asString(), want[i].name) << i;
        EXPECT_FLOAT_EQ(o.at("x").asFloat(), want[i].x) << i;
        EXPECT_FLOAT_EQ(o.at("y").asFloat(), want[i].y) << i;
        EXPECT_FLOAT_EQ(o.at("width").asFloat(), want[i].w) << i;
        EXPECT_FLOAT_EQ(o.at("height").asFloat(), want[i].h) << i;
        // The key must be there on all five, so that readers can use at("type"), which throws on a
        // missing key.
        EXPECT_TRUE(o.count("type")) << i;
    }
    // The board reads its codes and cells like this.
    EXPECT_EQ(objects[0].asValueMap().at("name").asInt(), 35);

    const ValueMap& ice = objects[1].asValueMap();
    EXPECT_EQ(ice.at("type").asString(), "layer");
    // Custom properties sit in the same map as the built-in fields and keep the type declared in
    // the file, so the number and the flag are not left as text.
    EXPECT_EQ(ice.at("hits").getType(), Value::Type::INTEGER);
    EXPECT_EQ(ice.at("hits").asInt(), 3);
    EXPECT_FLOAT_EQ(ice.at("weight").asFloat(), 0.5f);
    EXPECT_EQ(ice.at("frozen").getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(ice.at("frozen").asBool());
    EXPECT_EQ(ice.at("note").asString(), "ice over a piece");
    EXPECT_FLOAT_EQ(ice.at("y").asFloat(), 10);  // the map's own y wins over a property named "y"

    // The other "35" is last in the list at x 28, so 12 shows that the search stops at the first
    // match.
    EXPECT_EQ(group->getObject("35").at("x").asFloat(), 12);  // the first of that name
    EXPECT_TRUE(group->getObject("none").empty());
    // An empty group is still a group, with no objects; a name the map lacks gives null. An
    // unknown object name, by contrast, gives an empty map.
    ASSERT_NE(map->getObjectGroup("other"), nullptr);
    EXPECT_TRUE(map->getObjectGroup("other")->getObjects().empty());
    EXPECT_EQ(map->getObjectGroup("missing"), nullptr);
}

// One way of writing kTiles. The title becomes part of the test's name, so it has to be unique and
// made of characters that GoogleTest accepts. The data comes from a function, so it is built
// inside the test that uses it and a failed zlib check is reported there.
struct Encoding {
    const char* title;
    std::string (*data)();
};

class TileEncodings : public TileMap, public ::testing::WithParamInterface<Encoding> {};

TEST_P(TileEncodings, DecodeToTheSameTiles) {
    TMXTiledMap* map = load("enc.tmx", mapXml(GetParam().data()));
    // On failure the last log line is printed, since that is where the loader gives its reason.
    ASSERT_NE(map, nullptr) << (harness.logs().empty() ? "" : harness.logs().back());
    TMXLayer* layer = map->getLayer("board");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTiles(), kTiles);
    // The three zeros among the twelve tiles make no quad.
    EXPECT_EQ(layer->getQuadCount(), 9u);
}

// The csv and plain base64 texts are padded with line breaks and spaces, which the loader has to
// skip. The two compressed forms hold the same 48 bytes and differ only in the wrapper that
// deflated puts round them.
INSTANTIATE_TEST_SUITE_P(
    All, TileEncodings,
    ::testing::Values(
        Encoding{"csv", [] { return "<data encoding=\"csv\">\n" + csv(kTiles) + "</data>"; }},
        Encoding{"base64", [] { return "<data encoding=\"base64\">\n   " + base64(bytesOf(kTiles)) + "\n  </data>"; }},
        Encoding{"zlib",
                 [] {
                     return "<data encoding=\"base64\" compression=\"zlib\">" +
                            base64(deflated(bytesOf(kTiles), false)) + "</data>";
                 }},
        Encoding{"gzip",
                 [] {
                     return "<data encoding=\"base64\" compression=\"gzip\">" +
                            base64(deflated(bytesOf(kTiles), true)) + "</data>";
                 }}),
    [](const ::testing::TestParamInfo<Encoding>& info) { return std::string(info.param.title); });

TEST_F(TileMap, LayerDrawsAQuadPerTileWhereItLies) {
    TMXTiledMap* map = TMXTiledMap::create("board.tmx");
    ASSERT_NE(map, nullptr);
    map->setOpacity(200);
    auto quads = drawn(map);
    ASSERT_EQ(quads.size(), 9u);
    // Row 0 of the file is the top row: tile (3, 0) sits at y 16.
    EXPECT_EQ(quads[0].quad, Rect(0, 16, 8, 8));
    // Picture columns and rows start at 1 + n * (8 + 1), margin first and then tile plus spacing,
    // so the four gids sit at offsets 1 and 10.
    EXPECT_EQ(quads[0].texRect, Rect(1, 1, 8, 8));   // gid 1
    EXPECT_EQ(quads[1].texRect, Rect(10, 1, 8, 8));  // gid 2
    // Quads follow the tiles row by row with empty cells left out. Cell (2, 0) is empty, so the
    // third quad is cell (3, 0), at x 3 * 8 = 24.
    EXPECT_EQ(quads[2].quad, Rect(24, 16, 8, 8));
    EXPECT_EQ(quads[2].texRect, Rect(1, 10, 8, 8));   // gid 3
    EXPECT_EQ(quads[3].texRect, Rect(10, 10, 8, 8));  // gid 4
    // Three quads in the top row and four in the middle one come first, so number 7 is the left
    // cell of the bottom row, at y 0, and number 8 the one beside it.
    EXPECT_EQ(quads[7].quad, Rect(0, 0, 8, 8));
    EXPECT_TRUE(quads[7].flipX);
    EXPECT_FALSE(quads[7].flipY);
    EXPECT_TRUE(quads[8].flipY);
    EXPECT_FALSE(quads[8].flipX);
    EXPECT_EQ(quads[0].color.a, 200);  // the map's opacity reaches its layers
    EXPECT_EQ(quads[0].texture, map->getTilesets()[0]->texture.get());
}

TEST_F(TileMap, DiagonalFlipSwapsTheTilesAxes) {
    // 0x20000001 is gid 1 with just the diagonal flag set, on a map of one tile so that its
    // corners are those of the map.
    std::string data = "<data encoding=\"csv\">" + std::to_string(0x20000001u) + "</data>";
    TMXTiledMap* map = load("diag.tmx", mapXml(data, "width=\"1\" height=\"1\"", "", "width=\"1\" height=\"1\""));
    ASSERT_NE(map, nullptr);
    auto quads = drawn(map);
    ASSERT_EQ(quads.size(), 1u);
    const AffineTransform& t = quads[0].transform;
    // Mirrored across the line from the picture's top-left to its bottom-right corner.
    EXPECT_TRUE(t.apply(Vec2(0, 0)).fuzzyEquals(Vec2(8, 8), 1e-4f));
    // These two corners, the picture's bottom-right and top-left, lie on the mirror line and stay
    // put, while the other two change places. A quarter turn would move all four, so it cannot
    // pass for the diagonal flip.
    EXPECT_TRUE(t.apply(Vec2(8, 0)).fuzzyEquals(Vec2(8, 0), 1e-4f));
    EXPECT_TRUE(t.apply(Vec2(0, 8)).fuzzyEquals(Vec2(0, 8), 1e-4f));
}

TEST_F(TileMap, MapNodeCanBeCentredOnItsOwner) {
    TMXTiledMap* map = TMXTiledMap::create("board.tmx");
    ASSERT_NE(map, nullptr);
    map->setAnchorPoint(Vec2(0.5f, 0.5f));
    map->setPosition(Vec2::ZERO);
    auto quads = drawn(map);
    ASSERT_FALSE(quads.empty());
    // Quad 7 starts at the map's lower-left corner. With the anchor in the middle of 32 x 24 and
    // the position at zero, that corner lies at (-16, -12).
    EXPECT_TRUE(quads[7].transform.apply(quads[7].quad.origin).fuzzyEquals(Vec2(-16, -12), 1e-4f));
}

TEST_F(TileMap, TilesetPictureNextToTheMapIsFound) {
    std::ifstream in(uitest::fixtureOptions().resourceRoot + "tiles.png", std::ios::binary);
    // The parentheses round the first iterator keep the line from being parsed as a function
    // declaration.
    std::string picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeFile("own_tiles.png", picture);  // only beside the map, not in the search paths
    std::string tileset = R"(<tileset firstgid="1" name="own" tilewidth="8" tileheight="8" spacing="1" margin="1">
        <image source="own_tiles.png"/></tileset>)";
    // This tileset gives no width or height for its image, so the map has to load without them.
    TMXTiledMap* map = load(
        "own.tmx", mapXml("<data encoding=\"csv\">" + csv(kTiles) + "</data>", "width=\"4\" height=\"3\"", tileset));
    ASSERT_NE(map, nullptr);
    // The path proves which file was used: the copy beside the map, not something from the
    // resource root.
    EXPECT_EQ(map->getTilesets()[0]->texture->getPath(), harness.writablePath() + "own_tiles.png");
}

TEST_F(TileMap, MissingFileIsNullAndLogged) {
    EXPECT_EQ(TMXTiledMap::create("nope.tmx"), nullptr);
    EXPECT_TRUE(harness.logged("TMXTiledMap 'nope.tmx': file not found"));
}

// One map that must be refused. The reason is a fragment to look for, so the rest of the log line
// may be worded freely.
struct BadMap {
    const char* title;
    std::string xml;
    const char* reason;
};

std::string csvData(const std::string& values) { return "<data encoding=\"csv\">" + values + "</data>"; }
// A null compression leaves the attribute out. Bytes are compressed only for "zlib"; any other
// name would be written into the attribute over plain bytes.
std::string b64Data(const std::vector<uint32_t>& gids, const char* compression) {
    auto bytes = bytesOf(gids);
    std::string c = compression ? std::string(" compression=\"") + compression + "\"" : "";
    if (compression && std::string(compression) == "zlib") bytes = deflated(bytes, false);
    return "<data encoding=\"base64\"" + c + ">" + base64(bytes) + "</data>";
}
// These globals are built from kTiles when the program starts. Within one source file that happens
// in order of definition, so they have to stay below kTiles.
const std::string kGood = csvData(csv(kTiles));
// Eleven tiles, one too few for 4 x 3; kLong has thirteen, one too many.
std::vector<uint32_t> kShort(kTiles.begin(), kTiles.end() - 1);
std::vector<uint32_t> kLong = [] {
    auto v = kTiles;
    v.push_back(1);
    return v;
}();

class TileMapBad : public TileMap, public ::testing::WithParamInterface<BadMap> {};

TEST_P(TileMapBad, IsNullWithALineNamingTheFile) {
    const BadMap& c = GetParam();
    std::string path = writeFile("bad.tmx", c.xml);
    // Cleared right before the call, so the last line left must come from this load.
    harness.clearLogs();
    EXPECT_EQ(TMXTiledMap::create(path), nullptr);
    ASSERT_FALSE(harness.logs().empty());
    const std::string line = harness.logs().back();
    // rfind with start 0 can match only at the very beginning, so this tests that the line starts
    // with the map's full path. The reason may then stand anywhere in it.
    EXPECT_EQ(line.rfind("TMXTiledMap '" + path + "': ", 0), 0u) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << "wanted: " << c.reason << "\nlogged: " << line;
}

// Most rows spoil one thing in an otherwise good map, so that the reason logged can be tied to it.
// Where a message gives a place, it follows from the data: in "1,2,x,3" two tiles are read before
// the bad value, and the 9 is at index 8, which on a map 4 wide is column 0, row 2. The default
// tileset ends at gid 4, so 9 belongs to none. In the last row a 64-pixel tile cannot fit the
// 19-pixel picture.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileMapBad,
    ::testing::Values(
        BadMap{"not_xml", "<map width=\"4\"", "not well-formed XML"},
        BadMap{"not_a_map", "<tileset/>", "the file is not a TMX map"},
        BadMap{"isometric", mapXml(kGood, "orientation=\"isometric\" width=\"4\" height=\"3\""), "only orthogonal"},
        BadMap{"infinite", mapXml(kGood, "width=\"4\" height=\"3\" infinite=\"1\""), "infinite maps are not supported"},
        BadMap{"no_width", mapXml(kGood, "height=\"3\""), "attribute 'width' is missing"},
        BadMap{"bad_width", mapXml(kGood, "width=\"4px\" height=\"3\""), "attribute 'width' must be a whole number"},
        BadMap{"huge", mapXml(kGood, "width=\"100000\" height=\"3\""), "from 1 to 4096"},
        BadMap{
            "missing_picture",
            mapXml(
                kGood, "width=\"4\" height=\"3\"",
                R"(<tileset firstgid="1" name="cells" tilewidth="8" tileheight="8"><image source="nothere.png"/></tileset>)"),
            "tileset 'cells': picture 'nothere.png' not found"},
        BadMap{"external_tileset",
               mapXml(kGood, "width=\"4\" height=\"3\"", R"(<tileset firstgid="1" source="cells.tsx"/>)"),
               "external tilesets ('cells.tsx') are not supported"},
        BadMap{"csv_short", mapXml(csvData(csv(kShort))), "the data holds 11 tiles, the layer needs 4 x 3 = 12"},
        BadMap{"csv_long", mapXml(csvData(csv(kLong))), "the data holds 13 tiles"},
        BadMap{"csv_bad_value", mapXml(csvData("1,2,x,3")), "CSV data has a bad value after 2 tiles"},
        BadMap{"csv_empty_value", mapXml(csvData("1,,3")), "CSV data has an empty value"},
        BadMap{"base64_short", mapXml(b64Data(kShort, nullptr)), "the data holds 11 tiles"},
        BadMap{"base64_bad_char", mapXml("<data encoding=\"base64\">AAA@AAAA</data>"), "does not belong there"},
        BadMap{"base64_cut", mapXml("<data encoding=\"base64\">AAAAA</data>"), "base64 data is cut short"},
        BadMap{"zlib_short", mapXml(b64Data(kShort, "zlib")), "zlib data holds fewer bytes"},
        BadMap{"zlib_long", mapXml(b64Data(kLong, "zlib")), "zlib data holds more bytes"},
        BadMap{"zlib_damaged", mapXml("<data encoding=\"base64\" compression=\"zlib\">AAAAAAAA</data>"),
               "zlib data is damaged"},
        BadMap{"zstd", mapXml("<data encoding=\"base64\" compression=\"zstd\">AAAA</data>"),
               "compression 'zstd' is not supported"},
        BadMap{"xml_tiles", mapXml("<data><tile gid=\"1\"/></data>"), "tiles as XML elements are not supported"},
        BadMap{"no_data", mapXml(""), "layer 'board' has no <data>"},
        BadMap{"gid_beyond_tileset", mapXml(csvData("1,2,0,3,4,3,2,1,9,0,0,0")),
               "the tile at column 0, row 2 has gid 9, which no tileset holds"},
        BadMap{"layer_size", mapXml(kGood, "width=\"4\" height=\"3\"", "", "width=\"5\" height=\"3\""),
               "layer 'board' is 5 x 3 tiles, the map 4 x 3"},
        BadMap{
            "group_layer",
            mapXml(
                kGood, "width=\"4\" height=\"3\"",
                R"(<tileset firstgid="1" name="c" tilewidth="8" tileheight="8"><image source="tiles.png"/></tileset><group/>)"),
            "<group> is not supported"},
        BadMap{
            "bad_int_property",
            mapXml(kGood, "width=\"4\" height=\"3\"",
                   R"(<tileset firstgid="1" name="c" tilewidth="8" tileheight="8"><image source="tiles.png"/></tileset>
                         <properties><property name="n" type="int" value="twelve"/></properties>)"),
            "property 'n' is not a whole number"},
        BadMap{
            "tile_bigger_than_picture",
            mapXml(
                kGood, "width=\"4\" height=\"3\"",
                R"(<tileset firstgid="1" name="c" tilewidth="64" tileheight="64"><image source="tiles.png"/></tileset>)"),
            "is smaller than one tile"}),
    [](const ::testing::TestParamInfo<BadMap>& info) { return std::string(info.param.title); });

}  // namespace
