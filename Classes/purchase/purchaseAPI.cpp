/*
 * Gives the game one entry point to the lives, coins, props, daily rewards, online time and lucky
 * wheel. initPurchaseSystem loads the configuration and starts the systems it enables; after that,
 * calls are forwarded to the system concerned. Many calls first check that their system is active,
 * but a failed check is only reported and the call carries on, so the code behind it still handles
 * an absent system. Between enterBackGround and enterForeGround no LifeSystem runs, and life
 * queries use the stored values. Two host answers may come from another thread and are moved to
 * the main one.
 */
#include "purchase/purchaseAPI.h"

#include <climits>

#include "SpinWheel.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "purchase/ConfigSystem.h"
#include "purchase/DailyRewordSystem.h"
#include "purchase/Date.h"
#include "purchase/LifeSystem.h"
#include "purchase/OnlineCounting.h"
#include "purchase/PropSystem.h"
#include "purchase/PurchaseLog.h"
#include "purchase/VirtualCoinSystem.h"

using namespace purchase;

namespace {

const char kLivesMessage[] = "Check the plist file, make sure LifeSystem is active !!!";
const char kDailyMessage[] = "Check the plist file, make sure DailyRewardSystem is active !!!";
const char kCoinsMessage[] = "Check the plist file, make sure VirtualCoinSystem is active !!!";
const char kPropsMessage[] = "Check the plist file, make sure PropSystem is active !!!";
const char kSource[] = "Classes/purchase/purchase";

// May be nullptr before a configuration is loaded, which is why the helpers below test it before
// asking anything.
ConfigSystem* config() { return ConfigSystem::getInstance(); }

bool livesActive() { return config() && config()->isLifeSystemActive(); }
bool dailyActive() { return config() && config()->isDailyRewordSystemActive(); }
bool coinsActive() { return config() && config()->isVirtualCoinsSystemActive(); }
bool propsActive() { return config() && config()->isPropSystemActive(); }

// Serves as the fallback for the stored life counts when no LifeSystem is running; it is 0 without
// a configuration.
int defaultMaxLives() { return config() ? config()->getDefaultMaxLivesSpace() : 0; }

// The prop system, or nullptr after a log line naming what could not be done.
PropSystem* props(const char* operation) {
    PropSystem* p = PropSystem::getInstance();
    if (p == nullptr) engine::log("Purchase System >> no prop system for %s", operation);
    return p;
}

// Returns nullptr after a log line when no wheel exists, so callers must test the result.
SpinWheel* wheel(const char* operation) {
    SpinWheel* w = SpinWheel::getInstance();
    if (w == nullptr) engine::log("Purchase System >> no lucky wheel for %s", operation);
    return w;
}

}  // namespace

// A macro and not a function, so that __func__ and __LINE__ name the calling method. It does not
// return from that method. The do-while wrapper makes it a single statement, usable with a
// semicolon after an unbraced if.
#define CHECK_ACTIVE(active, message)                                      \
    do {                                                                   \
        if (!(active)) reportAssert(message, kSource, __func__, __LINE__); \
    } while (0)

// ---- life cycle ----

void purchaseAPI::initPurchaseSystem(std::string fileName, std::string secondFileName) {
    // The configuration has to come first: the switches, defaults and record arrays used below are
    // all read from it.
    ConfigSystem* c = ConfigSystem::LoadConfig(fileName, secondFileName);
    if (c->isLifeSystemActive()) LifeSystem::creatLifeSystem(c->getDefaultMaxLivesSpace(), c->getDefaultOneLifeTime());
    if (c->isPropSystemActive()) PropSystem::startPropSystem(c->getPropDateArray());
    if (c->isVirtualCoinsSystemActive()) VirtualCoinSystem::startVirtualSystem(c->getDocument());
    if (c->isDailyRewordSystemActive()) DailyRewordSystem::init(c->getDailyRewordDateArray(), c->getDailyRewordCycle());
    // Started whatever the configuration says, since online time has no switch here.
    OnlineCounting::creatOnlineCounting();
}

void purchaseAPI::stopPurchaseSystem() {
    CHECK_ACTIVE(livesActive(), kLivesMessage);
    // stopLifeSystem stores the counters before destroying the system, and the date is stored
    // after them.
    LifeSystem::stopLifeSystem();
    Date::storeCurrentDate();
}

