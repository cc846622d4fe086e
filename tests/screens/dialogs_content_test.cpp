// Every node the round dialogs look up is in their scene files with the kind the code
// takes it as, and the timelines they play are there.
#include <rapidjson/document.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "Utils.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextBMFont.h"
#include "screens/dialogs_fixture.h"

using namespace engine;
using dialogs_test::DialogsTest;

namespace {

// Loads the dialogs' scene files and checks that named nodes exist with the expected class, so
// that a renamed or retyped node fails here. Each test lists its lookups, and a shared helper
// builds the scene, narrows the search to a parent where one is given and tests the kind. Some
// tests also check timelines, sizes, pictures and a price taken from the economy file.
enum class Kind { Node, Sprite, Button, Text };

// A missing node fails for every kind, because a dynamic_cast of null gives null. Kind::Node
// accepts any node, and the others also accept classes derived from theirs.
bool is(Node* node, Kind kind) {
    switch (kind) {
        case Kind::Node: return node != nullptr;
        case Kind::Sprite: return dynamic_cast<Sprite*>(node) != nullptr;
        case Kind::Button: return dynamic_cast<ui::Button*>(node) != nullptr;
        case Kind::Text: return dynamic_cast<ui::TextBMFont*>(node) != nullptr;
    }
    // Reached only with a value outside the enum; the switch returns for all four kinds.
    return false;
}

struct Lookup {
    std::string within;  // "" for the root
    std::string name;
    Kind kind;
};

using DialogContentTest = DialogsTest;

// The ASSERT lines return from this helper only, so a calling test goes on after a failure and has
// to check what it loads itself.
void expectLookups(const char* file, const std::vector<Lookup>& lookups) {
    // Holds the scene for the whole loop; the nodes found in it are plain pointers.
    RefPtr<Node> root = SceneFile::createNode(file);
    ASSERT_NE(root.get(), nullptr) << file;
    for (const Lookup& l : lookups) {
        // The search is narrowed because names repeat: "lab_level" is in both the failed and the
        // success group of the result dialog, and a search from the root could not tell which one
        // it found.
        Node* scope = l.within.empty() ? root.get() : Utils::seekNodeByName(root, l.within);
        ASSERT_NE(scope, nullptr) << file << ": " << l.within;
        // Does not stop at the first failure, so one run names every node that is missing or of
        // the wrong kind.
        EXPECT_TRUE(is(Utils::seekNodeByName(scope, l.name), l.kind)) << file << ": " << l.within << "/" << l.name;
    }
}

}  // namespace

TEST_F(DialogContentTest, TheLevelStartDialogHasEveryNodeItLooksUp) {
    // "btn_play" is listed twice on purpose of the check: it must be found from the root and also
    // inside "bg_group".
    std::vector<Lookup> lookups = {
        {"", "bg", Kind::Sprite},
        {"", "bg_group", Kind::Node},
        {"", "lab_level", Kind::Text},
        {"", "bg_btn_bg_0_0", Kind::Node},
        {"", "btn_close", Kind::Button},
        {"", "btn_play", Kind::Button},
        {"", "btn_share_f", Kind::Button},
        {"", "btn_share_g", Kind::Button},
        {"bg_group", "btn_play", Kind::Button},
        {"prop1", "glass_ball", Kind::Button},
    };
    // Slots prop1 to prop3 each need a locked, an unlocked and a tick node. The stars are searched
    // from the root, not inside a slot.
    for (int k = 1; k <= 3; ++k) {
        std::string slot = "prop" + std::to_string(k);
        for (const char* part : {"prop_locked", "prop_unlock", "tick"}) lookups.push_back({slot, part, Kind::Node});
        lookups.push_back({"", "star" + std::to_string(k), Kind::Node});
    }
    // There is one panel for each number of targets, and panel n needs n icons and n numbers:
    // "target_group_3" is checked for target_icon_1 to 3 and num_1 to 3. Over the four panels that
    // makes ten pairs.
    for (int n = 1; n <= 4; ++n) {
        std::string panel = "target_group_" + std::to_string(n);
        lookups.push_back({"", panel, Kind::Node});
        for (int k = 1; k <= n; ++k) {
            lookups.push_back({panel, "target_icon_" + std::to_string(k), Kind::Sprite});
            lookups.push_back({panel, "num_" + std::to_string(k), Kind::Text});
        }
    }
    expectLookups("TipScene.csb", lookups);
    RefPtr<ActionTimeline> timeline = SceneFile::createTimeline("TipScene.csb");
    ASSERT_NE(timeline.get(), nullptr);
    EXPECT_GE(timeline->getDuration(), 80);
}

TEST_F(DialogContentTest, ThePauseDialogHasEveryNodeItLooksUp) {
    // The two "close_" nodes may be of any class, while the buttons and labels must have the class
    // named here.
    expectLookups("PauseScene.csb", {{"", "paused_bg", Kind::Node},
                                     {"", "bt_resume", Kind::Button},
                                     {"", "btn_retry", Kind::Button},
                                     {"", "btn_exit", Kind::Button},
                                     {"", "btn_music", Kind::Button},
                                     {"", "btn_sound", Kind::Button},
                                     {"", "close_music", Kind::Node},
                                     {"", "close_sound", Kind::Node},
                                     {"", "lab_music", Kind::Text},
                                     {"", "lab_sound", Kind::Text}});
}

