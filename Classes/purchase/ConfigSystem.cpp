#include "purchase/ConfigSystem.h"

#include "JsonParse.h"
#include "Utils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "purchase/Date.h"
#include "purchase/PurchaseLog.h"

namespace purchase {

ConfigSystem* ConfigSystem::_instance = nullptr;

namespace {

// Raised by each load and by each destroyInstance, so a serial stays with one load: load gives 1,
// destroy 2, the next load 3. A download started under 1 then no longer matches.
unsigned g_loadSerial = 0;

}  // namespace

ConfigSystem* ConfigSystem::getInstance() { return _instance; }

ConfigSystem::~ConfigSystem() {
    // destroyInstance has already cleared the pointer. The test keeps the end of an older object
    // from clearing a newer instance.
    if (_instance == this) _instance = nullptr;
}

void ConfigSystem::destroyInstance() {
    ++g_loadSerial;  // a download still under way belongs to no configuration now
    if (_instance) {
        ConfigSystem* old = _instance;
        // Cleared before the release, so getInstance no longer hands out the object while it is
        // being given up.
        _instance = nullptr;
        old->release();
    }
}

ConfigSystem* ConfigSystem::LoadConfig(std::string fileName, std::string secondFileName) {
    // This also holds after a failed load: the object stays with isLoaded() false, and new file
    // names are ignored until destroyInstance.
    if (_instance) return _instance;  // the configuration never changes within a run
    ConfigSystem* config = new ConfigSystem();
    _instance = config;
    // Must be set before the loading below, because down() copies the serial into the download it
    // starts.
    config->_serial = ++g_loadSerial;

    config->_defaultPlistName = "purchase_default.plist";
    config->_defaultPngName = "purchase_default.png";
    config->_onlinePlistName = "purchase_online.plist";
    config->_onlinePngName = "purchase_online.png";

    engine::FileUtils* files = engine::FileUtils::getInstance();
    config->_writablePath = files->getWritablePath();
    config->_configPath = files->fullPathForFilename(fileName);
    config->_secondPath = files->fullPathForFilename(secondFileName);
    // The names are appended directly, so the writable path has to end with its own separator.
    config->_defaultPlistPath = config->_writablePath + config->_defaultPlistName;
    config->_defaultPngPath = config->_writablePath + config->_defaultPngName;

    bool loaded = false;
    // The update counts only as a pair; with either file missing the packaged configuration is
    // used.
    if (files->isFileExist(config->_defaultPlistPath) && files->isFileExist(config->_defaultPngPath)) {
        loaded = config->LoadConfigWithAbosolutePath(config->_defaultPlistPath, config->_secondPath);
        if (!loaded)
            engine::log("purchase config: the installed update does not load, using the packaged %s", fileName.c_str());
    }
    // A refused update has left no values behind, since fields are filled only after the checks
    // pass, so this second attempt starts from the defaults.
    if (!loaded) loaded = config->LoadConfigWithAbosolutePath(config->_configPath, config->_secondPath, true);
    if (!loaded) engine::log("purchase config: no configuration could be loaded, every economy system stays off");
    return config;
}

bool ConfigSystem::readConfiguration(const std::string& path, rapidjson::Document& doc, std::string& why) {
    // The check runs only on a document that parsed, and `why` comes from the first step that
    // failed.
    return parseConfiguration(path, doc, why) && checkConfiguration(doc, why);
}

bool ConfigSystem::parseConfiguration(const std::string& path, rapidjson::Document& doc, std::string& why) {
    if (path.empty()) {
        why = "file not found";
        return false;
    }
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(path);
    if (text.empty()) {
        why = "empty or unreadable file";
        return false;
    }
    // Packaged, installed and downloaded files all pass through here, so an update has to be
    // encoded the same way as the packaged file.
    const std::string json = Utils::decode(text);
    return json::parseBounded(doc, json, why);
}

bool ConfigSystem::LoadConfigWithAbosolutePath(const std::string& path, const std::string& secondPath, bool packaged) {
    rapidjson::Document doc;
    std::string why;
    // An installed update passes whole or not at all, so it keeps all the bits; only the packaged
    // branch narrows them.
    unsigned parts = kAllParts;
    bool ok;
    if (packaged) {
        ok = parseConfiguration(path, doc, why);
        if (ok) {
            std::vector<std::string> faults;
            parts = checkSystems(doc, faults);
            // takeConfiguration indexes cfg_purchase without looking, so its absence must fail the
            // load here, whichever parts passed.
            if (!doc.IsObject() || !doc.HasMember("cfg_purchase") || !doc["cfg_purchase"].IsObject()) {
                ok = false;  // nothing of the economy in it at all
                why = faults.empty() ? "no cfg_purchase object" : faults.front();
            } else {
                for (const std::string& fault : faults)
                    engine::log("purchase config: %s: %s; that part stays off", path.c_str(), fault.c_str());
            }
        }
    } else {
        ok = readConfiguration(path, doc, why);
    }
    if (!ok) {
        engine::log("purchase config: %s does not load: %s", path.empty() ? "(no file)" : path.c_str(), why.c_str());
        reportAssertLine("Classes/purchase/ConfigSystem", "LoadConfigWithAbosolutePath", __LINE__);
        return false;
    }
    takeConfiguration(doc, path, parts);
    // Needs the address that takeConfiguration has just set. With an empty address down() only
    // logs, and the load still counts as a success.
    down(_plistURL, _onlinePlistName);
    return true;
}

void ConfigSystem::takeConfiguration(rapidjson::Document& doc, const std::string& path, unsigned parts) {
    // Swapping hands over the parsed tree without copying it. From here on the values must be read
    // from _doc, as the caller's document holds the former content.
    _doc.Swap(doc);
    const rapidjson::Value& cfg = _doc["cfg_purchase"];

    // Before any system of the economy has run and moved the stamp.
    parseIfFirstLoginToday();

    // The section parsers read members without testing them, so a part may be parsed only when its
    // bit is set. A skipped part keeps its defaults and stays inactive: 59, which is 63 without 4,
    // leaves the props off.
    if (parts & kLivesPart) parseLifeSystemConf(cfg["LifeSystem"]);
    if (parts & kDailyPart) parseDailyRewordSystemConf(cfg["DailyRewordSystem"]);
    if (parts & kPropsPart) parsePropSystemConf(cfg["PropSystem"]);
    if (parts & kCoinsPart) parseVirtualCoinSystemConf(cfg["VirtualCoinSystem"]);
    if (parts & kWheelPart) parseSpinWheelConf(cfg["SpinWheel"]);

    // These members are read whatever kTopPart says, so a missing or non-text one falls back
    // instead of failing.
    auto textOf = [this](const char* name, const char* fallback) -> std::string {
        auto it = _doc.FindMember(name);
        return it != _doc.MemberEnd() && it->value.IsString() ? it->value.GetString() : fallback;
    };
    _plistURL = textOf("PlistURL", "");
    // Without a Version the configuration counts as 0, so an online file with any version above 0
    // is newer.
    _version = textToFloat(textOf("Version", "0").c_str());

    const std::string shop = textOf("DirectlyShopStr", "null");
    _hasDirectlyShopStr = shop != "null";
    _directlyShopStr = _hasDirectlyShopStr ? shop : std::string();

    _loaded = true;
    _loadedPath = path;
}

void ConfigSystem::parseLifeSystemConf(const rapidjson::Value& s) {
    _lifeActive = s["active"].GetBool();
    _initLives = s["initLives"].GetInt();
    _defaultMaxLives = s["defaultMaxLives"].GetInt();
    _oneLifeTime = s["oneLifeTime"].GetInt();
    _purchaseMaxLives = s["purchaseMaxLives"].GetInt();
    _unLimitedTime = s["unLimitedTime"].GetInt();
}

void ConfigSystem::parseDailyRewordSystemConf(const rapidjson::Value& s) {
    _dailyActive = s["active"].GetBool();
    _dailyCycle = s["cycle"].GetInt();
    const DayMembers days = dayMembers(s, _dailyCycle);
    for (const rapidjson::Value* found : days) {
        const rapidjson::Value& day = *found;  // the check made sure every day is there
        auto data = std::make_unique<DailyRewordData>();
        data->type = day["type"].GetString();
        data->kind = day["kind"].GetString();
        data->count = day["count"].GetInt();
        _dailyArray.push_back(data.get());
        _ownedDays.push_back(std::move(data));
    }
}

void ConfigSystem::parsePropSystemConf(const rapidjson::Value& s) {
    _propActive = s["active"].GetBool();
    const rapidjson::Value& all = s["AllProps"];
    // Props keep the order of the file, and the member's key becomes the prop's name.
    for (auto it = all.MemberBegin(); it != all.MemberEnd(); ++it) {
        const rapidjson::Value& p = it->value;
        auto prop = std::make_unique<PropDate>();
        prop->name = it->name.GetString();
        prop->initCount = p["initCount"].GetInt();
        prop->purchaseCount = p["purchaseCount"].GetInt();
        prop->purchaseWay = p["purchaseWay"].GetString();
        prop->price = textToFloat(p["price"].GetString());
        prop->realTime = p["realTime"].GetBool();
        prop->isPurchaseLives = p["isPurchaseLives"].GetBool();
        prop->isPurchaseMaxLivesSpace = p["isPurchaseMaxLivesSpace"].GetBool();
        prop->isPurchaseUnlimitedLives = p["isPurchaseUnlimitedLives"].GetBool();
        _propArray.push_back(prop.get());
        _ownedProps.push_back(std::move(prop));
    }
}

void ConfigSystem::parseVirtualCoinSystemConf(const rapidjson::Value& s) { _virtualCoinActive = s["active"].GetBool(); }

void ConfigSystem::parseSpinWheelConf(const rapidjson::Value& s) {
    _spinWheelActive = s["active"].GetBool();
    _probArr.clear();
    // A wheel that is off leaves the list empty, and its odds are not even looked up.
    if (!_spinWheelActive) return;
    const rapidjson::Value& odds = s["probability"];
    // Only the order of the members counts, not their keys: {"a": 10, "b": 90} gives 10, 90.
    for (auto it = odds.MemberBegin(); it != odds.MemberEnd(); ++it) _probArr.push_back(it->value.GetInt());
}

void ConfigSystem::parseIfFirstLoginToday() {
    const struct tm now = Date::get_date_now();
    const struct tm stamp = *Date::get_last_login_date();
    _firstLoginToday = Date::isDateBehind(stamp, now);
}

void ConfigSystem::updateLoginTime() {
    // Stored first, so that the flag is worked out again from the new stamp.
    Date::storeCurrentDate();
    parseIfFirstLoginToday();
}

}  // namespace purchase
