// Orthogonal TMX maps read with tinyxml2. Anything the map cannot be drawn or
// read back from faithfully is an error naming the file, and no map.
#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/TextureCache.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "Decode.h"

namespace engine {
namespace {

// Keeps a hostile file from asking for gigabytes before its data is even read.
constexpr int kMaxSide = 4096;
// 4194304 tiles, for example 2048 x 2048. A map can satisfy the side limit twice and still be
// refused here, since 4096 x 4096 is four times as many.
constexpr long kMaxTiles = 1L << 22;
// Across all layers together: a small file of many compressed layers must not inflate to gigabytes.
constexpr long kMaxMapTiles = 1L << 22;

// Carries a refusal from any depth of the reader up to TMXTiledMap::create, which catches this
// type and no other.
class TMXError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string at(const tinyxml2::XMLElement* e) {
    return "line " + std::to_string(e->GetLineNum()) + ": <" + e->Name() + ">: ";
}

// Being noreturn, it lets callers go on after a check as if the condition held, without an else
// branch.
[[noreturn]] void fail(const tinyxml2::XMLElement* e, const std::string& reason) { throw TMXError(at(e) + reason); }

// The fallback stands in for a missing attribute, not for an empty one: orientation="" comes back
// as "" and is then refused by readMap.
std::string text(const tinyxml2::XMLElement* e, const char* name, const char* fallback = "") {
    const char* v = e->Attribute(name);
    return v ? v : fallback;
}

// Whole numbers only: "12" but not "12px" or "1e3".
long wholeNumber(const tinyxml2::XMLElement* e, const char* name, long fallback, bool required, long lo, long hi) {
    const char* v = e->Attribute(name);
    if (!v) {
        // A missing optional attribute yields the fallback as it is, without the range check
        // below.
        if (required) fail(e, std::string("attribute '") + name + "' is missing");
        return fallback;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail.
    errno = 0;
    long n = std::strtol(v, &end, 10);
    // end == v catches text without digits, including the empty string, and *end catches anything
    // left behind the number.
    if (end == v || *end != '\0' || errno == ERANGE || n < lo || n > hi) {
        fail(e, std::string("attribute '") + name + "' must be a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not '" + v + "'");
    }
    return n;
}

// strtod also accepts "nan" and "inf", so finiteness is tested separately. The limit of 1e9 is
// checked on the double and keeps the cast to float within range.
float realNumber(const tinyxml2::XMLElement* e, const char* name, float fallback) {
    const char* v = e->Attribute(name);
    if (!v) return fallback;
    char* end = nullptr;
    double d = std::strtod(v, &end);
    if (end == v || *end != '\0' || !std::isfinite(d) || std::fabs(d) > 1e9) {
        fail(e, std::string("attribute '") + name + "' must be a number, not '" + v + "'");
    }
    return static_cast<float>(d);
}

// Adds the typed values to whatever out already holds; a repeated name overwrites the earlier
// entry. One bad property throws, and so ends the loading of the whole map.
void readProperties(const tinyxml2::XMLElement* props, ValueMap& out) {
    for (auto* p = props->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
        std::string name = text(p, "name");
        if (name.empty()) fail(p, "a property needs a name");
        std::string type = text(p, "type", "string");
        std::string value;
        // The attribute wins over the element's text. With neither, value stays empty, which is a
        // valid string but is refused for int, float and bool.
        if (const char* v = p->Attribute("value")) {
            value = v;
        } else if (const char* body = p->GetText()) {
            value = body;  // multi-line strings are written as the element's text
        }
        if (type == "int") {
            char* end = nullptr;
            errno = 0;
            long n = std::strtol(value.c_str(), &end, 10);
            // long may be wider than int, so ERANGE alone would not protect the cast below. The
            // lower bound is written as a subtraction because 2147483648 does not fit a 32-bit
            // long.
            if (value.empty() || *end != '\0' || errno == ERANGE || n < -2147483647L - 1 || n > 2147483647L) {
                fail(p, "property '" + name + "' is not a whole number: '" + value + "'");
            }
            out[name] = Value(static_cast<int>(n));
        } else if (type == "float") {
            char* end = nullptr;
            double d = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(d)) {
                fail(p, "property '" + name + "' is not a number: '" + value + "'");
            }
            out[name] = Value(static_cast<float>(d));
        } else if (type == "bool") {
            if (value != "true" && value != "false") fail(p, "property '" + name + "' is not true or false");
            out[name] = Value(value == "true");
        } else {
            // Type names other than int, float and bool are not an error; their value is kept as
            // the text written in the file.
            out[name] = Value(value);
        }
    }
}

// Serves the getProperty methods of map, layer and object group. An unknown name gives a default
// Value and adds nothing to the map.
Value findProperty(const ValueMap& map, const std::string& name) {
    auto it = map.find(name);
    return it == map.end() ? Value() : it->second;
}

}  // namespace

// The gid must already be free of flip bits and not below firstGid, or the subtraction wraps
// around. With firstGid 1, 8 columns, 32-pixel tiles, spacing 2 and margin 1, gid 11 has id 10, so
// column 2, row 1, and starts at x = 1 + 2 * 34 = 69, y = 1 + 34 = 35.
Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
    uint32_t id = gid - firstGid;
    uint32_t cols = columns > 0 ? static_cast<uint32_t>(columns) : 1;
    float x =
        static_cast<float>(margin) + static_cast<float>(id % cols) * (tileSize.width + static_cast<float>(spacing));
    float y =
        static_cast<float>(margin) + static_cast<float>(id / cols) * (tileSize.height + static_cast<float>(spacing));
    return Rect(x, y, tileSize.width, tileSize.height);
}

