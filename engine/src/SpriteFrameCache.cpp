/*
 * Loads sprite sheets, each a plist plus a texture, and hands out their frames by name. The
 * addSpriteFramesWithFile() overloads differ in how they find the texture and all lead to
 * addFrames(), which reads the sheet's format and fills _frames. _framesByPlist records which
 * names each plist brought in; it serves both to skip sheets already loaded and to remove a
 * sheet's frames together. _generation goes up when frames are added or removed, so a changed
 * value tells that earlier lookups may be out of date.
 */
#include "engine/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

// "{{x,y},{w,h}}" and "{x,y}": the numbers in order.
bool numbers(const std::string& text, size_t want, std::vector<float>& out) {
    // Only the count and order of the numbers matter; the nesting of the braces is not checked.
    // "{{2,3},{40,50}}" gives 2, 3, 40, 50. Empty text gives no numbers and fails the count at the
    // end.
    out.clear();
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot converts nothing and leaves end at p, which would otherwise loop
            // forever.
            if (end == p || !std::isfinite(v)) return false;
            out.push_back(v);
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
        } else {
            return false;
        }
    }
    return out.size() == want;
}

bool rectFrom(const ValueMap& m, const char* key, Rect& r) {
    auto it = m.find(key);
    std::vector<float> n;
    if (it == m.end() || !numbers(it->second.asString(), 4, n)) return false;
    r = Rect(n[0], n[1], n[2], n[3]);
    // A negative size fails, though r has been written by then, so callers must go by the result.
    return r.size.width >= 0 && r.size.height >= 0;
}

bool pointFrom(const ValueMap& m, const char* key, Vec2& p) {
    auto it = m.find(key);
    std::vector<float> n;
    if (it == m.end() || !numbers(it->second.asString(), 2, n)) return false;
    p = Vec2(n[0], n[1]);
    return true;
}

// Clears ok on a missing or non-finite number and never sets it, so one flag can collect the
// outcome of several calls.
float floatOf(const ValueMap& m, const char* key, bool& ok) {
    auto it = m.find(key);
    if (it == m.end()) {
        ok = false;
        return 0;
    }
    float v = it->second.asFloat();
    if (!std::isfinite(v)) ok = false;  // a size of 1e300 is no frame
    return v;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();  // lives for the process
    return instance;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // Sheets are known by the exact string passed in; another spelling of the same path counts as
    // another sheet.
    if (isSpriteFramesWithFileLoaded(plist)) return;
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (dict.empty()) return;  // already logged
    std::string textureName;
    auto meta = dict.find("metadata");
    if (meta != dict.end()) {
        const ValueMap& m = meta->second.asValueMap();
        auto real = m.find("realTextureFileName");
        auto named = m.find("textureFileName");
        if (real != m.end()) textureName = real->second.asString();
        else if (named != m.end()) textureName = named->second.asString();
    }
    // With no texture named in the metadata, the plist's own name is used. The folder is cut off
    // because the name is resolved next to the plist's full path: "ui/hud.plist" gives
    // "ui/hud.png", then "hud.png".
    if (textureName.empty()) {
        size_t dot = plist.find_last_of('.');
        textureName = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
        size_t slash = textureName.find_last_of('/');
        if (slash != std::string::npos) textureName = textureName.substr(slash + 1);
    }
    std::string texturePath = FileUtils::getInstance()->fullPathFromRelativeFile(textureName, full);
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: '%s': cannot load its texture '%s'", plist.c_str(), textureName.c_str());
        return;
    }
    addFrames(dict, texture, plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    if (isSpriteFramesWithFileLoaded(plist)) return;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureFile);
    if (!texture) {
        log("SpriteFrameCache: '%s': cannot load its texture '%s'", plist.c_str(), textureFile.c_str());
        return;
    }
    addSpriteFramesWithFile(plist, texture);
}

