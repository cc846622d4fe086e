/*
 * Reads a list of fonts, one per line, into checked recipes. A line is split into words, the first
 * being the name and the rest key=value pairs, which are gathered in a map so that repeated,
 * unknown and missing keys are found before the values are parsed. Glyphs come from a named set or
 * from decoded UTF-8 and end up sorted without repeats. The first error throws ListError, so the
 * caller gets a full list or none.
 */
#include "font_list.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "common/words.h"

namespace fontgen {
namespace {

[[noreturn]] void fail(const std::string& file, int line, const std::string& msg) {
    throw ListError(file + ":" + std::to_string(line) + ": " + msg);
}

// Takes #rrggbb or #rrggbbaa: "#ff8000" gives 255, 128, 0 with alpha 255. out changes only once
// every digit has been checked.
bool parseHexColour(const std::string& s, Rgba& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    auto byte = [&](size_t at) { return static_cast<uint8_t>(std::strtoul(s.substr(at, 2).c_str(), nullptr, 16)); };
    out.r = byte(1);
    out.g = byte(3);
    out.b = byte(5);
    out.a = s.size() == 9 ? byte(7) : 255;
    return true;
}

bool parseInt(const std::string& s, int& out) {
    // Six digits at most keep atoi inside int; a sign is no digit, so the result is not negative.
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::atoi(s.c_str());
    return true;
}

// UTF-8 to code points; false on a malformed sequence.
bool decodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte give the number of bytes that follow: 110 one, 1110 two,
        // 11110 three. Anything else above 0x7F, such as a stray continuation byte, is refused.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size()) return false;
        // The mask drops the length bits. For the bytes C3 A9, C3 & 1F is 3, and 3 << 6 | 29 gives
        // E9, all in hex but the shift.
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

}  // namespace

bool glyphSet(const std::string& name, std::vector<uint32_t>& out) {
    if (name == "numbers") {
        // What the counters print: scores, moves, "x3", "+5", "3/10", "12:34", "50%".
        for (char c : std::string("0123456789+-x/:%., ")) out.push_back(static_cast<unsigned char>(c));
        return true;
    }
    if (name == "ascii") {
        for (uint32_t c = 32; c <= 126; ++c) out.push_back(c);
        return true;
    }
    return false;
}

std::vector<FontRecipe> parseFontList(std::istream& in, const std::string& file) {
    std::vector<FontRecipe> recipes;
    std::set<std::string> names;
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        // Without this a blank line ending in CRLF would not count as blank, as '\r' is not among
        // the characters skipped below.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') continue;

        std::vector<std::string> tokens;
        if (!toolcommon::splitQuoted(text, tokens)) fail(file, lineNo, "unterminated quote");

        FontRecipe recipe;
        recipe.line = lineNo;
        recipe.name = tokens[0];
        // Catches a line whose name was forgotten, such as one starting with size=32, before the
        // check of characters gives a vaguer message.
        if (recipe.name.find('=') != std::string::npos)
            fail(file, lineNo, "a line starts with the font's name, got '" + recipe.name + "'");
        if (recipe.name.empty()) fail(file, lineNo, "a line starts with the font's name, got an empty one");
        for (char c : recipe.name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
                fail(file, lineNo, "bad font name '" + recipe.name + "' (letters, digits, '_' and '-' only)");
        if (!names.insert(recipe.name).second) fail(file, lineNo, "font '" + recipe.name + "' is listed twice");

        std::map<std::string, std::string> kv;
        for (size_t i = 1; i < tokens.size(); ++i) {
            // The first '=' splits, so a value may contain more of them: glyphs=a=b has the value
            // a=b.
            size_t eq = tokens[i].find('=');
            if (eq == std::string::npos || eq == 0) fail(file, lineNo, "expected key=value, got '" + tokens[i] + "'");
            std::string key = tokens[i].substr(0, eq);
            if (!kv.emplace(key, tokens[i].substr(eq + 1)).second) fail(file, lineNo, "key '" + key + "' given twice");
        }
        static const std::set<std::string> known = {"font", "size", "glyphs", "fill", "outline", "stroke"};
        // Unknown keys are checked before missing ones, so a misspelt key is itself named in the
        // message.
        for (const auto& [key, value] : kv)
            if (!known.count(key)) fail(file, lineNo, "unknown key '" + key + "'");
        // After this check the kv[...] lookups of these keys find real entries instead of adding
        // empty ones.
        for (const char* required : {"font", "size", "glyphs", "fill"})
            if (!kv.count(required)) fail(file, lineNo, std::string("missing key '") + required + "'");

        recipe.fontFile = kv["font"];
        if (recipe.fontFile.empty()) fail(file, lineNo, "empty font file");

        if (!parseInt(kv["size"], recipe.size) || recipe.size < 6 || recipe.size > 256)
            fail(file, lineNo, "size must be a whole number of pixels from 6 to 256, got '" + kv["size"] + "'");

        const std::string& glyphs = kv["glyphs"];
        if (!glyphSet(glyphs, recipe.glyphs)) {
            // Anything else is the literal list of characters.
            if (!decodeUtf8(glyphs, recipe.glyphs) || glyphs.empty())
                fail(file, lineNo, "glyphs must be 'numbers', 'ascii' or a quoted list of characters");
        }
        // unique drops only neighbouring repeats, so sorting comes first: the list "hello" becomes
        // e, h, l, o.
        std::sort(recipe.glyphs.begin(), recipe.glyphs.end());
        recipe.glyphs.erase(std::unique(recipe.glyphs.begin(), recipe.glyphs.end()), recipe.glyphs.end());

        const std::string& fill = kv["fill"];
        size_t colon = fill.find(':');
        if (colon == std::string::npos) {
            if (!parseHexColour(fill, recipe.fillTop)) fail(file, lineNo, "bad fill colour '" + fill + "'");
            recipe.fillBottom = recipe.fillTop;
        } else if (!parseHexColour(fill.substr(0, colon), recipe.fillTop) ||
                   !parseHexColour(fill.substr(colon + 1), recipe.fillBottom)) {
            fail(file, lineNo, "bad fill '" + fill + "' (#rrggbb or #top:#bottom)");
        }

        // count is 0 or 1 here, so unequal means that just one of the two was given.
        if (kv.count("outline") != kv.count("stroke")) fail(file, lineNo, "outline and stroke go together");
        if (kv.count("outline")) {
            if (!parseHexColour(kv["outline"], recipe.outline))
                fail(file, lineNo, "bad outline colour '" + kv["outline"] + "'");
            // No lower limit is checked because parseInt refuses signs.
            if (!parseInt(kv["stroke"], recipe.stroke) || recipe.stroke > 16)
                fail(file, lineNo, "stroke must be 0 to 16 pixels, got '" + kv["stroke"] + "'");
        }
        recipes.push_back(std::move(recipe));
    }
    // getline ends the loop at the end of the file and on a read error alike; bad() tells them
    // apart.
    if (in.bad()) throw ListError(file + ": read error");
    if (recipes.empty()) throw ListError(file + ": no fonts listed");
    return recipes;
}

}  // namespace fontgen
