/*
 * Loads the level table from "e_g.json" and shares it as one static array of Level records. On the
 * first successful call, getLevels decodes and parses the file, reads each row's members as
 * strings, turns them into numbers, a point and code lists, and builds a Level that keeps its own
 * copies. Rows are taken in order and reading stops at the first missing or unusable one, so the
 * filled entries have no gaps and the rest stay null.
 */
#include "Level.h"

#include "LevelCodes.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "JsonParse.h"
#include "Utils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// Owns the records. Entry 0 doubles as the loaded flag, so a failed load is tried again on the
// next call.
Level* s_levels[Level::kLevels] = {};

// Codes, weights, counts and moves all lie far inside this; beyond it a number is bad data
// (and ten such counts could no longer be summed in an int).
constexpr long kMaxItem = 1000000;

// The leading whole number of `text`, read as atoi reads it ("x" is 0, "12a" is 12), but a
// number beyond +-kMaxItem is refused instead of overflowing.
bool leadingNumber(const std::string& text, int* out) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // The limit is checked after each digit, so v never exceeds 10000009 and cannot overflow even
    // a 32-bit long. "1000000" passes and "1000001" is refused, leaving *out untouched.
    long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > kMaxItem) return false;
    }
    *out = static_cast<int>(negative ? -v : v);
    // Text without digits, the empty string included, succeeds as 0; a missing member therefore
    // reads as 0.
    return true;
}

// Splits "a:b,c:d" into (code, value) pairs; empty items between commas are skipped.
// At most `limit` items are kept; the rest are dropped with a log line.
int parseList(const std::string& text, int limit, std::vector<std::pair<int, int>>& out, const char* what, int level) {
    size_t start = 0;
    int dropped = 0;
    // For "35:3,36:2" the cuts fall at 4 and 9, the text's size; start then becomes 10 and the
    // loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) continue;
        // The limit is compared with what `out` holds, so `out` must come in empty. Items refused
        // as out of range take up no place.
        if (static_cast<int>(out.size()) >= limit) {
            ++dropped;
            continue;
        }
        size_t colon = item.find(':');
        // Without a colon the whole item is the code and the value reads as 0: "35" gives (35, 0),
        // and "35:3:7" gives (35, 3).
        std::string first = item.substr(0, colon);
        std::string second = colon == std::string::npos ? std::string() : item.substr(colon + 1);
        // a second ':' ends the value, as a cut at every ':' would
        size_t colon2 = second.find(':');
        if (colon2 != std::string::npos) second = second.substr(0, colon2);
        int code = 0, value = 0;
        if (!leadingNumber(first, &code) || !leadingNumber(second, &value)) {
            log("Level %d: %s item \"%s\" is out of range; dropped", level + 1, what, item.substr(0, 40).c_str());
            continue;
        }
        out.emplace_back(code, value);
    }
    if (dropped > 0) {
        log("Level %d: %d %s items over the limit of %d dropped", level + 1, dropped, what, limit);
    }
    return static_cast<int>(out.size());
}

// Reads "{640, 200}" with or without braces. A missing y becomes 0; a missing x gives the default
// point.
Point parsePoint(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '{') ++p;
    char* end = nullptr;
    float x = std::strtof(p, &end);
    if (end == p) return Point();
    p = end;
    while (*p == ' ' || *p == ',') ++p;
    float y = std::strtof(p, &end);
    if (end == p) y = 0;
    // strtof also accepts "inf" and "nan", which would spoil every position computed from them.
    if (!std::isfinite(x) || !std::isfinite(y)) return Point();
    return Point(x, y);
}

// A missing member is silently empty, while one of another JSON type is logged and then treated as
// empty. A move count written as a bare number thus reads as 0.
std::string stringMember(const rapidjson::Value& row, const char* key, int level) {
    auto it = row.FindMember(key);
    if (it == row.MemberEnd()) return std::string();
    if (!it->value.IsString()) {
        log("Level %d: \"%s\" is not a string", level + 1, key);
        return std::string();
    }
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace

// Copies both arrays, so the caller may pass locals, as getLevels does. The type argument is
// ignored, and a count of 0 leaves its pointer null.
Level::Level(Point pos_, int /*type*/, int moves_, int showNum_, _Show* show_, int targetNum_, _Target* targets_)
    : pos(pos_), moves(moves_), showNum(showNum_), targetNum(targetNum_) {
    if (showNum > 0) {
        show = new _Show[showNum];
        std::memcpy(show, show_, sizeof(_Show) * showNum);
    }
    if (targetNum > 0) {
        targets = new _Target[targetNum];
        std::memcpy(targets, targets_, sizeof(_Target) * targetNum);
    }
}

Level::~Level() {
    delete[] show;
    delete[] targets;
}

// Sums in 64 bits and clamps: two counts of 2000000000 give INT_MAX instead of wrapping.
int Level::GetTargetSum() const {
    long long sum = 0;  // counts are bounded when read; this stays safe for records made by hand
    for (int i = 0; i < targetNum; ++i) sum += targets[i].count;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

int Level::TranslateType(int code) { return translateLevelCode(code); }

// The returned array is never null, but its entries can be, so callers must check each one.
Level** Level::getLevels() {
    if (s_levels[0]) return s_levels;
    trace("........................%s:%d", "getLevels", 34);
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename("e_g.json");
    std::string text = path.empty() ? std::string() : files->getStringFromFile(path);
    if (path.empty()) log("Level: the level table \"e_g.json\" was not found");
    std::string json = Utils::decode(text);
    trace("........................%s:%d", "getLevels", 44);

    rapidjson::Document doc;
    std::string why;
    if (!json::parseBounded(doc, json, why) || !doc.IsObject()) {
        // A file that was not found has already been logged, and its empty text fails to parse
        // here as well.
        if (!path.empty())
            log("Level: the level table \"%s\" does not parse: %s", path.c_str(),
                why.empty() ? "not an object" : why.c_str());
        return s_levels;
    }
    for (int n = 0; n < kLevels; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "level%d", n);
        auto it = doc.FindMember(key);
        if (it == doc.MemberEnd() || !it->value.IsObject()) break;
        const rapidjson::Value& row = it->value;
        int type = 0, moves = 0;
        if (!leadingNumber(stringMember(row, "type", n), &type) ||
            !leadingNumber(stringMember(row, "move", n), &moves)) {
            log("Level %d: its type or moves are out of range; the table stops here", n + 1);
            break;
        }
        Point pos = parsePoint(stringMember(row, "pos", n));

        std::vector<std::pair<int, int>> items;
        _Show show[kMaxShow];
        int showNum = parseList(stringMember(row, "show", n), kMaxShow, items, "spawn", n);
        // The array has room because parseList was given its size as the limit. "35:3" becomes
        // {BOX_TYPE_BLUE, 3}; an unknown code keeps its entry with type 0.
        for (int i = 0; i < showNum; ++i) show[i] = {TranslateType(items[i].first), items[i].second};

        // Leftover spawn items would count against the target limit and be read as targets.
        items.clear();
        _Target targets[kMaxTargets];
        int targetNum = parseList(stringMember(row, "targets", n), kMaxTargets, items, "target", n);
        for (int i = 0; i < targetNum; ++i) targets[i] = {TranslateType(items[i].first), items[i].second};

        delete s_levels[n];
        s_levels[n] = new Level(pos, type, moves, showNum, show, targetNum, targets);
    }
    return s_levels;
}

// Frees the records, so pointers taken from getLevels earlier must not be used afterwards.
void Level::resetLevelsForTest() {
    for (auto& level : s_levels) {
        delete level;
        level = nullptr;
    }
}
