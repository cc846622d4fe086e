#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}
class SpinWheel;

// The rest of the game's only door into the economy (namespace purchase).
// Main thread only, except rewardCoins and sayPropSailResult, which a host may call from
// its own thread: such a call is handed over once, through the host bridge, and runs on
// the main thread at the start of the next frame (before initPurchaseSystem too).
// The spellings (Reword, Creat, Nub, Sail, Verison) are kept: the game's interface names them so.
class purchaseAPI {
public:
    // Life cycle.
    static void initPurchaseSystem(std::string fileName, std::string secondFileName);
    static void stopPurchaseSystem();
    static void prepareToExit();
    static void enterBackGround();
    static void enterForeGround();

    // Lives.
    static void getCurDisplayTime(int& minutes, int& seconds);
    static int getCurLives();
    static bool costOneLife();
    static int getCurMaxLivesSpace();
    static bool isInUnlimitedTime();

    // Daily reward.
    static bool hasAlreadyGetDailyRewords();
    static int getRewordDaysCycle();
    static void getDailyRewordStuffs(int day, std::string& type, std::string& kind, int& count);
    static int getRewordDay();
    static void pullDownDailyRewordStuffs();

    // Coins and props.
    static void costCoins(std::string kind, int n);
    static void rewardCoins(std::string kind, int n);
    static void rewardProps(std::string name, int n);
    static int getCoinsCounts(std::string kind);
    static std::vector<std::string> getCoinKindNames();
    // Unused: kept because the game's interface names it.
    static engine::Scene* coinsShopCreat(std::string kind);
    static const char* isDirectlyIntoCoinShop();
    static std::vector<std::string> getPropKindNames();
    static bool usePropsWithPurchase(std::string name);
    static bool useProps(std::string name);
    static bool buyProps(std::string name);
    static void buyProps(std::string name, std::function<bool()> onDone);
    static std::string getPropPurchaseWay(std::string name);
    static int getPropsNub(std::string name);
    static float getPropPrice(std::string name);
    static void sayPropSailResult(std::string purchaseKey, bool ok);

    // Online time.
    // Unused: kept because the game's interface names it.
    static void getCurOnlineTime(int& minutes, int& seconds);
    static void resetOnlineTime();
    // Unused: kept because the game's interface names it.
    static bool hasGetOnlineBonus();

    // Configuration and the lucky wheel.
    static float getConfigVerison();
    static bool isFirstTimeLoginedToday();
    static SpinWheel* SpinWheelCreate(const char* picture, std::vector<std::string> sectorNames);
    static void setProbFromAnchorage(std::vector<int> percentages);
    static void startSpin(std::function<void(std::string)> onResult, bool flag);
    static void setSpinParams(float seconds, int turns, float curveCentre, float curveWidth);
};
