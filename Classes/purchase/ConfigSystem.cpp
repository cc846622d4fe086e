#include "purchase/ConfigSystem.h"

#include <rapidjson/error/en.h>

#include "Utils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "purchase/Date.h"
#include "purchase/PurchaseLog.h"

namespace purchase {

ConfigSystem* ConfigSystem::_instance = nullptr;

namespace {

unsigned g_loadSerial = 0;

}  // namespace

ConfigSystem* ConfigSystem::getInstance()
{
    return _instance;
}

ConfigSystem::~ConfigSystem()
{
    if (_instance == this)
        _instance = nullptr;
}

void ConfigSystem::destroyInstance()
{
    ++g_loadSerial;  // a download still under way belongs to no configuration now
    if (_instance) {
        ConfigSystem* old = _instance;
        _instance = nullptr;
        old->release();
    }
}

ConfigSystem* ConfigSystem::LoadConfig(std::string fileName, std::string secondFileName)
{
    if (_instance)
        return _instance;  // the configuration never changes within a run
    ConfigSystem* config = new ConfigSystem();
    _instance = config;
    config->_serial = ++g_loadSerial;

    config->_defaultPlistName = "purchase_default.plist";
    config->_defaultPngName = "purchase_default.png";
    config->_onlinePlistName = "purchase_online.plist";
    config->_onlinePngName = "purchase_online.png";

    engine::FileUtils* files = engine::FileUtils::getInstance();
    config->_writablePath = files->getWritablePath();
    config->_configPath = files->fullPathForFilename(fileName);
    config->_secondPath = files->fullPathForFilename(secondFileName);
    config->_defaultPlistPath = config->_writablePath + config->_defaultPlistName;
    config->_defaultPngPath = config->_writablePath + config->_defaultPngName;

    bool loaded = false;
    if (files->isFileExist(config->_defaultPlistPath) && files->isFileExist(config->_defaultPngPath)) {
        loaded = config->LoadConfigWithAbosolutePath(config->_defaultPlistPath, config->_secondPath);
        if (!loaded)
            engine::log("purchase config: the installed update does not load, using the packaged %s",
                        fileName.c_str());
    }
    if (!loaded)
        loaded = config->LoadConfigWithAbosolutePath(config->_configPath, config->_secondPath);
    if (!loaded)
        engine::log("purchase config: no configuration could be loaded, every economy system stays off");
    return config;
}

bool ConfigSystem::readConfiguration(const std::string& path, rapidjson::Document& doc, std::string& why)
{
    if (path.empty()) {
        why = "file not found";
        return false;
    }
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(path);
    if (text.empty()) {
        why = "empty or unreadable file";
        return false;
    }
    const std::string json = Utils::decode(text);
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError()) {
        why = std::string("JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
              std::to_string(doc.GetErrorOffset());
        return false;
    }
    return checkConfiguration(doc, why);
}

bool ConfigSystem::LoadConfigWithAbosolutePath(const std::string& path, const std::string& secondPath)
{
    rapidjson::Document doc;
    std::string why;
    if (!readConfiguration(path, doc, why)) {
        engine::log("purchase config: %s does not load: %s", path.empty() ? "(no file)" : path.c_str(),
                    why.c_str());
        reportAssertLine("Classes/purchase/ConfigSystem", "LoadConfigWithAbosolutePath", __LINE__);
        return false;
    }
    takeConfiguration(doc, path);
    down(_plistURL, _onlinePlistName);
    return true;
}

void ConfigSystem::takeConfiguration(rapidjson::Document& doc, const std::string& path)
{
    _doc.Swap(doc);
    const rapidjson::Value& cfg = _doc["cfg_purchase"];

    // Before any system of the economy has run and moved the stamp.
    parseIfFirstLoginToday();

    parseLifeSystemConf(cfg["LifeSystem"]);
    parseDailyRewordSystemConf(cfg["DailyRewordSystem"]);
    parsePropSystemConf(cfg["PropSystem"]);
    parseVirtualCoinSystemConf(cfg["VirtualCoinSystem"]);
    parseSpinWheelConf(cfg["SpinWheel"]);

    _plistURL = _doc["PlistURL"].GetString();
    _version = textToFloat(_doc["Version"].GetString());

    const std::string shop = _doc["DirectlyShopStr"].GetString();
    _hasDirectlyShopStr = shop != "null";
    _directlyShopStr = _hasDirectlyShopStr ? shop : std::string();

    _loaded = true;
    _loadedPath = path;
}

void ConfigSystem::parseLifeSystemConf(const rapidjson::Value& s)
{
    _lifeActive = s["active"].GetBool();
    _initLives = s["initLives"].GetInt();
    _defaultMaxLives = s["defaultMaxLives"].GetInt();
    _oneLifeTime = s["oneLifeTime"].GetInt();
    _purchaseMaxLives = s["purchaseMaxLives"].GetInt();
    _unLimitedTime = s["unLimitedTime"].GetInt();
}

void ConfigSystem::parseDailyRewordSystemConf(const rapidjson::Value& s)
{
    _dailyActive = s["active"].GetBool();
    _dailyCycle = s["cycle"].GetInt();
    for (int d = 1; d <= _dailyCycle; ++d) {
        const rapidjson::Value& day = s[std::to_string(d).c_str()];
        auto data = std::make_unique<DailyRewordData>();
        data->type = day["type"].GetString();
        data->kind = day["kind"].GetString();
        data->count = day["count"].GetInt();
        _dailyArray.push_back(data.get());
        _ownedDays.push_back(std::move(data));
    }
}

void ConfigSystem::parsePropSystemConf(const rapidjson::Value& s)
{
    _propActive = s["active"].GetBool();
    const rapidjson::Value& all = s["AllProps"];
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

void ConfigSystem::parseVirtualCoinSystemConf(const rapidjson::Value& s)
{
    _virtualCoinActive = s["active"].GetBool();
}

void ConfigSystem::parseSpinWheelConf(const rapidjson::Value& s)
{
    _spinWheelActive = s["active"].GetBool();
    _probArr.clear();
    if (!_spinWheelActive)
        return;
    const rapidjson::Value& odds = s["probability"];
    for (auto it = odds.MemberBegin(); it != odds.MemberEnd(); ++it)
        _probArr.push_back(it->value.GetInt());
}

void ConfigSystem::parseIfFirstLoginToday()
{
    const struct tm now = Date::get_date_now();
    const struct tm stamp = *Date::get_last_login_date();
    _firstLoginToday = Date::isDateBehind(stamp, now);
}

void ConfigSystem::updateLoginTime()
{
    Date::storeCurrentDate();
    parseIfFirstLoginToday();
}

}  // namespace purchase
