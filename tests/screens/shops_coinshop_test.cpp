// The data-driven coin shop built from a small tree: buttons, labels and pictures in their
// parents, one record per purchase key, buttons disabled while a purchase waits for its
// result, the balance label refreshed, malformed elements left out by name.
#include <gtest/gtest.h>

#include <thread>

#include "ShopCommon.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Transition.h"
#include "purchase/CoinShop.h"
#include "purchase/VirtualCoinSystem.h"
#include "purchase/purchaseAPI.h"
#include "screens/shops_fixture.h"

using namespace engine;
using purchase::CoinShop;
using purchase::VirtualCoinSystem;

namespace shopstest {
namespace {

// Turns a brace list into a map, so a malformed element can be written by leaving out or changing
// a single pair. The pairs are assigned in order, and a key listed twice keeps its last value.
ValueMap element(std::initializer_list<std::pair<const char*, Value>> members) {
    ValueMap m;
    for (const auto& kv : members) m[kv.first] = kv.second;
    return m;
}

// A null `purchaseKey` leaves out both "purchaseKey" and "count". A close button therefore carries
// neither member, while a pack carries both: button("{320, 600}", "buy", "pack.a", 100) adds
// "pack.a" and 100 to the five common members.
Value button(const char* pos, const char* key, const char* purchaseKey = nullptr, int count = 0) {
    ValueMap m = element({{"pos", Value(pos)},
                          {"type", Value("button")},
                          {"hasChild", Value(false)},
                          {"picName", Value("shops_pack.png")},
                          {"buttonKey", Value(key)}});
    if (purchaseKey) {
        m["purchaseKey"] = Value(purchaseKey);
        m["count"] = Value(count);
    }
    return Value(m);
}

// `text` takes effect for the "static" type alone. A "coins" label gets no "labelStr", because the
// shop fills it with the balance.
Value label(const char* pos, const char* type, const char* text = "") {
    ValueMap m = element({{"pos", Value(pos)},
                          {"type", Value("label")},
                          {"hasChild", Value(false)},
                          {"labelScale", Value(0.8f)},
                          {"labelType", Value(type)},
                          {"labelName", Value("font3.fnt")}});
    // The std::string makes this a comparison of the characters; two `const char*` would be
    // compared by address.
    if (std::string(type) == "static") m["labelStr"] = Value(text);
    return Value(m);
}

// A close button, two packs ("pack.a" 100 coins, "pack.b" 500), the balance, a title and
// a picture holding a label.
ValueMap smallTree() {
    ValueMap inside;
    inside["caption"] = label("{10, 10}", "static", "GOLD");
    // "hasChild" and "child" go together: the flag announces the map added below.
    // MalformedElementsAreLeftOutByName sets the flag without the map and expects the picture to
    // be dropped.
    ValueMap picture = element({{"pos", Value("{100, 800}")},
                                {"type", Value("picture")},
                                {"hasChild", Value(true)},
                                {"picName", Value("shops_coins_1.png")}});
    picture["child"] = Value(inside);
    // The keys of this map become node names, which is how find("buy_a") or tapButton("close")
    // reaches an element later. Renaming one here breaks the tests that look it up.
    ValueMap children;
    children["close"] = button("{560, 820}", "close");
    children["buy_a"] = button("{320, 600}", "buy", "pack.a", 100);
    children["buy_b"] = button("{320, 400}", "buy", "pack.b", 500);
    children["balance"] = label("{320, 200}", "coins");
    children["title"] = label("{320, 760}", "static", "SHOP");
    children["coin_pic"] = Value(picture);
    ValueMap bg;
    bg["picName"] = Value("shops_panel.png");
    bg["child"] = Value(children);
    ValueMap tree;
    tree["bg"] = Value(bg);
    return tree;
}

// Starts each test with a running economy, the loaded sheet and 10 coins. A test then builds a
// shop with make, calls initUI on it and puts it on the screen with show; find and tapButton work
// only after that, because they search the running scene.
class DataShopTest : public ShopsTest {
protected:
    void SetUp() override {
        ShopsTest::SetUp();
        startEconomy();
        shop::loadSheet();
        // The totals expected below start from this balance: 110 after "pack.a" (10 + 100), 510
        // after "pack.b" alone (10 + 500).
        setCoins(10);
    }
    // The scene, holding the reference creatScene hands over.
    RefPtr<Scene> make(const ValueMap& tree) {
        Scene* scene = CoinShop::creatScene(&tree, "coins");
        // `held` takes its own reference before the one from creatScene is given back. Releasing
        // first could drop the count to zero and destroy the scene before it is returned.
        RefPtr<Scene> held(scene);
        scene->release();
        return held;
    }
    // The shop is a child of the scene, found by its tag. A missing child or one of another class
    // gives null.
    CoinShop* shopOf(Scene* scene) { return dynamic_cast<CoinShop*>(scene->getChildByTag(CoinShop::kShopTag)); }
    void show(Scene* scene) {
        // A fade of 0 s needs no waiting time, just the few frames stepped below, until the pushed
        // scene is the running one.
        Director::getInstance()->pushScene(TransitionFade::create(0, scene));
        harness->step(3);
    }
    // The element's name belongs to a menu, and the thing to tap is the menu's first child, so the
    // tap goes to that child's centre. A failed assertion leaves this helper but not the calling
    // test, which goes on with its next line.
    void tapButton(const char* name) {
        Node* menu = find(name);
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(menu->getChildren().empty());
        harness->tap(centreOf(menu->getChildren().front()));
    }
    // Counts by walking the static array shared by the shops, so records made by an earlier initUI
    // or by a second shop are counted too. That is what makes a duplicate registration visible.
    size_t records(const std::string& key) {
        size_t n = 0;
        for (auto* p : VirtualCoinSystem::_purchaseKeyToVirtualCoinsArray)
            if (p->purchaseKey == key) ++n;
        return n;
    }
    // Asks that every menu be in the given state. allEnabled(s, false) is thus stronger than
    // !allEnabled(s, true), which a single disabled button would satisfy. With no menus it holds
    // for either state.
    bool allEnabled(CoinShop* s, bool enabled) {
        for (const auto& m : s->getMenus())
            if (m->isEnabled() != enabled) return false;
        return true;
    }
    // The store's answer from a thread of its own.
    void report(const char* key, bool ok) {
        // The join waits until sayPropSailResult has returned, so a check on the next line sees
        // what the call itself did. What the main thread does with the answer shows after the next
        // frames.
        std::thread([key, ok] { purchaseAPI::sayPropSailResult(key, ok); }).join();
    }
};

TEST_F(DataShopTest, ATreeBuildsItsElementsAndRegistersEachPackOnce) {
    RefPtr<Scene> scene = make(smallTree());
    CoinShop* s = shopOf(scene);
    ASSERT_NE(s, nullptr);
    s->initUI();
    show(scene);
    // One menu for each button in the tree: "close", "buy_a" and "buy_b". Labels and pictures add
    // none.
    EXPECT_EQ(s->getMenus().size(), 3u);
    EXPECT_EQ(records("pack.a"), 1u);
    EXPECT_EQ(records("pack.b"), 1u);
    ASSERT_NE(s->getCoinsLabel(), nullptr);
    EXPECT_EQ(s->getCoinsLabel()->getString(), "10");
    Node* caption = find("caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getParent(), find("coin_pic")) << "a picture's children lie in it";
    EXPECT_EQ(find("buy_a")->getPosition(), Vec2(320, 600));

    // Built again, and a second shop from the same tree: still one record per key.
    s->initUI();
    // The second shop stays alive to the end of the test, so the answer reported below arrives
    // while two shops built from the same keys exist.
    RefPtr<Scene> second = make(smallTree());
    shopOf(second)->initUI();
    EXPECT_EQ(records("pack.a"), 1u);
    EXPECT_EQ(s->getChildrenCount(), 1) << "one screen, not two";
    report("pack.a", true);
    harness->step(2);
    // 10 + 100 = 110, although initUI has run three times for "pack.a" by now. Crediting once per
    // shop or per set-up would give a larger number.
    EXPECT_EQ(coins(), 110) << "credited once";
}

TEST_F(DataShopTest, ABuyWaitsWithEveryButtonDisabledUntilTheResultArrives) {
    RefPtr<Scene> scene = make(smallTree());
    CoinShop* s = shopOf(scene);
    s->initUI();
    show(scene);
    tapButton("buy_a");
    EXPECT_TRUE(allEnabled(s, false)) << "the close button too";
    tapButton("close");
    // A full second leaves time for a delayed close to run, so the two scenes counted next (the
    // opener and the shop) show that no close is pending.
    harness->advance(1.0f);
    EXPECT_EQ(scenes(), 2u) << "the disabled close does nothing";
    EXPECT_TRUE(s->isWaiting());

    report("pack.a", true);
    EXPECT_EQ(coins(), 10) << "the answer is handed to the main thread, not applied on the store's";
    // The frames in this quarter of a second let the main thread take the answer, credit the coins
    // and enable the buttons again.
    harness->advance(0.25f);
    EXPECT_TRUE(allEnabled(s, true));
    EXPECT_FALSE(s->isWaiting());
    EXPECT_EQ(coins(), 110);

    // A second purchase in the same shop shows that the first answer ended the waiting. This one
    // fails, and must enable the buttons just as a success does.
    tapButton("buy_b");
    report("pack.b", false);
    harness->advance(0.25f);
    EXPECT_TRUE(allEnabled(s, true));
    EXPECT_EQ(coins(), 110) << "a failure credits nothing";

    // Two taps in a row must pop one scene. A second pop would take away the opener as well, which
    // the scene count and isEnded would reveal.
    tapButton("close");
    tapButton("close");
    harness->step(2);
    EXPECT_EQ(scenes(), 1u);
    EXPECT_FALSE(Director::getInstance()->isEnded());
}

TEST_F(DataShopTest, PoppedWhileWaitingItComesBackUsable) {
    RefPtr<Scene> scene = make(smallTree());
    CoinShop* s = shopOf(scene);
    s->initUI();
    s->initUI();  // a second set-up adds no second key listener
    show(scene);
    tapButton("buy_a");
    harness->key(EventKeyboard::KeyCode(6));
    harness->step(2);
    EXPECT_EQ(scenes(), 2u) << "key 6 is ignored";
    harness->key(EventKeyboard::KeyCode(7));
    harness->step(2);
    ASSERT_EQ(scenes(), 1u) << "key 7 leaves, waiting or not, and only once";

    // `scene` still holds a reference after the pop, so the same shop object, last seen waiting
    // for "pack.a", is shown again. Its buttons must work although that answer has not come.
    show(scene);
    EXPECT_TRUE(allEnabled(s, true));
    tapButton("buy_b");
    report("pack.b", true);
    harness->advance(0.25f);
    // 10 + 500: the unanswered purchase of "pack.a" adds nothing.
    EXPECT_EQ(coins(), 510);
}

TEST_F(DataShopTest, ThePreparedShopRefreshesItsBalance) {
    RefPtr<Scene> scene = make(smallTree());
    CoinShop* s = shopOf(scene);
    s->initUI();
    // The map is static and outlives the test, so it is cleared at the end. coinsShopCreat finds
    // the scene by its kind of coin, and a kind without an entry gives null.
    VirtualCoinSystem::_coinSceneMap["coins"] = scene;
    EXPECT_EQ(purchaseAPI::coinsShopCreat("coins"), scene.get());
    EXPECT_EQ(purchaseAPI::coinsShopCreat("gems"), nullptr);
    show(scene);
    // The balance changes in the stored data without any purchase, so the label can reach "77"
    // only by the shop reading the balance again while it is shown.
    setCoins(77);
    harness->advance(0.25f);
    EXPECT_EQ(s->getCoinsLabel()->getString(), "77");
    VirtualCoinSystem::_coinSceneMap.clear();
}

TEST_F(DataShopTest, MalformedElementsAreLeftOutByName) {
    ValueMap tree = smallTree();
    // A reference, not a copy: the elements added through it land inside `tree`, which make
    // receives below.
    ValueMap& children = tree["bg"].asValueMap()["child"].asValueMap();
    // Each of the seven elements from here on has a single defect. This one lacks "pos", and the
    // next has a "pos" without its comma and closing brace.
    children["no_pos"] = Value(
        element({{"type", Value("picture")}, {"hasChild", Value(false)}, {"picName", Value("shops_coins_2.png")}}));
    children["bad_pos"] = Value(element({{"pos", Value("{12 40")},
                                         {"type", Value("picture")},
                                         {"hasChild", Value(false)},
                                         {"picName", Value("shops_coins_2.png")}}));
    // A "type" the shop does not know, with a valid position.
    children["slider"] =
        Value(element({{"pos", Value("{1, 2}")}, {"type", Value("slider")}, {"hasChild", Value(false)}}));
    // Well formed as data, but its picture names a frame that cannot be found.
    children["no_frame"] = Value(element({{"pos", Value("{1, 2}")},
                                          {"type", Value("picture")},
                                          {"hasChild", Value(false)},
                                          {"picName", Value("nowhere.png")}}));
    // A "buy" button without "purchaseKey" or "count", since the helper was given neither.
    ValueMap keyless = button("{1, 2}", "buy").asValueMap();
    children["no_key"] = Value(keyless);
    children["odd_label"] = Value(element({{"pos", Value("{1, 2}")},
                                           {"type", Value("label")},
                                           {"hasChild", Value(false)},
                                           {"labelScale", Value(1.0f)},
                                           {"labelType", Value("marquee")},
                                           {"labelName", Value("font3.fnt")}}));
    // Promises children with "hasChild" but has no "child" map.
    children["lost_child"] = Value(element({{"pos", Value("{1, 2}")},
                                            {"type", Value("picture")},
                                            {"hasChild", Value(true)},
                                            {"picName", Value("shops_coins_2.png")}}));
    RefPtr<Scene> scene = make(tree);
    CoinShop* s = shopOf(scene);
    s->initUI();
    show(scene);
    for (const char* name : {"no_pos", "bad_pos", "slider", "no_frame", "no_key", "odd_label", "lost_child"}) {
        EXPECT_TRUE(harness->logged(std::string("element \"") + name + "\" is malformed")) << name;
        // findOrNull, because find would itself fail the test when the node is missing, and here
        // missing is the right result.
        EXPECT_EQ(findOrNull(name), nullptr) << name;
    }
    // "no_key" is a button too, so a count of 3 also shows that it left no menu behind.
    EXPECT_EQ(s->getMenus().size(), 3u) << "the well-formed elements are all there";
    EXPECT_EQ(records(""), 0u);
}

TEST_F(DataShopTest, NoTreeOrNoBackgroundGivesAnEmptyShopThatKeySevenCloses) {
    // An empty map stands for a tree without "bg". The shop still opens, and the key below still
    // closes it, so leaving does not depend on any element having been built.
    RefPtr<Scene> scene = make(ValueMap());
    shopOf(scene)->initUI();
    EXPECT_TRUE(harness->logged("the tree has no \"bg\""));
    show(scene);
    harness->key(EventKeyboard::KeyCode(7));
    harness->step(2);
    EXPECT_EQ(scenes(), 1u);

    // make takes a map by reference and cannot pass null, so its steps are repeated here by hand
    // for the null tree.
    Scene* bare = CoinShop::creatScene(nullptr, "coins");
    RefPtr<Scene> held(bare);
    bare->release();
    shopOf(held)->initUI();
    EXPECT_EQ(shopOf(held)->getChildrenCount(), 0);
}

}  // namespace
}  // namespace shopstest
