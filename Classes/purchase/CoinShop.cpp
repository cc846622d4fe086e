/*
 * Builds a coin-selling screen from a key-value tree and runs its purchases. initUI clears the old
 * screen, places the background and hands its elements to addChildMap, which calls addElement for
 * each; an element with children leads back into addChildMap, so nesting is handled by recursion.
 * While buttons are built, their purchase keys are bound to coins in a list shared through
 * VirtualCoinSystem. A tap on "buy" disables the menus, starts the purchase and polls for its
 * result, and the poll enables them again. The scene from creatScene shows nothing until initUI
 * has run, and initUI may be run again to rebuild it.
 */
#include "purchase/CoinShop.h"

#include <cstdio>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "purchase/VirtualCoinSystem.h"

namespace purchase {

namespace {

// Timer names. The poll and the label refresh run under separate names, so ending one leaves the
// other running, and isScheduled(kPoll) can tell whether a purchase is pending.
const char kPoll[] = "CoinShop.poll";
const char kCoins[] = "CoinShop.coins";

// Tells whether the key is present with a type the caller can read. Numbers and booleans may also
// be stored as text: for INTEGER both 10 and "10" pass, while a FLOAT or DOUBLE 10.5 is refused.
// STRING and MAP must match exactly.
bool has(const engine::ValueMap& map, const char* key, engine::Value::Type type) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    const engine::Value::Type t = it->second.getType();
    if (type == engine::Value::Type::FLOAT)  // any number
        return t == engine::Value::Type::FLOAT || t == engine::Value::Type::DOUBLE ||
               t == engine::Value::Type::INTEGER || t == engine::Value::Type::STRING;
    if (type == engine::Value::Type::INTEGER)
        return t == engine::Value::Type::INTEGER || t == engine::Value::Type::STRING;
    if (type == engine::Value::Type::BOOLEAN)
        return t == engine::Value::Type::BOOLEAN || t == engine::Value::Type::STRING ||
               t == engine::Value::Type::INTEGER;
    return t == type;
}

std::string text(const engine::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.asString();
}

// "{x, y}"
bool parsePoint(const std::string& s, engine::Vec2& out) {
    float x = 0, y = 0;
    char close = 0;
    // The trailing %c is what proves that the closing brace was reached: "{160, 240.5}" gives
    // three conversions, while "{160, 240" gives two and fails. Spaces around the numbers are
    // allowed, and out is written only on success.
    if (std::sscanf(s.c_str(), " { %f , %f %c", &x, &y, &close) != 3 || close != '}') return false;
    out = engine::Vec2(x, y);
    return true;
}

// An empty frame name gives null without asking the engine; callers treat null as a missing
// picture.
engine::Sprite* frameSprite(const std::string& frame) {
    return frame.empty() ? nullptr : engine::Sprite::createWithSpriteFrameName(frame);
}

std::string balance(const std::string& kind) { return std::to_string(VirtualCoinSystem::getCoinsCounts(kind)); }

}  // namespace

engine::Scene* CoinShop::creatScene(const engine::ValueMap* tree, const std::string& coinKind) {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (CoinShop* shop = CoinShop::create()) {
        // The shop works on its own copy, so the caller may drop the tree afterwards. With a null
        // tree m_tree stays empty, and initUI then logs that and draws nothing.
        if (tree) shop->m_tree = *tree;
        shop->m_coin_kind = coinKind;
        scene->addChild(shop, 0, kShopTag);
    }
    // This is the caller's reference, to be given back with one release() when the scene is no
    // longer needed.
    scene->retain();
    return scene;
}

CoinShop::~CoinShop() = default;

bool CoinShop::init() { return true; }

void CoinShop::onEnter() {
    engine::Layer::onEnter();
    // A scene kept by its owner can be entered again after close(). Without this reset,
    // menuCallBack and close() would return at once and the shop could not be left.
    m_closing = false;
    // Popped while it waited, the poll went with the clean-up: take taps again.
    if (!isScheduled(kPoll)) setMenusEnabled(true);
}

// The timer itself is the waiting state, so there is no separate flag to keep in step with it.
bool CoinShop::isWaiting() const { return isScheduled(kPoll); }

