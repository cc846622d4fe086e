/*
 * Sends touches and keys through the harness and checks which listeners hear them and in what
 * order. A listener is asked through onTouchBegan; returning true claims the touch, and its moves
 * and end then go to the claimers. A claimer that swallows also keeps the touch from those behind
 * it. The fixture's listeners write to one shared list, so each expected list shows order and
 * silence together. Listeners bound to a node follow its drawing order, visibility and pausing,
 * while fixed priorities stand before or after them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

struct EventsTest : ::testing::Test {
    testkit::Harness h;
    // Borrowed: the Director keeps the scene alive once it has been handed over.
    Scene* scene = nullptr;
    // One entry for each callback, in the order of the calls.
    std::vector<std::string> asked;

    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // This frame makes the scene the running one; before that its nodes would hear nothing.
        h.step(1);
    }

    // A node in the scene with a one-by-one listener that claims every touch.
    Node* listening(const std::string& name, int z, bool swallow, Node* parent = nullptr) {
        Node* n = Node::create();
        n->setName(name);
        (parent ? parent : scene)->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name is copied into the callbacks, which outlive this call and its reference
        // parameter.
        l->onTouchBegan = [this, name](Touch*, Event*) {
            asked.push_back(name + ".began");
            return true;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { asked.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { asked.push_back(name + ".ended"); };
        // Tied to n, so the place in the order comes from where n is drawn.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }
};

TEST_F(EventsTest, WhatIsDrawnOnTopIsAskedFirst) {
    listening("low", 0, false);
    Node* high = listening("high", 5, false);
    listening("inner", -1, false, high);  // drawn below its parent
    listening("same", 0, false);          // after "low" at the same z: drawn later, asked earlier
    h.tap(Vec2(1, 1));
    // All listeners are asked before the release, and the ends then go out in the same order.
    EXPECT_EQ(asked, (std::vector<std::string>{"high.began", "inner.began", "same.began", "low.began", "high.ended",
                                               "inner.ended", "same.ended", "low.ended"}));
}

TEST_F(EventsTest, ASwallowingListenerKeepsTheTouch) {
    listening("below", 0, false);
    listening("top", 1, true);
    std::vector<std::string> all;
    // This kind receives touches as a group, after the one-by-one listeners; a swallowed touch
    // never gets to it.
    auto* many = EventListenerTouchAllAtOnce::create();
    many->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { all.push_back("began"); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(many, scene);
    // A drag in two steps is one began, two moves and one end.
    h.drag(Vec2(0, 0), Vec2(10, 0), 2);
    EXPECT_EQ(asked, (std::vector<std::string>{"top.began", "top.moved", "top.moved", "top.ended"}));
    EXPECT_TRUE(all.empty());
}

TEST_F(EventsTest, OnlyTheListenerThatClaimedATouchSeesItsMoves) {
    Node* n = Node::create();
    scene->addChild(n);
    int moved = 0;
    auto* refuses = EventListenerTouchOneByOne::create();
    // Refusing leaves the touch free for the next listener and cuts this one off from the moves.
    refuses->onTouchBegan = [](Touch*, Event*) { return false; };
    refuses->onTouchMoved = [&](Touch*, Event*) { ++moved; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(refuses, n);
    listening("claims", 0, false);
    h.drag(Vec2(0, 0), Vec2(5, 5), 3);
    EXPECT_EQ(moved, 0);
    // One began, three moves and one end, all from "claims".
    EXPECT_EQ(asked.size(), 5u);
}

TEST_F(EventsTest, HiddenPausedAndOffSceneNodesAreSkipped) {
    Node* hiddenParent = Node::create();
    scene->addChild(hiddenParent, 3);
    listening("hidden", 0, true, hiddenParent);
    // The listener's own node stays visible; its hidden parent alone must rule it out.
    hiddenParent->setVisible(false);
    // Like "hidden" it swallows and lies above "visible", so if either were asked, "visible" would
    // be missing from the list.
    Node* paused = listening("paused", 2, true);
    paused->pause();
    // Never added to the scene, though its listener is registered.
    RefPtr<Node> loose(Node::create());
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        asked.push_back("loose.began");
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, loose.get());
    listening("visible", 1, false);
    h.tap(Vec2(3, 3));
    EXPECT_EQ(asked, (std::vector<std::string>{"visible.began", "visible.ended"}));
}

TEST_F(EventsTest, ACoveredSceneHearsNothingUntilItIsShownAgain) {
    listening("game", 0, false);
    // Nothing is removed from the covered scene, so its listener must work again after the pop
    // without being added anew.
    Director::getInstance()->pushScene(Scene::create());
    h.step(1);
    h.tap(Vec2(1, 1));
    EXPECT_TRUE(asked.empty());
    Director::getInstance()->popScene();
    h.step(1);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(asked, (std::vector<std::string>{"game.began", "game.ended"}));
}

TEST_F(EventsTest, FixedPrioritiesAroundTheSceneGraph) {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    auto make = [this](const std::string& name) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            asked.push_back(name);
            // Each listener refuses, so the touch goes on and the whole order becomes visible.
            return false;
        };
        return l;
    };
    // Added in a different order than they are asked. Negative priorities come before the scene
    // graph and positive ones after it, lowest first.
    d->addEventListenerWithFixedPriority(make("plus2"), 2);
    d->addEventListenerWithFixedPriority(make("minus1"), -1);
    d->addEventListenerWithFixedPriority(make("minus5"), -5);
    Node* n = Node::create();
    scene->addChild(n);
    d->addEventListenerWithSceneGraphPriority(make("graph"), n);
    h.touchDown(Vec2(0, 0));
    EXPECT_EQ(asked, (std::vector<std::string>{"minus5", "minus1", "graph", "plus2"}));
}

TEST_F(EventsTest, ADisabledDispatcherDropsEverything) {
    listening("n", 0, false);
    int keys = 0;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { ++keys; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(k, 1);
    // Stops touches and keys alike, but the listeners stay registered for when it is turned on
    // again.
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    h.tap(Vec2(0, 0));
    h.key(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(keys, 0);
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    h.tap(Vec2(0, 0));
    h.key(EventKeyboard::KeyCode::KEY_BACK);
    // Began and ended of the second tap only; the dropped one is not delivered later.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(keys, 1);
}

TEST_F(EventsTest, TouchesCarryLocationsInDesignSpace) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        EXPECT_EQ(t->getID(), 3);
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        // Each move overwrites the list, so the second one stays: the previous point is (15, 12)
        // and the delta is (20 - 15, 30 - 12) = (5, 18).
        seen = {t->getStartLocation(), t->getPreviousLocation(), t->getLocation(), t->getDelta()};
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    h.touchDown(Vec2(10, 10), 3);
    h.touchMove(Vec2(15, 12), 3);
    h.touchMove(Vec2(20, 30), 3);
    h.touchUp(Vec2(20, 30), 3);
    EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(10, 10), Vec2(15, 12), Vec2(20, 30), Vec2(5, 18)}));
    // Lifting the finger ends the dispatcher's record of the touch.
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getActiveTouchCount(), 0u);
}

TEST_F(EventsTest, AListenerMayRemoveItsNodeWhileHandlingATouch) {
    Node* n = listening("gone", 1, false);
    listening("next", 0, false);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [n](Touch*, Event*) {
        n->removeFromParent();
        return false;
    };
    // Runs before the scene graph, so the node is gone when its own turn would come, although it
    // had a listener when the touch began.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -1);
    h.tap(Vec2(0, 0));
    EXPECT_EQ(asked, (std::vector<std::string>{"next.began", "next.ended"}));
}

TEST_F(EventsTest, LayerKeyHooksAndBackKeyCodes) {
    // The numeric values are part of what is promised here, so reordering the enum fails the test.
    EXPECT_EQ(static_cast<int>(EventKeyboard::KeyCode::BACK), 6);
    EXPECT_EQ(static_cast<int>(EventKeyboard::KeyCode::BACKSPACE), 7);
    EXPECT_EQ(static_cast<int>(EventKeyboard::KeyCode::MENU), 18);
    struct Keys : Layer {
        std::vector<int> released;
        void onKeyReleased(EventKeyboard::KeyCode code, Event*) override { released.push_back(static_cast<int>(code)); }
    };
    auto* layer = createObject<Keys>();
    scene->addChild(layer);
    layer->setKeyboardEnabled(true);
    h.key(EventKeyboard::KeyCode::KEY_BACK);
    // The hook follows the switch at once: the menu key sent next must leave no entry.
    layer->setKeyboardEnabled(false);
    h.key(EventKeyboard::KeyCode::KEY_MENU);
    EXPECT_EQ(layer->released, std::vector<int>{6});
}

TEST_F(EventsTest, MenuPressesTheItemUnderTheFingerAndSwallows) {
    // The picture's size gives each item an area of 100 x 40 around its position.
    RefPtr<Texture2D> tex(Texture2D::create(100, 40));
    std::vector<std::string> pressed;
    auto* ok = MenuItemSprite::create(Sprite::createWithTexture(tex.get()), Sprite::createWithTexture(tex.get()),
                                      [&](Ref* sender) {
                                          EXPECT_NE(sender, nullptr);
                                          pressed.push_back("ok");
                                      });
    auto* off = MenuItemSprite::create(Sprite::createWithTexture(tex.get()), Sprite::createWithTexture(tex.get()),
                                       [&](Ref*) { pressed.push_back("off"); });
    ok->setPosition(0, 0);
    off->setPosition(0, 100);
    off->setEnabled(false);
    Menu* menu = Menu::create(ok, off);
    // Lies below the menu and claims whatever the menu lets through.
    listening("under", -10, false);
    scene->addChild(menu, 1);
    // The menu's origin is the window's centre (400, 640).
    h.touchDown(Vec2(420, 645));
    // 20 right and 5 up from the centre of ok, well within its area; it stays selected until the
    // release, which then runs the callback.
    EXPECT_TRUE(ok->isSelected());
    EXPECT_TRUE(ok->getSelectedImage()->isVisible());
    h.touchUp(Vec2(420, 645));
    h.tap(Vec2(400, 740));  // the disabled item: not taken, passes on
    h.tap(Vec2(10, 10));    // no item: passes on
    EXPECT_EQ(pressed, std::vector<std::string>{"ok"});
    // Two taps of two entries each; the first tap is missing because the menu swallowed it.
    EXPECT_EQ(asked, (std::vector<std::string>{"under.began", "under.ended", "under.began", "under.ended"}));
}

TEST_F(EventsTest, MenuItemImageNeedsItsPicture) {
    // With no picture to load, create returns null instead of an item without an image, so callers
    // have to check.
    EXPECT_EQ(MenuItemImage::create("missing_normal.png", "missing_selected.png", nullptr), nullptr);
}

}  // namespace
