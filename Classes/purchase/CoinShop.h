#pragma once

#include <string>
#include <vector>

#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Value.h"

namespace engine {
class Label;
class Scene;
}  // namespace engine

namespace purchase {

// A coin shop for one coin kind whose screen is described by a key-value tree:
//   "bg": {"picName": frame, "child": {elements}}
//   element: {"pos": "{x, y}", "type": "button"|"label"|"picture", "hasChild": bool, ["child": {elements}]}
//   button: "picName", "buttonKey" ("close", "buy", other); unless "close": "purchaseKey", "count"
//   label: "labelScale", "labelType" ("static" with "labelStr", or "coins"), "labelName" (font)
//   picture: "picName"
// A "buy" button disables every button until the purchase's result has been reported
// (purchaseAPI::sayPropSailResult, which credits the coins bound to the key).
class CoinShop : public engine::Layer {
public:
    static constexpr int kShopTag = 1000;

    // A new scene holding a shop (tag 1000) with its own copy of the tree; the screen is
    // built by initUI. The scene comes with one extra reference that belongs to the caller,
    // so a prepared shop survives being popped and can be shown again.
    // The spelling is kept: the game's interface names it so.
    // Unused: kept because the game's interface names it.
    static engine::Scene* creatScene(const engine::ValueMap* tree, const std::string& coinKind);
    ENGINE_CREATE_FUNC(CoinShop)
    ~CoinShop() override;
    bool init() override;
    void onEnter() override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    // Builds (or builds again) the screen from the tree.
    void initUI();
    void addChildMap(engine::ValueMap elements, engine::Node* parent);
    void menuCallBack(engine::Ref* sender, const std::string& buttonKey, const std::string& purchaseKey, int count);
    void setMenusEnabled(bool enabled);
    void queryPurchaseUpdate(float dt);
    void updateCoinLabel();
    void updateCoins(float dt);

    engine::Label* getCoinsLabel() const { return m_coins_label; }
    const std::vector<engine::RefPtr<engine::Menu>>& getMenus() const { return m_menus; }
    bool isWaiting() const;

private:
    void close();
    // One element into `parent`; false (logged with its name) when it is malformed.
    bool addElement(const std::string& name, const engine::ValueMap& element, engine::Node* parent);
    void registerPurchaseKey(const std::string& purchaseKey, int count);

    engine::ValueMap m_tree;
    std::string m_coin_kind;
    engine::Label* m_coins_label = nullptr;  // inside the built tree
    std::vector<engine::RefPtr<engine::Menu>> m_menus;
    engine::Node* m_background = nullptr;  // a child; the built screen
    engine::RefPtr<engine::EventListenerKeyboard> m_keys;
    bool m_closing = false;
};

}  // namespace purchase