void purchaseAPI::prepareToExit() {
    // Stores the counters but leaves the system running, unlike stopPurchaseSystem. Having no
    // system is normal here, so nothing is reported.
    if (LifeSystem* life = LifeSystem::getInstance()) life->storeLifeSystemRelatives();
    Date::storeCurrentDate();
}

void purchaseAPI::enterBackGround() {
    CHECK_ACTIVE(livesActive(), kLivesMessage);
    // From here until enterForeGround, LifeSystem::getInstance returns nullptr and the life calls
    // below work on the store.
    LifeSystem::stopLifeSystem();
    // The counter is only stopped, not destroyed, so enterForeGround can resume the same instance.
    if (OnlineCounting* online = OnlineCounting::getInstance()) online->stopOnlineCounting();
    Date::storeCurrentDate();
}

void purchaseAPI::enterForeGround() {
    CHECK_ACTIVE(livesActive(), kLivesMessage);
    ConfigSystem* c = config();
    // creatLifeSystem returns a system that is already running, so a repeated foreground event
    // does not make a second one. Creating it also catches up on the time spent in the background.
    if (c && c->isLoaded()) LifeSystem::creatLifeSystem(c->getDefaultMaxLivesSpace(), c->getDefaultOneLifeTime());
    else engine::log("Purchase System >> no configuration, the lives stay as stored");
    if (OnlineCounting* online = OnlineCounting::getInstance()) online->resumeOnlineCounting();
}

// ---- lives ----

void purchaseAPI::getCurDisplayTime(int& minutes, int& seconds) {
    CHECK_ACTIVE(livesActive(), kLivesMessage);
    if (LifeSystem* life = LifeSystem::getInstance()) {
        life->getCurDisplayTime(minutes, seconds);
    } else {
        // Both outputs are set even without a system, so the caller never reads uninitialised
        // values.
        minutes = 0;
        seconds = 0;
    }
}

int purchaseAPI::getCurLives() {
    CHECK_ACTIVE(livesActive(), kLivesMessage);
    LifeSystem* life = LifeSystem::getInstance();
    // The running system and the store give the same kind of answer, so screens need not know
    // whether a LifeSystem exists.
    return life ? life->getCurLives() : LifeSystem::storedLives(defaultMaxLives());
}

bool purchaseAPI::costOneLife() {
    CHECK_ACTIVE(livesActive(), kLivesMessage);
    if (LifeSystem* life = LifeSystem::getInstance()) return life->costOneLife();
    // No system to tick: spend from the store, by the same rules.
    if (LifeSystem::storedUnlimited()) return true;
    // Unlimited mode was tested first, so a player with 0 lives can still play during it.
    // Otherwise 0 lives gives false and stores nothing, while 3 lives passes and one is taken off.
    if (LifeSystem::storedLives(defaultMaxLives()) < 1) return false;
    LifeSystem::addStoredLives(defaultMaxLives(), -1);
    return true;
}

int purchaseAPI::getCurMaxLivesSpace() {
    CHECK_ACTIVE(livesActive(), kLivesMessage);
    LifeSystem* life = LifeSystem::getInstance();
    return life ? life->getCurMaxLivesSpace() : LifeSystem::storedMaxLives(defaultMaxLives());
}

bool purchaseAPI::isInUnlimitedTime() {
    CHECK_ACTIVE(livesActive(), kLivesMessage);
    LifeSystem* life = LifeSystem::getInstance();
    // Without a running system the stored flag answers, the same one costOneLife consults.
    return life ? life->isInUnlimitedMode() : LifeSystem::storedUnlimited();
}

// ---- daily reward ----

bool purchaseAPI::hasAlreadyGetDailyRewords() {
    CHECK_ACTIVE(dailyActive(), kDailyMessage);
    return DailyRewordSystem::hasAlreadyGetDailyRewards();
}

int purchaseAPI::getRewordDaysCycle() {
    CHECK_ACTIVE(dailyActive(), kDailyMessage);
    return DailyRewordSystem::getRewordDaysCycle();
}

// The results come back through type, kind and count, which are handed on by reference.
void purchaseAPI::getDailyRewordStuffs(int day, std::string& type, std::string& kind, int& count) {
    CHECK_ACTIVE(dailyActive(), kDailyMessage);
    DailyRewordSystem::getDailyRewordStuffs(day, type, kind, count);
}

