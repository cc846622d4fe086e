#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace purchase {

// One prop of "AllProps"; owned by the configuration, shared by pointer with the prop system.
struct PropDate {
    std::string name;
    int initCount = 0;
    int purchaseCount = 0;
    std::string purchaseWay;
    float price = 0;
    bool realTime = false;
    bool isPurchaseLives = false;
    bool isPurchaseUnlimitedLives = false;
    bool isPurchaseMaxLivesSpace = false;
};

// One day of the reward cycle; owned by the configuration, shared with the daily reward.
// The spelling is kept: the game's interface names it so.
struct DailyRewordData {
    std::string type;
    std::string kind;
    int count = 0;
};

// The section members named "1" .. "cycle", in day order (null where one is missing).
using DayMembers = std::vector<const rapidjson::Value*>;

// Limits of the update download (each download takes a copy when it starts).
struct DownloadLimits {
    long timeoutMs = 60000;    // whole transfer, connecting included
    long lowSpeedSeconds = 5;  // abort below 1 byte per second for this long (0: never)
    long maxBytes = 4L << 20;  // body size cap
    int renameAttempts = 3;
};

// The economy's configuration: read once at start-up from the packaged "e_c.json"
// or from an installed update, then never changed. Also runs the update download.
class ConfigSystem : public engine::Ref {
public:
    static ConfigSystem* LoadConfig(std::string fileName, std::string secondFileName);
    static ConfigSystem* getInstance();

    // Reads, decodes, parses and checks the file; on failure nothing of it is taken
    // and false is returned (with a log line naming the reason).
    // The packaged file (`packaged`) is taken system by system: a system with a bad value stays
    // off and the others run; an installed update must pass whole.
    // The spelling is kept: the game's interface names it so.
    bool LoadConfigWithAbosolutePath(const std::string& path, const std::string& secondPath, bool packaged = false);

    void parseLifeSystemConf(const rapidjson::Value& section);
    void parseDailyRewordSystemConf(const rapidjson::Value& section);
    void parsePropSystemConf(const rapidjson::Value& section);
    void parseVirtualCoinSystemConf(const rapidjson::Value& section);
    void parseSpinWheelConf(const rapidjson::Value& section);

    bool isLifeSystemActive() const { return _lifeActive; }
    // Unused: kept because the game's interface names it.
    int getInitLives() const { return _initLives; }
    int getDefaultMaxLivesSpace() const { return _defaultMaxLives; }
    int getDefaultOneLifeTime() const { return _oneLifeTime; }
    int getPurchaseMaxLivesSpace() const { return _purchaseMaxLives; }
    int getUnLimitedLivesTime() const { return _unLimitedTime; }
    bool isDailyRewordSystemActive() const { return _dailyActive; }
    int getDailyRewordCycle() const { return _dailyCycle; }
    std::vector<DailyRewordData*> getDailyRewordDateArray() const { return _dailyArray; }
    bool isVirtualCoinsSystemActive() const { return _virtualCoinActive; }
    std::vector<PropDate*> getPropDateArray() const { return _propArray; }
    bool isPropSystemActive() const { return _propActive; }
    std::vector<int> getProbArr() const { return _probArr; }
    bool isSpinWheelActive() const { return _spinWheelActive; }
    // nullptr when "DirectlyShopStr" is "null".
    const char* isDirectlyIntoCoinShop() const { return _hasDirectlyShopStr ? _directlyShopStr.c_str() : nullptr; }
    // The spelling is kept: the game's interface names it so.
    float getConfigVerison() const { return _version; }
    bool isFirstTimeLoginedToday() const { return _firstLoginToday; }
    // A configuration was taken (packaged or installed); false when both failed.
    bool isLoaded() const { return _loaded; }
    const rapidjson::Document& getDocument() const { return _doc; }
    const std::string& getPlistURL() const { return _plistURL; }
    const std::string& getPngURL() const { return _pngURL; }
    const std::string& getLoadedPath() const { return _loadedPath; }

    void parseIfFirstLoginToday();
    void updateLoginTime();

    // The update download (ConfigDownload.cpp).
    void down(const std::string& url, const std::string& fileName);
    // Runs on the main thread once a download has been saved under `fileName`.
    void onGetFinished(const std::string& fileName);
    // What a download's completion (on the main thread) calls once its file is in place:
    // onGetFinished, when the configuration that started the download is still the one in use.
    static void finishOnMainThread(unsigned serial, const std::string& fileName);

    // Longest daily-reward cycle a configuration may have: a year.
    static constexpr int kMaxDailyCycle = 366;
    // Finds the days of a daily-reward section in one pass over its members.
    static DayMembers dayMembers(const rapidjson::Value& section, int cycle);

    // Checks a parsed configuration: every member the economy reads, of its type and
    // in range. `why` names the first fault.
    static bool checkConfiguration(const rapidjson::Value& root, std::string& why);
    // The packaged file's check, system by system: the parts that pass (bits below), each
    // fault of the others in `faults`. A bad value switches off only the system it belongs to.
    enum : unsigned {
        kLivesPart = 1,
        kDailyPart = 2,
        kPropsPart = 4,
        kCoinsPart = 8,
        kWheelPart = 16,
        kTopPart = 32,  // PlistURL, Version, DirectlyShopStr
        kAllParts = 63
    };
    static unsigned checkSystems(const rapidjson::Value& root, std::vector<std::string>& faults);
    // Reads `path`, decodes and parses it into `doc`, then checks it.
    static bool readConfiguration(const std::string& path, rapidjson::Document& doc, std::string& why);
    // Reads, decodes and parses `path` into `doc` without the check.
    static bool parseConfiguration(const std::string& path, rapidjson::Document& doc, std::string& why);
    // The C library's reading of a text number, but never infinite or NaN.
    static float textToFloat(const char* text);

    static void setDownloadLimits(const DownloadLimits& limits);
    static DownloadLimits getDownloadLimits();
    // Update downloads sent whose completion has not run yet (for tests that wait for them).
    static int runningDownloads();

    // Drops the singleton (tests start each case clean); late download results are ignored.
    static void destroyInstance();

    ~ConfigSystem() override;

private:
    ConfigSystem() = default;
    void takeConfiguration(rapidjson::Document& doc, const std::string& path, unsigned parts = kAllParts);
    void installOnlinePlist();
    void installBoth();

    static ConfigSystem* _instance;

    bool _hasDirectlyShopStr = false;
    std::string _directlyShopStr;
    rapidjson::Document _doc;

    std::string _defaultPlistName, _defaultPngName, _onlinePlistName, _onlinePngName;
    std::string _plistURL, _pngURL;
    float _version = 0;
    std::string _writablePath;
    std::string _configPath, _secondPath;
    std::string _defaultPlistPath, _defaultPngPath;
    std::string _loadedPath;

    bool _lifeActive = false;
    int _initLives = 0, _defaultMaxLives = 0, _oneLifeTime = 0, _purchaseMaxLives = 0, _unLimitedTime = 0;

    bool _dailyActive = false;
    int _dailyCycle = 0;
    std::vector<DailyRewordData*> _dailyArray;

    bool _virtualCoinActive = false;
    bool _propActive = false;
    std::vector<PropDate*> _propArray;

    bool _spinWheelActive = false;
    std::vector<int> _probArr;

    bool _firstLoginToday = false;
    bool _loaded = false;
    unsigned _serial = 0;  // which load a download belongs to

    std::vector<std::unique_ptr<PropDate>> _ownedProps;
    std::vector<std::unique_ptr<DailyRewordData>> _ownedDays;
};

}  // namespace purchase
