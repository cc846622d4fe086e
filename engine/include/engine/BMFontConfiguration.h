#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Texture2D.h"

namespace engine {

struct BMFontChar {
    uint32_t id = 0;
    Rect rect;  // in the page texture, pixels, origin top-left
    float xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
};

// A parsed text ".fnt" bitmap font with its page textures loaded. Cached by path.
class BMFontConfiguration : public Ref {
public:
    // nullptr, with a log line naming the file (and line) on bad input.
    static BMFontConfiguration* create(const std::string& fntFile);
    static void purgeCache();
    // Parses text already read; pages are resolved next to `fntPath`.
    static BMFontConfiguration* createFromText(const std::string& text, const std::string& fntPath);

    float getLineHeight() const { return _lineHeight; }
    float getBase() const { return _base; }
    const BMFontChar* getChar(uint32_t id) const;
    float getKerning(uint32_t first, uint32_t second) const;
    Texture2D* getPageTexture(int page) const;
    const std::string& getPath() const { return _path; }
    size_t getCharCount() const { return _chars.size(); }

private:
    bool parse(const std::string& text, std::string& error);

    std::string _path;
    float _lineHeight = 0;
    float _base = 0;
    std::unordered_map<uint32_t, BMFontChar> _chars;
    std::unordered_map<uint64_t, float> _kernings;
    std::map<int, RefPtr<Texture2D>> _pages;
};

}  // namespace engine
