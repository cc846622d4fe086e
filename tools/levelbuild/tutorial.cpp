/*
 * Checks the tutorial JSON against the help steps of the levels and returns it as compact JSON.
 * The check runs both ways: each tip in the file must belong to a help step of its level, and each
 * help step must have a tip. The set of covered (level, tip) pairs links the two passes. Line
 * numbers for messages come from searching the raw text for a key.
 */
#include "tutorial.h"

#include "build_error.h"
#include "level_output.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <map>
#include <set>

namespace levelbuild {

namespace {

constexpr double kHolderW = 800, kHolderH = 1280;  // the tutorial holder, in design units

int lineAt(const std::string& text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// RapidJSON keeps no positions; find the member's key in the text instead.
int lineOfKey(const std::string& text, const std::string& key, size_t from = 0, size_t* at = nullptr) {
    const size_t pos = text.find("\"" + key + "\"", from);
    if (pos == std::string::npos) return 0;
    if (at) *at = pos;
    return lineAt(text, pos);
}

// Accepts one spelling per number: "level7" gives 7, while "level07", "level" and "level-1" are
// refused. Two different keys with the same prefix thus cannot mean the same index. Four digits at
// most keep atoi in range.
bool parseIndex(const std::string& name, const std::string& prefix, int& n) {
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) return false;
    const std::string digits = name.substr(prefix.size());
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    if (digits.size() > 1 && digits[0] == '0') return false;
    if (digits.size() > 4) return false;
    n = std::atoi(digits.c_str());
    return true;
}

bool parsePoint(const std::string& s, double& x, double& y) {
    // Five characters is the shortest point, "{0,0}".
    if (s.size() < 5 || s.front() != '{' || s.back() != '}') return false;
    const std::string body = s.substr(1, s.size() - 2);
    const size_t comma = body.find(',');
    if (comma == std::string::npos) return false;
    const std::string a = body.substr(0, comma), b = body.substr(comma + 1);
    char* end = nullptr;
    x = std::strtod(a.c_str(), &end);
    // The test for empty is needed because strtod consumes nothing of an empty string and leaves
    // end at its terminator, which would look like success.
    if (a.empty() || *end) return false;
    y = std::strtod(b.c_str(), &end);
    // A second comma ends up in b, where strtod stops, so "{1,2,3}" is refused.
    return !b.empty() && !*end;
}

}  // namespace

std::string tutorialJson(const std::string& file, const std::string& text, const std::vector<LevelSource>& levels) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError())
        throw BuildError(file, lineAt(text, doc.GetErrorOffset()),
                         std::string("not valid JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()));
    if (!doc.IsObject()) throw BuildError(file, 1, "the tutorial file must be one JSON object");

    std::map<int, const LevelSource*> byNumber;
    // Holds pointers into the caller's vector, which stays unchanged during this call.
    for (const LevelSource& lv : levels) byNumber[lv.number] = &lv;

    std::set<std::pair<int, int>> covered;  // (level, tip id)
    std::set<std::string> levelKeys;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        const std::string levelKey = m->name.GetString();
        size_t levelAt = 0;
        const int levelLine = lineOfKey(text, levelKey, 0, &levelAt);
        // RapidJSON keeps repeated members of an object, so duplicates have to be caught here.
        if (!levelKeys.insert(levelKey).second) throw BuildError(file, levelLine, "\"" + levelKey + "\" given twice");
        int index = 0;
        if (!parseIndex(levelKey, "level", index) || index > 99)
            throw BuildError(file, levelLine, "member \"" + levelKey + "\" is not \"level0\"..\"level99\"");
        // Undoes the shift made in levelTableJson(): "level0" is level 1 and "level99" is level
        // 100.
        const int number = index + 1;
        auto lv = byNumber.find(number);
        if (lv == byNumber.end())
            throw BuildError(file, levelLine,
                             "\"" + levelKey + "\" is level " + std::to_string(number) + ", which has no level source");
        if (!m->value.IsObject()) throw BuildError(file, levelLine, "\"" + levelKey + "\" must be an object of tips");
        for (auto t = m->value.MemberBegin(); t != m->value.MemberEnd(); ++t) {
            const std::string tipKey = t->name.GetString();
            // The same tip key can occur under several levels. Starting at this level's key keeps
            // the message from naming the line of an earlier level.
            const int tipLine = lineOfKey(text, tipKey, levelAt);
            int tip = 0;
            if (!parseIndex(tipKey, "tip_", tip))
                throw BuildError(file, tipLine, "member \"" + tipKey + "\" is not \"tip_%d\"");
            if (covered.count({number, tip})) throw BuildError(file, tipLine, "\"" + tipKey + "\" given twice");
            bool known = false;
            // The tip number depends on the finger drawn in the level source. Changing '^' to 'v'
            // in board step 1 moves its tip from 111 to 112, and the old key is then refused here.
            for (const HelpStep& step : lv->second->help) known = known || step.tipId() == tip;
            if (!known)
                throw BuildError(file, tipLine,
                                 "\"" + tipKey + "\": level " + std::to_string(number) +
                                     " has no help step whose tip is " + std::to_string(tip));
            if (!t->value.IsObject()) throw BuildError(file, tipLine, "\"" + tipKey + "\" must be an object");
            int fields = 0;
            for (auto f = t->value.MemberBegin(); f != t->value.MemberEnd(); ++f) {
                const std::string key = f->name.GetString();
                if (key != "role_pos" && key != "tip_pos" && key != "txt")
                    throw BuildError(file, tipLine, "\"" + tipKey + "\" has an unknown member \"" + key + "\"");
                if (!f->value.IsString())
                    throw BuildError(file, tipLine, "\"" + tipKey + "\"." + key + " must be a string");
                ++fields;
                const std::string v = f->value.GetString();
                if (key == "txt") {
                    if (v.empty()) throw BuildError(file, tipLine, "\"" + tipKey + "\".txt is empty");
                    // Only printable ASCII passes. Reading the bytes as unsigned puts those of
                    // multi-byte UTF-8 characters above 126, and line breaks fall below 32.
                    for (unsigned char c : v)
                        if (c < 32 || c > 126)
                            throw BuildError(file, tipLine,
                                             "\"" + tipKey + "\".txt holds a character the tutorial font lacks");
                } else {
                    double x = 0, y = 0;
                    if (!parsePoint(v, x, y))
                        throw BuildError(file, tipLine,
                                         "\"" + tipKey + "\"." + key + " \"" + v + "\" is not a point {x,y}");
                    // The edges count as on screen: {0,0} and {800,1280} are both accepted.
                    if (x < 0 || x > kHolderW || y < 0 || y > kHolderH)
                        throw BuildError(file, tipLine,
                                         "\"" + tipKey + "\"." + key + " " + v + " lies off the 800x1280 screen");
                }
            }
            if (fields != 3) throw BuildError(file, tipLine, "\"" + tipKey + "\" needs role_pos, tip_pos and txt");
            // Recorded after the tip's checks; since a failed check throws, a repeated key still
            // finds its first occurrence here.
            covered.insert({number, tip});
        }
    }

    // The other direction: a help step without a tip is reported at its "help" line in the level
    // source, not in the tutorial file. This also catches a level that has no object in the file
    // at all.
    for (const LevelSource& lv : levels)
        for (const HelpStep& step : lv.help)
            if (!covered.count({lv.number, step.tipId()}))
                throw BuildError(lv.file, step.line,
                                 "help step has no text: " + file + " needs \"level" + std::to_string(lv.number - 1) +
                                     "\" / \"tip_" + std::to_string(step.tipId()) + "\"");

    // Writing the parsed document out again drops the file's line breaks and indentation but keeps
    // the order of its members.
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    return out.GetString();
}

}  // namespace levelbuild