int purchaseAPI::getRewordDay() {
    CHECK_ACTIVE(dailyActive(), kDailyMessage);
    return DailyRewordSystem::getRewordDay();
}

void purchaseAPI::pullDownDailyRewordStuffs() {
    CHECK_ACTIVE(dailyActive(), kDailyMessage);
    DailyRewordSystem::pullDownDailyRewordStuffs();
}

// ---- coins and props ----

void purchaseAPI::costCoins(std::string kind, int n) {
    CHECK_ACTIVE(coinsActive(), kCoinsMessage);
    // A cost is a reward with the sign turned: 30 becomes -30. Negating INT_MIN would overflow, so
    // it is replaced by INT_MAX. No result comes back, so a caller that must know whether the
    // coins sufficed cannot learn it here.
    DailyRewordSystem::rewardCoins(kind, n == INT_MIN ? INT_MAX : -n);
}

void purchaseAPI::rewardCoins(std::string kind, int n) {
    // On another thread the whole call is queued and run again on the main one, where this test
    // fails and the reward is given.
    if (!engine::Director::getInstance()->isMainThread()) {
        // The host answers on its own thread; the store is the main thread's.
        engine::HostBridge::answerOnMainThread([kind, n]() { purchaseAPI::rewardCoins(kind, n); });
        // Without this return the reward would be given twice, once here and once by the queued
        // call.
        return;
    }
    CHECK_ACTIVE(coinsActive(), kCoinsMessage);
    DailyRewordSystem::rewardCoins(kind, n);
}

// Works on the calling thread with no hand-over like the one in rewardCoins, so call it from the
// main thread.
void purchaseAPI::rewardProps(std::string name, int n) {
    CHECK_ACTIVE(propsActive(), kPropsMessage);
    DailyRewordSystem::rewardProps(name, n);
}

int purchaseAPI::getCoinsCounts(std::string kind) {
    CHECK_ACTIVE(coinsActive(), kCoinsMessage);
    return VirtualCoinSystem::getCoinsCounts(kind);
}

std::vector<std::string> purchaseAPI::getCoinKindNames() {
    CHECK_ACTIVE(coinsActive(), kCoinsMessage);
    return VirtualCoinSystem::getCoinKindNames();
}

engine::Scene* purchaseAPI::coinsShopCreat(std::string kind) {
    CHECK_ACTIVE(coinsActive(), kCoinsMessage);
    // Gives nullptr for a kind that has no scene registered; otherwise the coin system keeps its
    // own reference to the scene.
    return VirtualCoinSystem::creatCoinShop(kind);
}

const char* purchaseAPI::isDirectlyIntoCoinShop() {
    CHECK_ACTIVE(coinsActive(), kCoinsMessage);
    // nullptr means that no configuration is loaded, so test it before using it as text.
    return config() ? config()->isDirectlyIntoCoinShop() : nullptr;
}

std::vector<std::string> purchaseAPI::getPropKindNames() {
    CHECK_ACTIVE(propsActive(), kPropsMessage);
    // Passing __func__ puts this method's name in the log line when there is no prop system.
    PropSystem* p = props(__func__);
    return p ? p->getPropKindNames() : std::vector<std::string>();
}

bool purchaseAPI::usePropsWithPurchase(std::string name) {
    CHECK_ACTIVE(propsActive(), kPropsMessage);
    PropSystem* p = props(__func__);
    // Without a prop system this is false and no coins are taken. True means a prop came out of
    // the stock or was just paid for.
    return p && p->usePropsWithPurchase(name);
}

bool purchaseAPI::useProps(std::string name) {
    CHECK_ACTIVE(propsActive(), kPropsMessage);
    PropSystem* p = props(__func__);
    return p && p->useProps(name);
}

bool purchaseAPI::buyProps(std::string name) {
    CHECK_ACTIVE(propsActive(), kPropsMessage);
    PropSystem* p = props(__func__);
    // False covers a missing prop system, an unknown prop and a balance that is too small; only
    // the log tells the first two apart.
    return p && p->buyProps(name);
}

void purchaseAPI::buyProps(std::string name, std::function<bool()> onDone) {
    CHECK_ACTIVE(propsActive(), kPropsMessage);
    if (PropSystem* p = props(__func__)) p->buyProps(name, onDone);
}