void CoinShop::initUI() {
    engine::Size size = engine::Director::getInstance()->getVisibleSize();
    // Everything built earlier hangs below the background, so removing that one node takes the
    // whole old screen away. The menu references and the raw label pointer must go with it, or
    // later calls would reach elements that are no longer shown. The new buttons start out
    // enabled, so a poll left from the old screen is stopped too.
    if (m_background) {
        m_background->removeFromParent();
        m_background = nullptr;
    }
    m_menus.clear();
    m_coins_label = nullptr;
    unschedule(kPoll);

    // Created once and kept across rebuilds, so one key release is not handled twice. It is
    // registered before the tree is looked at, so the closing key works even when the shop stays
    // empty.
    if (!m_keys) {
        m_keys = engine::EventListenerKeyboard::create();
        m_keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* event) {
            onKeyReleased(code, event);
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_keys.get(), this);
    }

    auto bgIt = m_tree.find("bg");
    if (bgIt == m_tree.end() || bgIt->second.getType() != engine::Value::Type::MAP) {
        engine::log("CoinShop: the tree has no \"bg\"; the shop stays empty");
        return;
    }
    const engine::ValueMap& bg = bgIt->second.asValueMap();
    const std::string picName = text(bg, "picName");
    engine::trace("%s", picName.c_str());
    engine::Sprite* background = frameSprite(picName);
    if (!background) {
        engine::log("CoinShop: no sprite frame \"%s\" for the background; the shop stays empty", picName.c_str());
        return;
    }
    background->setPosition(size.width / 2, size.height / 2);
    addChild(background);
    m_background = background;
    auto child = bg.find("child");
    if (child != bg.end()) addChildMap(child->second.asValueMap(), background);
}

// A faulty element costs only itself and its children: its siblings are still built. Nested calls
// log their own faults, so a bad child does not make its parent fail.
void CoinShop::addChildMap(engine::ValueMap elements, engine::Node* parent) {
    for (const auto& entry : elements) {
        if (entry.second.getType() != engine::Value::Type::MAP ||
            !addElement(entry.first, entry.second.asValueMap(), parent))
            engine::log("CoinShop: element \"%s\" is malformed and left out", entry.first.c_str());
    }
}

// Checks what an element needs before anything is attached to the parent. Each return of false
// comes before addChild, so a refused element leaves no half-built node on the screen.
bool CoinShop::addElement(const std::string& name, const engine::ValueMap& e, engine::Node* parent) {
    using T = engine::Value::Type;
    engine::Vec2 pos;
    if (!has(e, "pos", T::STRING) || !parsePoint(text(e, "pos"), pos) || !has(e, "type", T::STRING)) return false;
    const std::string type = text(e, "type");
    const bool hasChild = has(e, "hasChild", T::BOOLEAN) && e.at("hasChild").asBool();
    if (hasChild && (!has(e, "child", T::MAP))) return false;

    engine::Node* node = nullptr;
    engine::Node* inner = nullptr;  // where the children go
    if (type == "button") {
        if (!has(e, "picName", T::STRING) || !has(e, "buttonKey", T::STRING)) return false;
        const std::string buttonKey = text(e, "buttonKey");
        std::string purchaseKey;
        int count = 0;
        // A close button sells nothing and needs no purchase data. Any other buttonKey must carry
        // it, even one that menuCallBack does not act on.
        if (buttonKey != "close") {
            if (!has(e, "purchaseKey", T::STRING) || !has(e, "count", T::INTEGER)) return false;
            purchaseKey = text(e, "purchaseKey");
            count = e.at("count").asInt();
        }
        // The normal and pressed states show the same frame but need a sprite each, because a node
        // can have only one parent.
        engine::Sprite* normal = frameSprite(text(e, "picName"));
        engine::Sprite* pressed = frameSprite(text(e, "picName"));
        if (!normal || !pressed) return false;
        engine::MenuItemSprite* item =
            engine::MenuItemSprite::create(normal, pressed, [this, buttonKey, purchaseKey, count](engine::Ref* sender) {
                menuCallBack(sender, buttonKey, purchaseKey, count);
            });
        if (!item) return false;
        // The menu carries the element's position and the item sits at its origin; otherwise the
        // offset would count twice. Children go into the item, so they belong to the button's
        // picture.
        item->setPosition(0, 0);
        engine::Menu* menu = engine::Menu::create(item);
        if (!menu) return false;
        // Reached only after the last check that can refuse a button, so neither m_menus nor the
        // purchase list takes an entry for one that is left out.
        m_menus.emplace_back(menu);
        if (buttonKey != "close") registerPurchaseKey(purchaseKey, count);
        node = menu;
        inner = item;
    } else if (type == "label") {
        if (!has(e, "labelScale", T::FLOAT) || !has(e, "labelType", T::STRING) || !has(e, "labelName", T::STRING))
            return false;
        const std::string labelType = text(e, "labelType");
        std::string shown;
        if (labelType == "static") {
            if (!has(e, "labelStr", T::STRING)) return false;
            shown = text(e, "labelStr");
        } else if (labelType == "coins") {
            shown = balance(m_coin_kind);
        } else {
            return false;
        }
        engine::Label* label =
            engine::Label::createWithBMFont(text(e, "labelName"), shown, engine::TextHAlignment::LEFT, 0);
        if (!label) return false;
        label->setScale(e.at("labelScale").asFloat());
        // Remembered so that updateCoins can refresh the text later; the balance read above is
        // just the one at build time.
        if (labelType == "coins") m_coins_label = label;
        node = label;
        inner = label;
    } else if (type == "picture") {
        if (!has(e, "picName", T::STRING)) return false;
        node = frameSprite(text(e, "picName"));
        if (!node) return false;
        inner = node;
    } else {
        return false;
    }
    node->setName(name);
    node->setPosition(pos);
    parent->addChild(node);
    if (hasChild) addChildMap(e.at("child").asValueMap(), inner);
    return true;
}

