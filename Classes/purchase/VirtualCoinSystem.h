#pragma once

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {
class Scene;
}

namespace purchase {

// Coins bound to a product key of the host's store.
struct PurchaseKeyToVirtualCoin {
    std::string purchaseKey;
    std::string coinKind;
    int count = 0;
};

// One balance per coin kind in the encoded store; nothing is cached in memory.
class VirtualCoinSystem {
public:
    // `document` is the configuration's parsed document.
    static void startVirtualSystem(const rapidjson::Value& document);
    static int getCoinsCounts(const std::string& kind);
    // false, and nothing stored, when the balance would go below 0.
    static bool costCoins(const std::string& kind, int n);
    // Never fails: the balance is floored at 0 (and held within the integer range).
    static void addCoins(const std::string& kind, int n);
    static std::vector<std::string> getCoinKindNames() { return _coinKindNames; }
    // The spellings are kept: the game's interface names them so.
    static engine::Scene* creatCoinShop(const std::string& kind);
    static void addPurhcaseCoins(const std::string& purchaseKey);
    static std::string getSdKeyByKind(const std::string& kind);

    // Back to the values at program load (tests).
    static void reset();

    static std::vector<std::string> _coinKindNames;
    // Filled by the data-driven coin shop; owns its records.
    static std::vector<PurchaseKeyToVirtualCoin*> _purchaseKeyToVirtualCoinsArray;
    static std::map<std::string, engine::RefPtr<engine::Scene>> _coinSceneMap;
};

// The host's answer to a purchase started by the data-driven coin shop.
class purchasebuy {
public:
    static void buyProp(const std::string& purchaseKey);
    // The spelling is kept: the game's interface names it so.
    static void sayPropSailResult(const std::string& purchaseKey, bool ok);
    static bool isPurchaseSuccess(bool& arrived);

    static bool _isPurchaseSuccess;
    static bool _alreadyGetSailResult;
};

}  // namespace purchase