TMXObjectGroup* TMXObjectGroup::create() { return createObject<TMXObjectGroup>(); }

// Returns a copy of the first object with that name, so changing the result does not change the
// group. Objects without a name are stored with an empty one and are found by "". No match gives
// an empty map.
ValueMap TMXObjectGroup::getObject(const std::string& objectName) const {
    for (const Value& v : _objects) {
        const ValueMap& m = v.asValueMap();
        auto it = m.find("name");
        if (it != m.end() && it->second.asString() == objectName) return m;
    }
    return ValueMap();
}

Value TMXObjectGroup::getProperty(const std::string& propertyName) const {
    return findProperty(_properties, propertyName);
}

Value TMXLayer::getProperty(const std::string& propertyName) const { return findProperty(_properties, propertyName); }

// Takes column and row with row 0 at the top, the order of the file's data. The result has its
// flip bits removed; 0 means an empty cell or a coordinate outside the layer.
uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate) const {
    float fx = std::floor(tileCoordinate.x), fy = std::floor(tileCoordinate.y);
    // Flooring first makes -0.5 fall outside instead of being truncated to column 0. The negated
    // form also turns away NaN, for which every comparison is false.
    if (!(fx >= 0 && fy >= 0 && fx < _layerSize.width && fy < _layerSize.height)) return 0;
    size_t index = static_cast<size_t>(fy) * static_cast<size_t>(_layerSize.width) + static_cast<size_t>(fx);
    return index < _tiles.size() ? (_tiles[index] & ~kFlipMask) : 0;
}

// Sends the quads in the order buildQuads stored them. One command is reused for the whole layer,
// so whatever differs between quads must be set again on each turn.
void TMXLayer::draw(Renderer* renderer, const AffineTransform& transform) {
    if (_quads.empty()) return;
    QuadCommand cmd;
    cmd.transform = transform;
    cmd.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    for (const Quad& q : _quads) {
        cmd.texture = q.texture;
        cmd.texRect = q.texRect;
        cmd.quad = q.quad;
        cmd.flipX = q.flipX;
        cmd.flipY = q.flipY;
        if (q.diagonal) {
            // Swapping the tile's axes, about its centre (y grows upwards here, downwards in the picture).
            float cx = q.quad.getMidX(), cy = q.quad.getMidY();
            // Maps (x, y) to (-y, -x). Measured from the centre of a 32-pixel tile, the upper-left
            // corner (-16, 16) stays put and the upper-right (16, 16) goes to the lower left (-16,
            // -16).
            AffineTransform swap{0, -1, -1, 0, 0, 0};
            cmd.transform = transform.concat(AffineTransform::translation(cx, cy))
                                .concat(swap)
                                .concat(AffineTransform::translation(-cx, -cy));
        } else {
            // Needed because a diagonal quad before this one leaves its own transform in the
            // shared command.
            cmd.transform = transform;
        }
        renderer->drawQuad(cmd);
    }
}

Value TMXTiledMap::getProperty(const std::string& propertyName) const {
    return findProperty(_properties, propertyName);
}

