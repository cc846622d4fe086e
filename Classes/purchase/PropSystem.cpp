/*
 * Sells props and keeps their stock, taking prices and starting counts from the configuration
 * records and current counts from the encoded store. Lookups by name go through findOrLog, so an
 * unknown name is logged and changes nothing. A purchase runs from buyProps through
 * VirtualCoinSystem::costCoins to addProps, which raises a stock or acts on the lives. Life props
 * go to the running LifeSystem if there is one and to its stored values otherwise.
 */
#include "purchase/PropSystem.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/Log.h"
#include "purchase/LifeSystem.h"
#include "purchase/StageFileUtils.h"
#include "purchase/VirtualCoinSystem.h"

namespace purchase {
namespace {

// The range test is negated so that NaN, which fails both comparisons, also gives 0 instead of an
// undefined cast. A price of 2.99 costs 2 coins.
int priceInCoins(float price) {
    // Truncated like the screens do; the configuration check keeps prices far inside int.
    if (!(price > -2147483520.0f && price < 2147483520.0f)) return 0;
    return static_cast<int>(price);
}

}  // namespace

PropSystem* PropSystem::_instance = nullptr;

PropSystem* PropSystem::startPropSystem(const std::vector<PropDate*>& props) {
    stopPropSystem();
    PropSystem* system = new PropSystem();
    system->init();
    _instance = system;
    // The records are shared, not copied, and the destructor does not delete them, so they must
    // outlive this system.
    system->_props = props;
    for (const PropDate* p : props) system->_propNames.push_back(p->name);
    return system;
}

void PropSystem::stopPropSystem() {
    if (_instance) {
        PropSystem* old = _instance;
        _instance = nullptr;
        old->release();
    }
}

PropSystem::~PropSystem() {
    // An old system still referenced elsewhere may die after its successor has started; the test
    // keeps it from clearing the new pointer.
    if (_instance == this) _instance = nullptr;
}

std::string PropSystem::getSdKeyByName(const std::string& name) { return "SD_KEY_PURCHASE_PROP_" + name; }

PropDate* PropSystem::findPropByName(const std::string& name) const {
    for (PropDate* p : _props)
        if (p->name == name) return p;
    return nullptr;
}

PropDate* PropSystem::findOrLog(const std::string& name) const {
    PropDate* p = findPropByName(name);
    if (p == nullptr) engine::log("Purchase System >> unknown prop %s", name.c_str());
    return p;
}

int PropSystem::getPropsCount(const std::string& name) const {
    const PropDate* p = findOrLog(name);
    // initCount is a fallback for an absent entry and is not written here: with initCount 3, the
    // first useProps reads 3 and stores 2.
    return p ? StageFileUtils::getIntegerDataFromSD(getSdKeyByName(name).c_str(), p->initCount) : 0;
}

std::string PropSystem::getPropPurchaseWay(const std::string& name) const {
    const PropDate* p = findOrLog(name);
    return p ? p->purchaseWay : std::string();
}

float PropSystem::getPropPrice(const std::string& name) const {
    const PropDate* p = findOrLog(name);
    return p ? p->price : 0.0f;
}

bool PropSystem::useProps(const std::string& name) {
    const PropDate* p = findOrLog(name);
    if (p == nullptr || p->isPurchaseLives || p->isPurchaseUnlimitedLives || p->isPurchaseMaxLivesSpace || p->realTime)
        return false;
    const std::string key = getSdKeyByName(name);
    const int count = StageFileUtils::getIntegerDataFromSD(key.c_str(), p->initCount);
    if (count <= 0) return false;
    engine::trace("propName - %s, sdKey - %s, propCount - %d-------------", name.c_str(), key.c_str(), count);
    StageFileUtils::saveIntegerDataToSD(key.c_str(), count - 1);
    return true;
}

bool PropSystem::buyProps(const std::string& name) {
    const PropDate* p = findOrLog(name);
    if (p == nullptr) return false;  // nothing to sell: take no coins
    // Payment comes first: when the balance is short, costCoins stores nothing and no prop is
    // added.
    if (!VirtualCoinSystem::costCoins(p->purchaseWay, priceInCoins(p->price))) return false;
    addProps(name, p->purchaseCount);
    return true;
}

void PropSystem::buyProps(const std::string& name, const std::function<bool()>&) { findOrLog(name); }

bool PropSystem::usePropsWithPurchase(const std::string& name) {
    if (useProps(name)) return true;
    if (!buyProps(name)) return false;
    // The result is ignored because the coins are already spent: useProps returns false for a life
    // or real-time prop, yet the purchase went through.
    useProps(name);
    return true;
}

// n matters for stocked props alone; life props take their amounts from the configuration or the
// current maximum.
void PropSystem::addProps(const std::string& name, int n) {
    const PropDate* p = findOrLog(name);
    if (p == nullptr) return;
    ConfigSystem* config = ConfigSystem::getInstance();
    const int defaultMax = config ? config->getDefaultMaxLivesSpace() : 0;
    LifeSystem* life = LifeSystem::getInstance();
    if (p->isPurchaseLives) {
        if (life) life->addLives(life->getCurMaxLivesSpace());
        else LifeSystem::addStoredLives(defaultMax, LifeSystem::storedMaxLives(defaultMax));
    } else if (p->isPurchaseUnlimitedLives) {
        const int seconds = config ? config->getUnLimitedLivesTime() : 0;
        if (life) life->startUnlimitedLivesMode(seconds);
        else LifeSystem::startStoredUnlimited(seconds);
    } else if (p->isPurchaseMaxLivesSpace) {
        const int raised = config ? config->getPurchaseMaxLivesSpace() : 0;
        if (life) {
            // The maximum goes up first so that the refill on the next line reads the raised
            // value.
            life->addUpMaxLiveSpace(raised);
            life->addLives(life->getCurMaxLivesSpace());
        } else {
            LifeSystem::addUpStoredMaxLives(defaultMax, raised);
            LifeSystem::addStoredLives(defaultMax, LifeSystem::storedMaxLives(defaultMax));
        }
    } else if (p->realTime) {
        // The caller applies the effect after paying.
    } else {
        const std::string key = getSdKeyByName(name);
        // Summed in 64 bits and then clamped: a stock of INT_MAX plus 5 stays at INT_MAX instead
        // of overflowing.
        const int64_t stock = static_cast<int64_t>(StageFileUtils::getIntegerDataFromSD(key.c_str(), p->initCount)) + n;
        StageFileUtils::saveIntegerDataToSD(
            key.c_str(), static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, stock))));
    }
}

}  // namespace purchase