std::string purchaseAPI::getPropPurchaseWay(std::string name) {
    CHECK_ACTIVE(propsActive(), kPropsMessage);
    PropSystem* p = props(__func__);
    return p ? p->getPropPurchaseWay(name) : std::string();
}

int purchaseAPI::getPropsNub(std::string name) {
    CHECK_ACTIVE(propsActive(), kPropsMessage);
    PropSystem* p = props(__func__);
    // 0 stands for an empty stock as well as for a missing system or an unknown name.
    return p ? p->getPropsCount(name) : 0;
}

float purchaseAPI::getPropPrice(std::string name) {
    CHECK_ACTIVE(propsActive(), kPropsMessage);
    PropSystem* p = props(__func__);
    // A price of 0 may also mean an unknown prop or no prop system, so do not read it as free of
    // charge.
    return p ? p->getPropPrice(name) : 0.0f;
}

void purchaseAPI::sayPropSailResult(std::string purchaseKey, bool ok) {
    // The answer changes static flags and coin balances that have no lock, so it has to reach them
    // on the main thread. The key and result are captured by value because this call returns
    // before the queued one runs.
    if (!engine::Director::getInstance()->isMainThread()) {
        // A store answers on its own thread; the shop polling for it lives on the main one.
        engine::HostBridge::answerOnMainThread(
            [purchaseKey, ok]() { purchaseAPI::sayPropSailResult(purchaseKey, ok); });
        return;
    }
    CHECK_ACTIVE(propsActive(), kPropsMessage);
    // Credits the coins on success and sets the flags that the shop polls through
    // purchasebuy::isPurchaseSuccess.
    purchasebuy::sayPropSailResult(purchaseKey, ok);
}

// ---- online time ----

void purchaseAPI::getCurOnlineTime(int& minutes, int& seconds) {
    if (OnlineCounting* online = OnlineCounting::getInstance()) {
        online->getCurDisplayTime(minutes, seconds);
    } else {
        // Reported as 0:00 until initPurchaseSystem has created the counter.
        minutes = 0;
        seconds = 0;
    }
}

void purchaseAPI::resetOnlineTime() {
    if (OnlineCounting* online = OnlineCounting::getInstance()) online->resetOnlineCounting();
}

bool purchaseAPI::hasGetOnlineBonus() {
    OnlineCounting* online = OnlineCounting::getInstance();
    // Without a counter the bonus counts as not taken.
    return online && online->hasOnceGotBonus();
}

// ---- configuration and the lucky wheel ----

float purchaseAPI::getConfigVerison() { return config() ? config()->getConfigVerison() : 0.0f; }

bool purchaseAPI::isFirstTimeLoginedToday() { return config() && config()->isFirstTimeLoginedToday(); }

SpinWheel* purchaseAPI::SpinWheelCreate(const char* picture, std::vector<std::string> sectorNames) {
    // A null picture is passed on as an empty string.
    SpinWheel* w = SpinWheel::create(picture ? picture : "", sectorNames);
    // The configured probabilities are applied only when the wheel is switched on there; otherwise
    // the new wheel keeps its own.
    if (w && config() && config()->isSpinWheelActive()) w->setProbFromAnchorage(config()->getProbArr());
    return w;
}

void purchaseAPI::setProbFromAnchorage(std::vector<int> percentages) {
    if (SpinWheel* w = wheel(__func__)) w->setProbFromAnchorage(percentages);
}

void purchaseAPI::startSpin(std::function<void(std::string)> onResult, bool flag) {
    SpinWheel* w = wheel(__func__);
    // Returning before the update below leaves the login time untouched when there is no wheel to
    // spin.
    if (w == nullptr) return;
    // Updated before the spin begins, so it does not depend on onResult ever being called.
    if (config()) config()->updateLoginTime();
    w->startSpin(std::move(onResult), flag);
}

void purchaseAPI::setSpinParams(float seconds, int turns, float curveCentre, float curveWidth) {
    // Has an effect only once a wheel exists, so call SpinWheelCreate first; otherwise the values
    // are dropped after a log line.
    if (SpinWheel* w = wheel(__func__)) w->setSpinParams(seconds, turns, curveCentre, curveWidth);
}