TEST_F(DialogContentTest, TheResultDialogHasEveryNodeItLooksUp) {
    std::vector<Lookup> lookups = {
        {"", "failed_group", Kind::Node},
        {"", "success_group", Kind::Node},
        {"", "btn_close", Kind::Button},
        {"failed_group", "lab_level", Kind::Text},
        {"success_group", "lab_level", Kind::Text},
        {"success_group", "lab_score", Kind::Text},
        {"success_group", "bt_ranking", Kind::Button},
        {"success_group", "bt_share", Kind::Button},
        {"success_group", "bt_next_level", Kind::Button},
        {"failed_group", "btn_replay", Kind::Button},
        {"failed_group", "target_group", Kind::Node},
        {"failed_group", "battle_target_cross", Kind::Node},
        {"failed_group", "battle_target_num", Kind::Text},
    };
    // The stars must be sprites here; in the level start dialog any node will do.
    for (int k = 1; k <= 3; ++k) lookups.push_back({"success_group", "star" + std::to_string(k), Kind::Sprite});
    // Unlike the level start dialog, this one has a single target group with four places, each
    // with an icon, a cross, a tick and a number.
    for (int k = 1; k <= 4; ++k) {
        std::string id = std::to_string(k);
        lookups.push_back({"target_group", "target_icon_" + id, Kind::Sprite});
        lookups.push_back({"target_group", "target_cross_" + id, Kind::Node});
        lookups.push_back({"target_group", "target_tick_" + id, Kind::Node});
        lookups.push_back({"target_group", "target_num_" + id, Kind::Text});
    }
    expectLookups("OverScene.csb", lookups);
    RefPtr<ActionTimeline> timeline = SceneFile::createTimeline("OverScene.csb");
    ASSERT_NE(timeline.get(), nullptr);
    EXPECT_TRUE(timeline->isAnimationInfoExists("girl_cry"));
}

TEST_F(DialogContentTest, TheOutOfMovesOfferIsAPanelWithFramedButtonsAndThePriceOfFiveMoves) {
    // The price is searched inside the play-on button, so a label of that name elsewhere in the
    // panel does not satisfy it.
    expectLookups("out_of_moves.csb", {{"", "txt_gold", Kind::Text},
                                       {"", "bt_playon", Kind::Button},
                                       {"", "bt_endgame", Kind::Button},
                                       {"", "btn_add_gold", Kind::Button},
                                       {"", "btn_add_gold_add", Kind::Button},
                                       {"bt_playon", "txt_price", Kind::Text}});
    RefPtr<Node> root = SceneFile::createNode("out_of_moves.csb");
    ASSERT_NE(root.get(), nullptr);
    EXPECT_EQ(root->getContentSize(), Size(600, 460));
    // a picture of the panel's own size, not a pixel stretched to it
    auto* panel = dynamic_cast<Sprite*>(Utils::seekNodeByName(root, "panel_bg"));
    ASSERT_NE(panel, nullptr);
    // The content size does not include the scale, so only together with the two scale checks does
    // it say that the picture itself is 600 by 460.
    EXPECT_EQ(panel->getContentSize(), Size(600, 460));
    EXPECT_FLOAT_EQ(panel->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(panel->getScaleY(), 1.0f);
    for (const char* name : {"bt_playon", "bt_endgame", "btn_add_gold", "btn_add_gold_add"}) {
        auto* button = dynamic_cast<ui::Button*>(Utils::seekNodeByName(root, name));
        ASSERT_NE(button, nullptr) << name;
        // The size checks below could pass for a button without any picture, so the picture is
        // checked separately.
        EXPECT_NE(button->getNormalPicture(), nullptr) << name << " has a picture of its own";
        EXPECT_GT(button->getContentSize().width, 60.0f) << name;
        EXPECT_GT(button->getContentSize().height, 60.0f) << name;
    }
    // the play-on button carries the packaged price of the five moves (the round sets it again
    // from the economy when the offer opens)
    std::ifstream in(testkit::Harness::sourceDir() + "content/economy/e_c.json", std::ios::binary);
    std::stringstream config;
    config << in.rdbuf();
    rapidjson::Document document;
    document.Parse(config.str().c_str());
    // Also catches a file that could not be opened: the text is then empty, and parsing it is an
    // error. It has to come before the members are read.
    ASSERT_FALSE(document.HasParseError());
    const rapidjson::Value& props = document["cfg_purchase"]["PropSystem"]["AllProps"];
    ASSERT_TRUE(props.HasMember("ADD_FIVE_MOVE"));
    // The price is stored as text and may have decimals, which the cast cuts off: "12.0" becomes
    // 12, and is compared with the label as "12".
    const int price = static_cast<int>(std::stof(props["ADD_FIVE_MOVE"]["price"].GetString()));
    EXPECT_EQ(dialogs_test::text(Utils::seekNodeByName(root, "txt_price")), std::to_string(price));
}

TEST_F(DialogContentTest, TheFailureTitleShowsTheCryingMascot) {
    expectLookups("title_failed.csb", {{"", "cry_girl", Kind::Sprite}});
    RefPtr<Node> root = SceneFile::createNode("title_failed.csb");
    ASSERT_NE(root.get(), nullptr);
    auto* girl = dynamic_cast<Sprite*>(Utils::seekNodeByName(root, "cry_girl"));
    ASSERT_NE(girl, nullptr);
    // No animation has been played on this scene, so the sprite has to show the first crying
    // picture from the file alone.
    EXPECT_TRUE(girl->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("girl_cry_01.png")));
    RefPtr<ActionTimeline> timeline = SceneFile::createTimeline("title_failed.csb");
    ASSERT_NE(timeline.get(), nullptr);
    // The timeline must know the animation by name; the result dialog's timeline is checked for
    // the same one.
    EXPECT_TRUE(timeline->isAnimationInfoExists("girl_cry"));
}
