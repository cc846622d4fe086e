/*
 * Keeps one coin balance per kind in the encoded store and credits coins when the host reports a
 * sale. Balance changes read the stored value, compute in 64 bits and write it back, so there is
 * no cached copy to keep in step. For a host purchase, buyProp clears two static flags,
 * sayPropSailResult credits the coins and sets them, and isPurchaseSuccess lets the shop poll
 * them.
 */
#include "purchase/VirtualCoinSystem.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "purchase/CoinShop.h"
#include "purchase/StageFileUtils.h"

namespace purchase {

std::vector<std::string> VirtualCoinSystem::_coinKindNames;
std::vector<PurchaseKeyToVirtualCoin*> VirtualCoinSystem::_purchaseKeyToVirtualCoinsArray;
std::map<std::string, engine::RefPtr<engine::Scene>> VirtualCoinSystem::_coinSceneMap;

bool purchasebuy::_isPurchaseSuccess = false;
bool purchasebuy::_alreadyGetSailResult = false;

void VirtualCoinSystem::reset() {
    _coinKindNames.clear();
    // The array holds raw owning pointers, so the records are deleted before the array is cleared.
    for (PurchaseKeyToVirtualCoin* p : _purchaseKeyToVirtualCoinsArray) delete p;
    _purchaseKeyToVirtualCoinsArray.clear();
    _coinSceneMap.clear();
    purchasebuy::_isPurchaseSuccess = false;
    purchasebuy::_alreadyGetSailResult = false;
}

std::string VirtualCoinSystem::getSdKeyByKind(const std::string& kind) {
    return "PURCHASE_SD_KEY_VIRTUAL_COIN_SYS_" + kind + "_COIN_COUNT";
}

void VirtualCoinSystem::startVirtualSystem(const rapidjson::Value& document) {
    // Emptied first so that a second start does not list the kinds twice.
    _coinKindNames.clear();
    const rapidjson::Value& shops = document["cfg_purchase"]["VirtualCoinSystem"]["AllShops"];
    for (auto it = shops.MemberBegin(); it != shops.MemberEnd(); ++it) {
        const std::string kind = it->name.GetString();
        _coinKindNames.push_back(kind);
        // getCoinsCounts falls back to 0, not to this count, so a new player's starting balance
        // has to be written below to be seen at all.
        const int initCount = it->value["initCount"].GetInt();
        const std::string key = getSdKeyByKind(kind);
        // A new player's balance is written once, so later starts keep what was spent.
        if (StageFileUtils::getIntegerDataFromSD(key.c_str(), initCount) == initCount)
            StageFileUtils::saveIntegerDataToSD(key.c_str(), initCount);
    }
    engine::trace("coin kinds ----- %d", static_cast<int>(_coinKindNames.size()));
}

int VirtualCoinSystem::getCoinsCounts(const std::string& kind) {
    return StageFileUtils::getIntegerDataFromSD(getSdKeyByKind(kind).c_str(), 0);
}

bool VirtualCoinSystem::costCoins(const std::string& kind, int n) {
    // With 50 coins and a cost of 80 this is -30, so the call is refused and the 50 remain.
    const int64_t left = static_cast<int64_t>(getCoinsCounts(kind)) - n;
    if (left < 0) return false;
    StageFileUtils::saveIntegerDataToSD(getSdKeyByKind(kind).c_str(),
                                        static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    return true;
}

void VirtualCoinSystem::addCoins(const std::string& kind, int n) {
    // Unlike costCoins, a negative n larger than the balance is accepted: 50 plus -80 is stored as
    // 0.
    const int64_t sum = static_cast<int64_t>(getCoinsCounts(kind)) + n;
    StageFileUtils::saveIntegerDataToSD(getSdKeyByKind(kind).c_str(),
                                        static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(sum, INT_MAX))));
}

engine::Scene* VirtualCoinSystem::creatCoinShop(const std::string& kind) {
    auto it = _coinSceneMap.find(kind);
    if (it == _coinSceneMap.end()) return nullptr;
    // The scene is reused between visits, so its label is refreshed to the present balance before
    // it is shown.
    if (auto* shop = dynamic_cast<CoinShop*>(it->second->getChildByTag(CoinShop::kShopTag))) shop->updateCoinLabel();
    // The map keeps its reference; the caller gets a borrowed pointer.
    return it->second.get();
}

void VirtualCoinSystem::addPurhcaseCoins(const std::string& purchaseKey) {
    // The loop does not stop at the first match, so one product key can credit several coin kinds.
    for (const PurchaseKeyToVirtualCoin* p : _purchaseKeyToVirtualCoinsArray)
        if (p->purchaseKey == purchaseKey) addCoins(p->coinKind, p->count);
}

void purchasebuy::buyProp(const std::string&) {
    // Clears the previous answer, which the polling shop would otherwise take for this purchase's
    // result.
    _isPurchaseSuccess = false;
    _alreadyGetSailResult = false;
}

void purchasebuy::sayPropSailResult(const std::string& purchaseKey, bool ok) {
    _alreadyGetSailResult = true;
    if (ok) {
        VirtualCoinSystem::addPurhcaseCoins(purchaseKey);
        _isPurchaseSuccess = true;
    } else {
        _isPurchaseSuccess = false;
    }
}

bool purchasebuy::isPurchaseSuccess(bool& arrived) {
    // A false result means failure only when arrived is true; before that the answer is still
    // pending.
    arrived = _alreadyGetSailResult;
    return _isPurchaseSuccess;
}

}  // namespace purchase
