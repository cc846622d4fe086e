/*
 * Loads the promoted games once and keeps the list for the life of the program. shipped() finds
 * the file, decodes its text and hands it to parse(), which drops incomplete entries one by one
 * and fails only when there is no list. Any failure ends in an empty list and a log line.
 */
#include "MoreGames.h"

#include "JsonParse.h"
#include "Utils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "norrim/AdModel.h"

namespace {

const char kFile[] = "e_m.json";

// Rejects a missing key, a value that is no string and an empty string alike; out is then
// unchanged.
bool text(const rapidjson::Value& entry, const char* key, std::string& out) {
    auto it = entry.FindMember(key);
    if (it == entry.MemberEnd() || !it->value.IsString() || it->value.GetStringLength() == 0) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

}  // namespace

// Clears out first, so a failed parse leaves an empty list.
bool MoreGames::parse(const std::string& json, std::vector<MoreGame>& out, std::string& why) {
    out.clear();
    rapidjson::Document doc;
    if (!json::parseBounded(doc, json, why)) return false;
    const rapidjson::Value* games = nullptr;
    if (doc.IsObject()) {
        auto it = doc.FindMember("games");
        if (it != doc.MemberEnd() && it->value.IsArray()) games = &it->value;
    }
    if (!games) {
        why = "no list \"games\"";
        return false;
    }
    const rapidjson::Value& list = *games;
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        // Counts accepted entries, not positions: of six entries with the second incomplete, the
        // other five are all kept.
        if (out.size() == static_cast<size_t>(kCount)) {
            engine::log("MoreGames: %s lists %u games; the page shows the first %d", kFile, list.Size(), kCount);
            break;
        }
        MoreGame game;
        const rapidjson::Value& e = list[i];
        // the package id goes to the host as an event value, the link to the store: both must be plain
        if (!e.IsObject() || !text(e, "name", game.name) || !text(e, "package", game.package) ||
            !text(e, "link", game.link) || !text(e, "icon", game.icon) || !norrim::isPackageName(game.package)) {
            engine::log("MoreGames: game %u of %s is not whole (name, package, link, icon); left out", i, kFile);
            continue;
        }
        out.push_back(std::move(game));
    }
    return true;
}

const std::vector<MoreGame>& MoreGames::shipped() {
    // A static local is filled on the first call. A failed read is kept as well: later calls
    // return the same empty list without trying again.
    static const std::vector<MoreGame> games = [] {
        std::vector<MoreGame> read;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string path = files->fullPathForFilename(kFile);
        if (path.empty()) {
            engine::log("MoreGames: \"%s\" was not found; the more-games page stays empty", kFile);
            return read;
        }
        std::string why;
        if (!parse(Utils::decode(files->getStringFromFile(path)), read, why))
            engine::log("MoreGames: \"%s\" does not parse: %s", path.c_str(), why.c_str());
        return read;
    }();
    return games;
}
