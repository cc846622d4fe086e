#pragma once
#include <set>
#include <string>
#include <unordered_map>

#include "engine/SpriteFrame.h"
#include "engine/Value.h"

namespace engine {

// Sprite frames by name, loaded from property-list sprite sheets ("frames" +
// "metadata"; formats 0 to 3 of the common sheet layout).
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Texture named by the sheet's metadata, next to the plist.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // nullptr when unknown.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return _frames.size(); }
    // Changes whenever a frame is added, replaced or removed: what was looked up by name
    // under an older number may be stale.
    unsigned long long getGeneration() const { return _generation; }

private:
    SpriteFrameCache() = default;
    void addFrames(const ValueMap& dict, Texture2D* texture, const std::string& plist);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
    std::unordered_map<std::string, std::set<std::string>> _framesByPlist;
    unsigned long long _generation = 0;
};

}  // namespace engine
