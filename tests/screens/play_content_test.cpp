// Every node the play screen looks up exists in its scene file, where the screen looks
// for it and of the kind it uses; every animation it plays is named in its file.
#include <cstdio>

#include "Utils.h"
#include "engine/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
#include "play_fixture.h"

using namespace engine;
using namespace playtest;

namespace {

class PlayContentTest : public PlayScreenTest {
protected:
    // The RefPtr keeps the tree alive for as long as the caller holds it; a bare pointer would not
    // own the root. A file that fails to load is reported here and still returned as null, so a
    // caller that goes on to search the tree checks it first.
    RefPtr<Node> load(const char* file) {
        Node* root = SceneFile::createNode(file);
        EXPECT_NE(root, nullptr) << file;
        return root;
    }
    // Returns void because ASSERT_NE can only leave a function without a result. The names are
    // tested one by one without stopping, so one run lists all that are missing.
    void expectAnimations(const char* file, std::initializer_list<const char*> names) {
        RefPtr<ActionTimeline> timeline = SceneFile::createTimeline(file);
        ASSERT_NE(timeline, nullptr) << file;
        for (const char* name : names) EXPECT_TRUE(timeline->isAnimationInfoExists(name)) << file << ": " << name;
    }
};

// Checks that the node exists and then that it really is a T. With T = Node the cast cannot fail,
// so such calls test the name alone.
template <typename T>
void expectKind(Node* root, const std::string& name, const char* kind) {
    Node* node = Utils::seekNodeByName(root, name);
    ASSERT_NE(node, nullptr) << name;
    EXPECT_NE(dynamic_cast<T*>(node), nullptr) << name << " is not a " << kind;
}

}  // namespace

TEST_F(PlayContentTest, TheDisplayHoldsEveryNodeTheScreenUses) {
    RefPtr<Node> root = load("GameScene.csb");
    ASSERT_NE(root, nullptr);
    Node* topGroup = root->getChildByName("top_group");
    Node* bottomGroup = root->getChildByName("bottom_group");
    ASSERT_NE(topGroup, nullptr);
    ASSERT_NE(bottomGroup, nullptr);
    expectKind<Sprite>(topGroup, "sky_bg_1", "sprite");
    expectKind<ui::TextBMFont>(root, "lab_game_coin", "label");
    for (const char* b : {"btn_add_coin", "btn_add_coin_add", "btn_stop"}) expectKind<ui::Widget>(root, b, "widget");
    // getChildByName looks at direct children only, so a node moved deeper into the group fails
    // here even though a search of the whole tree would still find it.
    for (const char* n : {"kuang_3", "btn_add_coin", "btn_add_coin_add", "prop_group"})
        EXPECT_NE(bottomGroup->getChildByName(n), nullptr) << n << " under bottom_group";
    Node* props = bottomGroup->getChildByName("prop_group");
    ASSERT_NE(props, nullptr);
    char name[32];
    for (int i = 1; i <= 6; ++i) {
        std::snprintf(name, sizeof name, "prop%d", i);
        Node* slot = props->getChildByName(name);
        ASSERT_NE(slot, nullptr) << name;
        // A dynamic_cast of null gives null, so this one check catches both a missing icon and one
        // of the wrong kind.
        EXPECT_NE(dynamic_cast<Sprite*>(slot->getChildByName("icon")), nullptr) << name;
        EXPECT_NE(dynamic_cast<ui::TextBMFont*>(slot->getChildByName("num")), nullptr) << name;
        EXPECT_NE(dynamic_cast<ui::TextBMFont*>(slot->getChildByName("price")), nullptr) << name;
        for (const char* part : {"glass_ball", "prop_coin_bg", "prop_num_bg"})
            EXPECT_NE(slot->getChildByName(part), nullptr) << name << "/" << part;
        // The buffer is reused, so from here on the failure message names the box and no longer
        // the slot. The boxes are siblings of the slots under prop_group, not their children.
        std::snprintf(name, sizeof name, "box%d", i);
        EXPECT_NE(dynamic_cast<Sprite*>(props->getChildByName(name)), nullptr) << name;
    }
    for (int i = 1; i <= 3; ++i) {
        expectKind<Node>(root, "target_status_" + std::to_string(i), "node");
        expectKind<Node>(root, "target_star_" + std::to_string(i), "node");
    }
    for (int i = 1; i <= 5; ++i) expectKind<Node>(root, "cloud_" + std::to_string(i), "node");
    for (const char* n : {"targets_objs", "target_frame", "battle_pet", "counting_bg"})
        expectKind<Node>(root, n, "node");
    EXPECT_GT(Utils::seekNodeByName(root, "counting_bg")->getContentSize().width, 0);
    expectAnimations("GameScene.csb", {"explode_frame", "close_frame"});
}