// Names need not be unique; the first layer in file order wins, and null means there is none.
TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
    for (TMXLayer* l : _layers) {
        if (l->getLayerName() == layerName) return l;
    }
    return nullptr;
}

// Hands out a plain pointer while the map's own list keeps holding the group. The first match
// wins, and null means there is none.
TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const {
    for (const auto& g : _groups) {
        if (g->getGroupName() == groupName) return g.get();
    }
    return nullptr;
}

// Reads one file into one map. readMap takes in the size, tilesets, layers and object groups in
// file order, then turns the stored gids into quads once the tilesets are known. Problems leave by
// exception, so a map that build returns has passed all the checks.
class TMXMapBuilder {
public:
    static TMXTiledMap* build(const std::string& fileName) {
        FileUtils* files = FileUtils::getInstance();
        std::string full = files->fullPathForFilename(fileName);
        if (full.empty() || !files->isFileExist(full)) throw TMXError("file not found");
        std::string xml = files->getStringFromFile(full);
        // The reader keeps pointers to elements of this document, so it must outlive readMap.
        tinyxml2::XMLDocument doc;
        if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
            throw TMXError("line " + std::to_string(doc.ErrorLineNum()) + ": not well-formed XML (" + doc.ErrorName() +
                           ")");
        }
        const tinyxml2::XMLElement* root = doc.RootElement();
        if (!root || std::string(root->Name()) != "map") throw TMXError("the file is not a TMX map (no <map>)");

        TMXTiledMap* map = createObject<TMXTiledMap>();
        if (!map) throw TMXError("out of memory");
        // The resolved path rather than the name asked for; the builder uses the same path to find
        // pictures beside the map.
        map->_fileName = full;
        TMXMapBuilder b(map, full);
        b.readMap(root);
        return map;
    }