// The caller supplies the texture, so any texture name in the plist's metadata is ignored.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture || isSpriteFramesWithFileLoaded(plist)) return;
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (!dict.empty()) addFrames(dict, texture, plist);
}

void SpriteFrameCache::addFrames(const ValueMap& dict, Texture2D* texture, const std::string& plist) {
    auto framesIt = dict.find("frames");
    if (framesIt == dict.end() || framesIt->second.getType() != Value::Type::MAP) {
        log("SpriteFrameCache: '%s' has no \"frames\" dict", plist.c_str());
        return;
    }
    // A sheet without metadata or without a format entry is read as format 0.
    int format = 0;
    auto meta = dict.find("metadata");
    if (meta != dict.end()) {
        const ValueMap& m = meta->second.asValueMap();
        auto f = m.find("format");
        if (f != m.end()) format = f->second.asInt();
    }
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: '%s' uses sheet format %d, which is not supported", plist.c_str(), format);
        return;
    }
    // This lookup creates the entry that marks the plist as loaded, so it comes after the checks
    // above: a sheet rejected there can be tried again. A sheet whose frames are all skipped still
    // counts as loaded.
    std::set<std::string>& names = _framesByPlist[plist];
    for (const auto& [name, value] : framesIt->second.asValueMap()) {
        const ValueMap& f = value.asValueMap();
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        bool ok = true;
        // Format 0 keeps each number under its own key. Formats 1 and 2 pack them into brace
        // strings, and only 2 honours the rotated flag. Format 3 is packed too, under other key
        // names.
        if (format == 0) {
            rect = Rect(floatOf(f, "x", ok), floatOf(f, "y", ok), floatOf(f, "width", ok), floatOf(f, "height", ok));
            offset = Vec2(floatOf(f, "offsetX", ok), floatOf(f, "offsetY", ok));
            original = Size(floatOf(f, "originalWidth", ok), floatOf(f, "originalHeight", ok));
            ok = ok && rect.size.width >= 0 && rect.size.height >= 0;
        } else if (format == 1 || format == 2) {
            Vec2 source;
            ok = rectFrom(f, "frame", rect) && pointFrom(f, "offset", offset) && pointFrom(f, "sourceSize", source);
            original = Size(source.x, source.y);
            auto r = f.find("rotated");
            rotated = format == 2 && r != f.end() && r->second.asBool();
        } else {
            Vec2 source;
            ok = rectFrom(f, "textureRect", rect) && pointFrom(f, "spriteOffset", offset) &&
                 pointFrom(f, "spriteSourceSize", source);
            original = Size(source.x, source.y);
            auto r = f.find("textureRotated");
            rotated = r != f.end() && r->second.asBool();
        }
        // One bad frame does not stop the rest of the sheet.
        if (!ok) {
            log("SpriteFrameCache: '%s': frame '%s' is malformed; skipped", plist.c_str(), name.c_str());
            continue;
        }
        // Names are shared by all sheets, so a later frame replaces an earlier one of the same
        // name.
        _frames[name] = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        ++_generation;
        names.insert(name);
    }
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _framesByPlist.count(plist) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    _frames[name] = frame;
    ++_generation;
}

// Returns null for an unknown name without logging. The pointer is borrowed from the cache, so
// retain it to keep it past a removal.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second.get();
}

// The plist that brought the frame in stays marked as loaded.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    _frames.erase(name);
    ++_generation;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = _framesByPlist.find(plist);
    if (it == _framesByPlist.end()) return;
    // The set of names lives inside the entry, so the entry is erased only after this loop.
    for (const std::string& name : it->second) _frames.erase(name);
    _framesByPlist.erase(it);
    ++_generation;
}

// Forgets the loaded plists as well, so each sheet can be loaded again.
void SpriteFrameCache::removeSpriteFrames() {
    _frames.clear();
    _framesByPlist.clear();
    ++_generation;
}

}  // namespace engine