// Binds a purchase key to a number of coins of this shop's kind. Registering key "a" with 10 and
// later with 20 leaves one record with 20, while the same key in a shop for another kind gets its
// own record. The list is static and the shop never takes records out, so they do not depend on
// the shop staying open.
void CoinShop::registerPurchaseKey(const std::string& purchaseKey, int count) {
    // One record per key and kind: a shop built again must not credit a purchase twice.
    for (PurchaseKeyToVirtualCoin* p : VirtualCoinSystem::_purchaseKeyToVirtualCoinsArray) {
        if (p->purchaseKey == purchaseKey && p->coinKind == m_coin_kind) {
            p->count = count;
            return;
        }
    }
    auto* record = new PurchaseKeyToVirtualCoin();
    record->purchaseKey = purchaseKey;
    record->coinKind = m_coin_kind;
    record->count = count;
    VirtualCoinSystem::_purchaseKeyToVirtualCoinsArray.push_back(record);
}

// The count is not used here, since registerPurchaseKey has already stored it with the key. Keys
// other than "close" and "buy" are only traced.
void CoinShop::menuCallBack(engine::Ref*, const std::string& buttonKey, const std::string& purchaseKey, int) {
    if (m_closing) return;
    engine::trace("%s", buttonKey.c_str());
    if (buttonKey == "close") {
        close();
    } else if (buttonKey == "buy") {
        // Disabled before the purchase starts, so a second tap cannot start another one. The close
        // button is disabled as well, but the closing key still works.
        setMenusEnabled(false);
        purchasebuy::buyProp(purchaseKey);
        schedule([this](float dt) { queryPurchaseUpdate(dt); }, 0.2f, kPoll);
    }
}

void CoinShop::setMenusEnabled(bool enabled) {
    for (const auto& menu : m_menus) menu->setEnabled(enabled);
}

// Runs every 0.2 seconds while a purchase is pending and does nothing until a result is reported.
// It credits no coins and does not touch the label; it only ends the wait.
void CoinShop::queryPurchaseUpdate(float) {
    bool arrived = false;
    purchasebuy::isPurchaseSuccess(arrived);
    if (!arrived) return;
    setMenusEnabled(true);
    unschedule(kPoll);
}

// Starts a repeating refresh rather than updating once, so a balance that changes later shows up
// within about 0.2 seconds.
void CoinShop::updateCoinLabel() {
    schedule([this](float dt) { updateCoins(dt); }, 0.2f, kCoins);
}

void CoinShop::updateCoins(float) {
    // The label is null when the tree has no "coins" label or the screen was not built, and the
    // timer may run in both cases.
    if (m_coins_label) m_coins_label->setString(balance(m_coin_kind));
}

void CoinShop::onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event*) {
    // only code 7 closes it: the phone's back key (6) leaves it open, as players know it
    if (static_cast<int>(code) == 7) close();
}

void CoinShop::close() {
    if (m_closing) return;
    // Set before the pop, so a tap and a key release arriving together pop one scene. A second pop
    // would remove the scene beneath the shop.
    m_closing = true;
    engine::Director::getInstance()->popScene();
}

}  // namespace purchase
