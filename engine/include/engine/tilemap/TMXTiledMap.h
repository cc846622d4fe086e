#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Texture2D.h"
#include "engine/Value.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXObjectGroup.h"

namespace engine {

// A tileset of a map: tiles cut from one picture.
class TMXTilesetInfo : public Ref {
public:
    std::string name;
    uint32_t firstGid = 1;
    Size tileSize;
    int spacing = 0;
    int margin = 0;
    int columns = 0;
    uint32_t tileCount = 0;   // tiles the picture holds
    std::string imageSource;  // as the map names it
    RefPtr<Texture2D> texture;

    // The tile's rectangle in the picture (pixels from the top-left), for a gid of this set.
    Rect getRectForGID(uint32_t gid) const;
};

// An orthogonal TMX tile map (tile layers in CSV, base64, base64 + zlib or
// base64 + gzip; object groups; properties). Anchor (0, 0); the content size
// is the map in pixels. Its tile layers are its children, in file order, named
// as in the file.
class TMXTiledMap : public Node {
public:
    // nullptr, with a log line naming the file and the reason, when the map cannot be used.
    static TMXTiledMap* create(const std::string& tmxFile);

    // In tiles.
    const Size& getMapSize() const { return _mapSize; }
    // In pixels.
    const Size& getTileSize() const { return _tileSize; }
    TMXLayer* getLayer(const std::string& layerName) const;
    const std::vector<TMXLayer*>& getLayers() const { return _layers; }
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    const std::vector<RefPtr<TMXObjectGroup>>& getObjectGroups() const { return _groups; }
    const std::vector<RefPtr<TMXTilesetInfo>>& getTilesets() const { return _tilesets; }
    ValueMap& getProperties() { return _properties; }
    const ValueMap& getProperties() const { return _properties; }
    Value getProperty(const std::string& propertyName) const;
    // The map file's full path.
    const std::string& getFileName() const { return _fileName; }

private:
    friend class TMXMapBuilder;
    std::string _fileName;
    Size _mapSize;
    Size _tileSize;
    std::vector<TMXLayer*> _layers;  // children
    std::vector<RefPtr<TMXObjectGroup>> _groups;
    std::vector<RefPtr<TMXTilesetInfo>> _tilesets;
    ValueMap _properties;
};

}  // namespace engine