private:
    // A layer whose gids are decoded but whose quads are not built yet. The element is kept so
    // that a bad gid can still be reported with its line.
    struct PendingLayer {
        const tinyxml2::XMLElement* element;
        TMXLayer* layer;
    };

    TMXMapBuilder(TMXTiledMap* map, const std::string& full) : _map(map), _full(full) {}

    // The size attributes come first because the layers are checked against them and the objects'
    // y is turned over with them.
    void readMap(const tinyxml2::XMLElement* root) {
        std::string orientation = text(root, "orientation", "orthogonal");
        if (orientation != "orthogonal") fail(root, "only orthogonal maps are supported, not '" + orientation + "'");
        if (text(root, "infinite", "0") != "0") fail(root, "infinite maps are not supported");
        _w = wholeNumber(root, "width", 0, true, 1, kMaxSide);
        _h = wholeNumber(root, "height", 0, true, 1, kMaxSide);
        // Both sides are already limited to 4096, so the product is at most 16777216 and cannot
        // overflow even a 32-bit long.
        if (_w * _h > kMaxTiles) fail(root, "the map has more tiles than " + std::to_string(kMaxTiles));
        _tw = wholeNumber(root, "tilewidth", 0, true, 1, 4096);
        _th = wholeNumber(root, "tileheight", 0, true, 1, 4096);
        _map->_mapSize = Size(static_cast<float>(_w), static_cast<float>(_h));
        _map->_tileSize = Size(static_cast<float>(_tw), static_cast<float>(_th));
        _map->setContentSize(Size(static_cast<float>(_w * _tw), static_cast<float>(_h * _th)));
        _map->setCascadeColorEnabled(true);
        _map->setCascadeOpacityEnabled(true);

        std::vector<PendingLayer> layers;
        for (auto* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            std::string name = e->Name();
            if (name == "properties") {
                readProperties(e, _map->_properties);
            } else if (name == "tileset") {
                readTileset(e);
            } else if (name == "layer") {
                // The index counts tile layers alone, so an object group between two layers leaves
                // no gap. It becomes the child order in readLayer.
                layers.push_back({e, readLayer(e, static_cast<int>(layers.size()))});
            } else if (name == "objectgroup") {
                readObjectGroup(e);
            } else if (name == "group" || name == "imagelayer") {
                // Refused because skipping them would silently lose part of the picture. Other
                // unknown elements fall through and are ignored.
                fail(e, "<" + name + "> is not supported (tile layers and object groups only)");
            }
        }
        // buildQuads takes the last tileset whose firstGid does not exceed the gid, which is right
        // only in ascending order.
        std::stable_sort(
            _map->_tilesets.begin(), _map->_tilesets.end(),
            [](const RefPtr<TMXTilesetInfo>& a, const RefPtr<TMXTilesetInfo>& b) { return a->firstGid < b->firstGid; });
        // Waits for the end of the loop, since a tileset may stand behind a layer that uses it.
        for (const PendingLayer& p : layers) buildQuads(p.element, p.layer);
    }

    void readTileset(const tinyxml2::XMLElement* e) {
        if (e->Attribute("source")) fail(e, "external tilesets ('" + text(e, "source") + "') are not supported");
        RefPtr<TMXTilesetInfo> ts(new TMXTilesetInfo());
        ts->release();  // the RefPtr holds the only count
        // Starts at 1 because gid 0 marks an empty cell.
        ts->firstGid = static_cast<uint32_t>(wholeNumber(e, "firstgid", 0, true, 1, 0x1FFFFFFF));
        ts->name = text(e, "name");
        ts->tileSize = Size(static_cast<float>(wholeNumber(e, "tilewidth", 0, true, 1, 4096)),
                            static_cast<float>(wholeNumber(e, "tileheight", 0, true, 1, 4096)));
        ts->spacing = static_cast<int>(wholeNumber(e, "spacing", 0, false, 0, 4096));
        ts->margin = static_cast<int>(wholeNumber(e, "margin", 0, false, 0, 4096));
        const tinyxml2::XMLElement* image = e->FirstChildElement("image");
        if (!image)
            fail(e, "tileset '" + ts->name + "' has no <image> (tilesets of single pictures are not supported)");
        ts->imageSource = text(image, "source");
        if (ts->imageSource.empty()) fail(image, "tileset '" + ts->name + "': the picture has no source");

        FileUtils* files = FileUtils::getInstance();
        std::string beside = files->fullPathFromRelativeFile(ts->imageSource, _full);
        // A picture beside the map takes precedence over one of the same name in the search paths.
        std::string path = files->isFileExist(beside) ? beside : files->fullPathForFilename(ts->imageSource);
        if (path.empty()) {
            fail(image, "tileset '" + ts->name + "': picture '" + ts->imageSource +
                            "' not found next to the map or in the search paths");
        }
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
        if (!texture) fail(image, "tileset '" + ts->name + "': cannot load picture '" + ts->imageSource + "'");
        ts->texture = texture;
        long stepX = static_cast<long>(ts->tileSize.width) + ts->spacing;
        long stepY = static_cast<long>(ts->tileSize.height) + ts->spacing;
        // The last tile has no spacing behind it, so one spacing is added before dividing. A
        // 272-pixel picture with margin 1, spacing 2 and 32-pixel tiles gives (272 - 2 + 2) / 34 =
        // 8 columns; without the addition it would be 7. A strip too narrow for a whole tile is
        // dropped.
        long cols = (texture->getPixelsWide() - 2L * ts->margin + ts->spacing) / stepX;
        long rows = (texture->getPixelsHigh() - 2L * ts->margin + ts->spacing) / stepY;
        if (cols <= 0 || rows <= 0) {
            fail(image, "tileset '" + ts->name + "': picture '" + ts->imageSource + "' is smaller than one tile");
        }
        ts->columns = static_cast<int>(cols);
        // Counted from the loaded picture, not taken from the file, so a gid accepted by
        // buildQuads lies inside the texture.
        ts->tileCount = static_cast<uint32_t>(cols * rows);
        _map->_tilesets.push_back(ts);
    }

    // Decodes the gids and attaches the layer to the map, but leaves its quads empty until
    // buildQuads runs.
    TMXLayer* readLayer(const tinyxml2::XMLElement* e, int index) {
        std::string name = text(e, "name");
        long w = wholeNumber(e, "width", _w, false, 1, kMaxSide);
        long h = wholeNumber(e, "height", _h, false, 1, kMaxSide);
        // Equal sizes let buildQuads work out columns and rows with the map's width for all
        // layers.
        if (w != _w || h != _h) {
            fail(e, "layer '" + name + "' is " + std::to_string(w) + " x " + std::to_string(h) + " tiles, the map " +
                        std::to_string(_w) + " x " + std::to_string(_h));
        }
        // Added up before decoding, so a layer beyond the limit is refused without being inflated.
        // Two layers of 2048 x 2048 already exceed it.
        _allTiles += w * h;
        if (_allTiles > kMaxMapTiles) {
            fail(e, "layer '" + name + "': the map's layers hold more tiles than " + std::to_string(kMaxMapTiles) +
                        " together");
        }
        float opacity = realNumber(e, "opacity", 1);
        if (opacity < 0 || opacity > 1) fail(e, "layer '" + name + "': opacity must lie between 0 and 1");
        long visible = wholeNumber(e, "visible", 1, false, 0, 1);

        TMXLayer* layer = createObject<TMXLayer>();
        if (!layer) throw TMXError("out of memory");
        layer->_layerName = name;
        layer->_layerSize = Size(static_cast<float>(w), static_cast<float>(h));
        layer->_tileSize = _map->_tileSize;
        layer->setName(name);
        layer->setContentSize(_map->getContentSize());
        // The file's offsets grow downwards and node positions upwards, hence the minus on y.
        layer->setPosition(Vec2(realNumber(e, "offsetx", 0), -realNumber(e, "offsety", 0)));
        layer->setVisible(visible != 0);
        // The range check above keeps this within a byte. Rounding takes 0.5 to 128, where
        // truncation would give 127.
        layer->setOpacity(static_cast<uint8_t>(std::lround(opacity * 255)));
        if (auto* props = e->FirstChildElement("properties")) readProperties(props, layer->_properties);

        const tinyxml2::XMLElement* data = e->FirstChildElement("data");
        if (!data) fail(e, "layer '" + name + "' has no <data>");
        std::string encoding = text(data, "encoding");
        std::string compression = text(data, "compression");
        // GetText returns null for an empty element, and a std::string must not be built from
        // null.
        std::string body = data->GetText() ? data->GetText() : "";
        size_t needed = static_cast<size_t>(w * h);
        std::string error;
        // The decoders write straight into the layer. That is harmless on failure, because the
        // throw comes before the layer is added to the map.
        std::vector<uint32_t>& tiles = layer->_tiles;
        if (encoding == "csv") {
            if (!compression.empty()) fail(data, "layer '" + name + "': CSV data cannot be compressed");
            if (!tmx::decodeCsv(body, tiles, error)) fail(data, "layer '" + name + "': " + error);
        } else if (encoding == "base64") {
            std::vector<unsigned char> bytes;
            if (!tmx::decodeBase64(body, bytes, error)) fail(data, "layer '" + name + "': " + error);
            if (compression == "zlib" || compression == "gzip") {
                std::vector<unsigned char> raw;
                // Four bytes per gid; passing the exact size bounds the output however far the
                // stream would expand.
                if (!tmx::inflateExactly(bytes, compression == "gzip", needed * 4, raw, error)) {
                    fail(data, "layer '" + name + "': " + error);
                }
                // From here on, inflated and plain base64 data share the same last step.
                bytes.swap(raw);
            } else if (!compression.empty()) {
                fail(data, "layer '" + name + "': compression '" + compression + "' is not supported (zlib, gzip)");
            }
            if (!tmx::gidsFromBytes(bytes, tiles, error)) fail(data, "layer '" + name + "': " + error);
        } else if (encoding.empty()) {
            fail(data, "layer '" + name + "': tiles as XML elements are not supported (write CSV or base64)");
        } else {
            fail(data, "layer '" + name + "': encoding '" + encoding + "' is not supported (csv, base64)");
        }
        // CSV and uncompressed base64 have had no length check until now. Past this point _tiles
        // holds exactly w * h entries, one for each cell.
        if (tiles.size() != needed) {
            fail(data, "layer '" + name + "': the data holds " + std::to_string(tiles.size()) +
                           " tiles, the layer needs " + std::to_string(w) + " x " + std::to_string(h) + " = " +
                           std::to_string(needed));
        }
        _map->addChild(layer, index);
        _map->_layers.push_back(layer);
        return layer;
    }

    // Walks the cells row by row from the top, so tiles in lower rows are drawn later and overlap
    // tall neighbours above them. Empty cells get no quad.
    void buildQuads(const tinyxml2::XMLElement* e, TMXLayer* layer) {
        const auto& sets = _map->_tilesets;
        std::vector<const TMXTilesetInfo*> used;
        for (size_t i = 0; i < layer->_tiles.size(); ++i) {
            uint32_t raw = layer->_tiles[i];
            uint32_t gid = raw & ~TMXLayer::kFlipMask;
            if (gid == 0) continue;
            const TMXTilesetInfo* ts = nullptr;
            // Does not stop at the first match, because later sets start higher. With first gids 1
            // and 65, gid 70 ends at the second set and gid 64 at the first.
            for (const auto& s : sets) {
                if (s->firstGid <= gid) ts = s.get();
            }
            // With a width of 10, tile 23 is column 3, row 2. Rows count from the top but quads
            // from the bottom, so in a map of 10 rows of 32 pixels row 0 gets y = 288 and row 9
            // gets y = 0.
            long col = static_cast<long>(i) % _w, row = static_cast<long>(i) / _w;
            // ts stays null when the gid lies below all first gids. The second test catches gaps:
            // gid 64 in a set of 60 tiles starting at 1 has id 63 and is refused.
            if (!ts || gid - ts->firstGid >= ts->tileCount) {
                fail(e, "layer '" + layer->_layerName + "': the tile at column " + std::to_string(col) + ", row " +
                            std::to_string(row) + " has gid " + std::to_string(gid) + ", which no tileset holds");
            }
            // Records the texture once per tileset used, not once per tile; the quads themselves
            // carry plain pointers.
            if (std::find(used.begin(), used.end(), ts) == used.end()) {
                used.push_back(ts);
                layer->_textures.push_back(ts->texture);
            }
            TMXLayer::Quad q;
            q.texture = ts->texture.get();
            q.texRect = ts->getRectForGID(gid);
            // Tiles taller or wider than the grid stand on their cell's lower-left corner.
            q.quad = Rect(static_cast<float>(col * _tw), static_cast<float>((_h - 1 - row) * _th), ts->tileSize.width,
                          ts->tileSize.height);
            // The flags are read from raw, since gid has lost them.
            q.flipX = (raw & TMXLayer::kFlippedHorizontally) != 0;
            q.flipY = (raw & TMXLayer::kFlippedVertically) != 0;
            q.diagonal = (raw & TMXLayer::kFlippedDiagonally) != 0;
            layer->_quads.push_back(q);
        }
    }

    void readObjectGroup(const tinyxml2::XMLElement* e) {
        TMXObjectGroup* group = TMXObjectGroup::create();
        if (!group) throw TMXError("out of memory");
        group->setGroupName(text(e, "name"));
        group->setPositionOffset(Vec2(realNumber(e, "offsetx", 0), realNumber(e, "offsety", 0)));
        if (auto* props = e->FirstChildElement("properties")) readProperties(props, group->getProperties());
        float mapHeight = static_cast<float>(_h * _th);
        for (auto* o = e->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
            ValueMap object;
            if (auto* props = o->FirstChildElement("properties")) readProperties(props, object);
            float x = realNumber(o, "x", 0), y = realNumber(o, "y", 0);
            float width = realNumber(o, "width", 0), height = realNumber(o, "height", 0);
            if (width < 0 || height < 0) fail(o, "an object's width and height cannot be negative");
            // The file measures y downwards to the object's top; a tile object's y is its bottom edge.
            bool tileObject = o->Attribute("gid") != nullptr;
            // Gives the lower edge measured from the bottom of the map. In a map 320 pixels high,
            // a rectangle at y 64 with height 32 gets 320 - 64 - 32 = 224; a tile object with its
            // bottom at y 96 also gets 224.
            float upY = tileObject ? mapHeight - y : mapHeight - y - height;
            // What the map itself says wins over a custom property of the same name.
            object["name"] = Value(text(o, "name"));
            // The class attribute is consulted when type is absent, not when it is empty. With
            // neither, the entry is an empty string.
            object["type"] = Value(o->Attribute("type") ? text(o, "type") : text(o, "class"));
            object["x"] = Value(x);
            object["y"] = Value(upY);
            object["width"] = Value(width);
            object["height"] = Value(height);
            group->getObjects().push_back(Value(object));
        }
        // Added last, so a bad object throws before the group reaches the map.
        _map->_groups.push_back(group);
    }

    TMXTiledMap* _map;
    std::string _full;
    // Map size in tiles and tile size in pixels, valid once readMap has read the header; the other
    // readers depend on them.
    long _w = 0, _h = 0, _tw = 0, _th = 0;
    long _allTiles = 0;
};

// The boundary for TMXError: a refused file becomes one log line and a null result, so callers
// must test the pointer.
TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    try {
        return TMXMapBuilder::build(tmxFile);
    } catch (const TMXError& e) {
        log("TMXTiledMap '%s': %s", tmxFile.c_str(), e.what());
        return nullptr;
    }
}

}  // namespace engine
