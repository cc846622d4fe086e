/*
 * Loads bitmap fonts from the text form of the BMFont format: line height, glyph rectangles,
 * kerning pairs and page textures. create() finds the file and shares one configuration per full
 * path, while createFromText() does the building through parse(). Parsing reads line by line, then
 * checks that the parts fit together, and loads textures last. The first error rejects the whole
 * font and is logged with the font's path. After loading, the getters are plain lookups.
 */
#include "engine/BMFontConfiguration.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

constexpr double kMaxCoordinate = 1e6;
constexpr long kMaxCharId = 0x10FFFF;  // the last Unicode code point
constexpr long kMaxPage = 1023;

// The map is allocated once and not deleted, so no static destructor releases fonts while the
// process shuts down.
std::unordered_map<std::string, RefPtr<BMFontConfiguration>>& cache() {
    static auto* c = new std::unordered_map<std::string, RefPtr<BMFontConfiguration>>();
    return *c;
}

// "char id=65 x=2 file=\"a b.png\"" -> tag "char" and its key=value pairs.
bool splitLine(const std::string& line, std::string& tag, std::map<std::string, std::string>& pairs) {
    // Returns false for a key without '=' or a quote left open. A blank line is fine and yields an
    // empty tag, which the parser ignores. Carriage returns count as space, so files with Windows
    // line ends read the same.
    size_t i = 0, n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tag = line.substr(start, i - start);
    while (true) {
        skipSpace();
        if (i >= n) return true;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // The key ends at a space too, so "x = 5" is refused while "x=5" is read.
        if (i >= n || line[i] != '=') return false;
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            // Quotes let a value hold spaces, as in a file name. There are no escapes: the next
            // quote ends the value.
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t vs = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(vs, i - vs);
        }
        // When a key appears twice on a line, the last value wins.
        pairs[key] = value;
    }
}

// The text of `key`, or null when the line lacks it (an error only when it is required).
const std::string* valueOf(const std::map<std::string, std::string>& pairs, const char* key, bool required,
                           std::string& error) {
    // The pointer returned leads into the map, so it holds just as long as the caller's pairs do.
    auto it = pairs.find(key);
    if (it != pairs.end()) return &it->second;
    if (required) error = std::string("missing '") + key + "'";
    return nullptr;
}

// The whole text read as a number; false for an empty text or one with anything after the number.
bool parsed(const std::string& text, double& v) {
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    // For "12px" strtod stops at the 'p', so the text is refused and not read as 12.
    return !text.empty() && *end == '\0';
}

bool number(const std::map<std::string, std::string>& pairs, const char* key, float& out, bool required,
            std::string& error) {
    const std::string* text = valueOf(pairs, key, required, error);
    // A missing optional key counts as success and leaves out untouched, so the caller's starting
    // value serves as the default. whole() follows the same rule.
    if (!text) return !required;
    double v;
    if (!parsed(*text, v)) {
        error = std::string("bad value '") + *text + "' for '" + key + "'";
        return false;
    }
    // Sizes and positions of a glyph sheet: anything beyond this is no font, and would not fit a float.
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
        error = std::string("value '") + *text + "' for '" + key + "' is out of range";
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// A whole number within [lo, hi]: character ids, pages, kerning pairs.
bool whole(const std::map<std::string, std::string>& pairs, const char* key, long& out, bool required, long lo, long hi,
           std::string& error) {
    const std::string* text = valueOf(pairs, key, required, error);
    if (!text) return !required;
    double v;
    // "65" and "65.0" pass, "65.5" does not. Writing the test as !(v == floor) refuses nan too,
    // and the range check comes before the cast, so the value fits a long.
    if (!parsed(*text, v) || !(v == std::floor(v)) || v < lo || v > hi) {
        error = std::string("'") + key + "' must be a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi) + ", not '" + *text + "'";
        return false;
    }
    out = static_cast<long>(v);
    return true;
}

}  // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    // The full path is the cache key, so different names that lead to the same path share one
    // configuration.
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (full.empty()) {
        log("BMFont '%s': file not found", fntFile.c_str());
        return nullptr;
    }
    auto it = cache().find(full);
    if (it != cache().end()) return it->second.get();
    std::string text = FileUtils::getInstance()->getStringFromFile(full);
    BMFontConfiguration* config = createFromText(text, full);
    // A font that fails is not stored, so the next request reads the file again. The cache's
    // reference keeps a good one alive beyond the autorelease.
    if (config) cache()[full] = config;
    return config;
}