TEST_F(PlayContentTest, TheOverviewHasAGroupForEachTargetCount) {
    RefPtr<Node> root = load("TargetLayer.csb");
    ASSERT_NE(root, nullptr);
    for (int g = 1; g <= 4; ++g) {
        Node* group = Utils::seekNodeByName(root, "target_group_" + std::to_string(g));
        ASSERT_NE(group, nullptr) << g;
        // Group g needs g icons and g labels: group 3, for instance, holds target_icon_1 to
        // target_icon_3 and num_1 to num_3. The search starts at the group because the same names
        // return in the other groups.
        for (int i = 1; i <= g; ++i) {
            expectKind<Sprite>(group, "target_icon_" + std::to_string(i), "sprite");
            expectKind<ui::TextBMFont>(group, "num_" + std::to_string(i), "label");
        }
    }
    expectKind<ui::TextBMFont>(root, "battle_num", "label");
    RefPtr<ActionTimeline> timeline = SceneFile::createTimeline("TargetLayer.csb");
    ASSERT_NE(timeline, nullptr);
    EXPECT_GE(timeline->getDuration(), 60);
}

TEST_F(PlayContentTest, TheMascotAndThePetsNameTheirAnimations) {
    for (const char* file : {"girl.csb", "pig.csb", "snail.csb", "OnlineBonus.csb"}) EXPECT_NE(load(file), nullptr);
    expectAnimations("girl.csb",
                     {"girl_happy", "girl_nictation", "girl_mouth", "girl_hair", "girl_shake", "girl_bird"});
    // Both pets must know the same four names, so either one can be shown with the same calls.
    for (const char* pet : {"pig.csb", "snail.csb"}) expectAnimations(pet, {"normal", "eat", "sleep", "dazy"});
    RefPtr<Node> panel = load("OnlineBonus.csb");
    for (int n = 1; n <= 5; ++n) {
        Node* status = Utils::seekNodeByName(panel, "status" + std::to_string(n));
        ASSERT_NE(status, nullptr) << n;
        // The bubble and the prop are searched for inside their own status node, while the button
        // further down is searched for from the panel's root.
        EXPECT_NE(Utils::seekNodeByName(status, "bubble_" + std::to_string(n)), nullptr) << n;
        EXPECT_NE(Utils::seekNodeByName(status, "prop_" + std::to_string(n)), nullptr) << n;
        expectKind<ui::Widget>(panel, "bubble_bt" + std::to_string(n), "widget");
    }
}

TEST_F(PlayContentTest, TheBoosterStockBadgesAreBigEnoughToRead) {
    RefPtr<Node> root = load("GameScene.csb");
    ASSERT_NE(root, nullptr);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        Node* slot = Utils::seekNodeByName(root, "prop" + std::to_string(i));
        ASSERT_NE(slot, nullptr);
        Node* badge = Utils::seekNodeByName(slot, "prop_num_bg");
        auto* num = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(slot, "num"));
        ASSERT_NE(badge, nullptr);
        ASSERT_NE(num, nullptr);
        // a line of 32 points or more on a badge of 50: a 3 no longer reads as a 5
        num->setString("3");
        // The content size leaves out the node's own scale, so it is multiplied in to get the size
        // drawn within the slot. The text is set beforehand because a label's size follows its
        // string.
        EXPECT_GE(num->getContentSize().height * num->getScaleY(), 32.0f);
        EXPECT_GE(badge->getContentSize().width * badge->getScaleX(), 50.0f);
        // The two positions can be compared directly because the number and its badge are both
        // children of the slot and share its coordinates.
        EXPECT_LT(num->getPosition().distance(badge->getPosition()), 4.0f) << "the number sits on its badge";
    }
}
