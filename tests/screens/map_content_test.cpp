// Every node the level map's display and windows look up is in its scene file with the
// kind the code takes it as.
#include "screens/map_fixture.h"

#include "engine/scenefile/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;
using maptest::MapTest;

namespace {

// What a row asks of its node: Node takes anything that was found, while the other three also need
// the object to be of that widget class.
enum class As { Node, Button, Text, Scroll };

struct NodeCase {
    const char* file;
    const char* name;
    As kind;
};

// A dynamic_cast of a null pointer gives null, so a node that was not found fails for each kind
// and the caller needs no null check of its own.
bool isKind(Node* node, As kind) {
    switch (kind) {
        case As::Node: return node != nullptr;
        case As::Button: return dynamic_cast<ui::Button*>(node) != nullptr;
        case As::Text: return dynamic_cast<ui::TextBMFont*>(node) != nullptr;
        case As::Scroll: return dynamic_cast<ui::ScrollView*>(node) != nullptr;
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can still
    // warn when a new kind has no case.
    return false;
}

// Each row is looked up in its own file, so a name may repeat: btn_close stands in three files and
// is checked in each. For numbered nodes such as tick1 and tick7, or btn_ad_1 and btn_ad_5, only
// the ends of the run are listed.
const NodeCase kNodes[] = {
    {"LevelScene.csb", "map_top", As::Node},
    {"LevelScene.csb", "nolimit_icon", As::Node},
    {"LevelScene.csb", "txt_time", As::Text},
    {"LevelScene.csb", "lab_life_num", As::Text},
    {"LevelScene.csb", "txt_full", As::Node},
    {"LevelScene.csb", "txt_gold", As::Text},
    {"LevelScene.csb", "btn_corona", As::Button},
    {"LevelScene.csb", "btn_facebook", As::Button},
    {"LevelScene.csb", "btn_report", As::Button},
    {"LevelScene.csb", "setting_node", As::Node},
    {"LevelScene.csb", "btn_setting", As::Button},
    {"LevelScene.csb", "map_setting_bg", As::Node},
    {"LevelScene.csb", "btn_exit", As::Button},
    {"LevelScene.csb", "btn_music", As::Button},
    {"LevelScene.csb", "close_music", As::Node},
    {"LevelScene.csb", "lab_music", As::Text},
    {"LevelScene.csb", "btn_sound", As::Button},
    {"LevelScene.csb", "close_sound", As::Node},
    {"LevelScene.csb", "lab_sound", As::Text},
    {"LevelScene.csb", "btn_add_life", As::Button},
    {"LevelScene.csb", "btn_add_life_add", As::Button},
    {"LevelScene.csb", "btn_add_gold", As::Button},
    {"LevelScene.csb", "btn_add_gold_add", As::Button},
    {"LevelScene.csb", "btn_more", As::Button},
    {"daily_rewards.csb", "tick1", As::Node},
    {"daily_rewards.csb", "tick7", As::Node},
    {"daily_rewards.csb", "btn_close", As::Button},
    {"daily_rewards.csb", "btn_get", As::Button},
    {"corona.csb", "btn_close", As::Button},
    {"corona.csb", "btn_free", As::Button},
    {"corona.csb", "btn_cost", As::Button},
    {"corona.csb", "corona_light", As::Node},
    {"corona.csb", "lab_coins", As::Text},
    {"corona.csb", "corona_items", As::Node},
    {"AdScene.csb", "txt_moregame", As::Node},
    {"AdScene.csb", "ad_bg", As::Node},
    {"AdScene.csb", "ScrollView", As::Scroll},
    {"AdScene.csb", "btn_close", As::Button},
    {"AdScene.csb", "btn_ad_1", As::Button},
    {"AdScene.csb", "btn_ad_5", As::Button},
};

}  // namespace

// A file that does not load ends the test, since there is nothing to search. A wrong node is only
// recorded, so one run reports all the bad rows together.
TEST_F(MapTest, EveryLookedUpNodeHasTheKindTheCodeTakes) {
    for (const NodeCase& c : kNodes) {
        Node* root = SceneFile::createNode(c.file);
        ASSERT_NE(root, nullptr) << c.file;
        Node* node = SceneFile::seekNodeByName(root, c.name);
        EXPECT_TRUE(isKind(node, c.kind)) << c.file << ": " << c.name;
    }
    // the panel's own nodes are found under the panel
    Node* hud = SceneFile::createNode("LevelScene.csb");
    // The rows above search from the root of the file and would still pass if a switch were moved
    // out of the panel. Searching again from map_setting_bg makes such a move fail.
    Node* panel = SceneFile::seekNodeByName(hud, "map_setting_bg");
    for (const char* name :
         {"btn_exit", "btn_music", "close_music", "lab_music", "btn_sound", "close_sound", "lab_sound"})
        EXPECT_NE(SceneFile::seekNodeByName(panel, name), nullptr) << name;
}