// Does not use the cache. The path need not be read from here; it names the font in the log and is
// the base for finding page files.
BMFontConfiguration* BMFontConfiguration::createFromText(const std::string& text, const std::string& fntPath) {
    BMFontConfiguration* config = new (std::nothrow) BMFontConfiguration();
    if (!config) return nullptr;
    config->_path = fntPath;
    std::string error;
    if (!config->parse(text, error)) {
        log("BMFont '%s': %s", fntPath.c_str(), error.c_str());
        // Deleted directly, because the object joins the autorelease pool just after a successful
        // parse. parse() fills members as it goes, so a failed object is half built and must not
        // be handed out.
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

// Drops the cache's own references; a font retained elsewhere lives on, and the next create() for
// its path builds a new one.
void BMFontConfiguration::purgeCache() { cache().clear(); }

bool BMFontConfiguration::parse(const std::string& text, std::string& error) {
    if (text.empty()) {
        error = "empty file";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool haveCommon = false;
    // Files are noted here and loaded at the end, so a font with a bad line costs no texture
    // loading.
    std::map<int, std::string> pageFiles;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string tag;
        std::map<std::string, std::string> kv;
        std::string where = "line " + std::to_string(lineNo) + ": ";
        if (!splitLine(line, tag, kv)) {
            // Quotes at most 60 characters, which keeps a huge or binary line from flooding the
            // log.
            error = where + "cannot read \"" + line.substr(0, 60) + "\"";
            return false;
        }
        if (tag == "common") {
            if (!number(kv, "lineHeight", _lineHeight, true, error) || !number(kv, "base", _base, false, error)) {
                error = where + error;
                return false;
            }
            if (_lineHeight <= 0) {
                error = where + "lineHeight must be above 0";
                return false;
            }
            haveCommon = true;
        } else if (tag == "page") {
            long id = 0;
            if (!whole(kv, "id", id, true, 0, kMaxPage, error)) {
                error = where + error;
                return false;
            }
            auto file = kv.find("file");
            if (file == kv.end() || file->second.empty()) {
                error = where + "page without a file";
                return false;
            }
            pageFiles[static_cast<int>(id)] = file->second;
        } else if (tag == "char") {
            BMFontChar c;
            float x = 0, y = 0, w = 0, h = 0;
            long id = 0, page = 0;
            // Offsets and page are optional: a missing offset keeps the value BMFontChar starts
            // with, and a missing page means page 0.
            if (!whole(kv, "id", id, true, 0, kMaxCharId, error) || !number(kv, "x", x, true, error) ||
                !number(kv, "y", y, true, error) || !number(kv, "width", w, true, error) ||
                !number(kv, "height", h, true, error) || !number(kv, "xoffset", c.xOffset, false, error) ||
                !number(kv, "yoffset", c.yOffset, false, error) || !number(kv, "xadvance", c.xAdvance, true, error) ||
                !whole(kv, "page", page, false, 0, kMaxPage, error)) {
                error = where + error;
                return false;
            }
            // number() lets negatives through because offsets and kerning need them, so position
            // and size are checked here. A width or height of 0 is allowed, as for a space.
            if (w < 0 || h < 0 || x < 0 || y < 0) {
                error = where + "negative character id, position or size";
                return false;
            }
            c.id = static_cast<uint32_t>(id);
            c.rect = Rect(x, y, w, h);
            c.page = static_cast<int>(page);
            // A character id listed twice keeps the last entry.
            _chars[c.id] = c;
        } else if (tag == "kerning") {
            long first = 0, second = 0;
            float amount = 0;
            if (!whole(kv, "first", first, true, 0, kMaxCharId, error) ||
                !whole(kv, "second", second, true, 0, kMaxCharId, error) ||
                !number(kv, "amount", amount, true, error)) {
                error = where + error;
                return false;
            }
            // Packs the pair into one key, first in the upper 32 bits: 65 and 86 give 65 * 2^32 +
            // 86, a different key from 86 and 65. The cast must come before the shift, since long
            // can be 32 bits wide. getKerning() builds its key the same way.
            _kernings[(static_cast<uint64_t>(first) << 32) | static_cast<uint32_t>(second)] = amount;
        }
        // "info", "chars", "kernings" and anything unknown carry nothing we need.
    }
    if (!haveCommon) {
        error = "no \"common\" line";
        return false;
    }
    if (pageFiles.empty()) {
        error = "no \"page\" line";
        return false;
    }
    if (_chars.empty()) {
        error = "no characters";
        return false;
    }
    // Checked after the last line, so characters may come before the page lines they refer to.
    for (const auto& [id, c] : _chars) {
        if (!pageFiles.count(c.page)) {
            error =
                "character " + std::to_string(id) + " is on page " + std::to_string(c.page) + ", which is not defined";
            return false;
        }
    }
    for (const auto& [id, file] : pageFiles) {
        // Page files are looked up relative to the font file.
        std::string path = FileUtils::getInstance()->fullPathFromRelativeFile(file, _path);
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
        if (!texture) {
            error = "cannot load page texture '" + file + "'";
            return false;
        }
        _pages[id] = texture;
    }
    return true;
}

// Null when the font lacks the character. The pointer leads into this configuration, so it must
// not outlive it.
const BMFontChar* BMFontConfiguration::getChar(uint32_t id) const {
    auto it = _chars.find(id);
    return it == _chars.end() ? nullptr : &it->second;
}

// A pair without an entry gets 0, so callers can add the result without checking.
float BMFontConfiguration::getKerning(uint32_t first, uint32_t second) const {
    auto it = _kernings.find((static_cast<uint64_t>(first) << 32) | second);
    return it == _kernings.end() ? 0 : it->second;
}

// Null for an unknown page. For the page of a character from getChar() there is a texture, since
// parse() fails otherwise.
Texture2D* BMFontConfiguration::getPageTexture(int page) const {
    auto it = _pages.find(page);
    return it == _pages.end() ? nullptr : it->second.get();
}

}  // namespace engine
