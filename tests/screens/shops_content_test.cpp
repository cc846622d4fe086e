// The scene files of the shops and the settings dialog hold every node the code looks up,
// of the kind it uses, and show what the game really does: the packs the coins the store's
// answer credits, the offers the configured prices.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <memory>

#include "MyJniHelper.h"
#include "ShopCommon.h"
#include "engine/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextBMFont.h"
#include "screens/shops_fixture.h"
#include "Utils.h"

using namespace engine;

namespace shopstest {
namespace {

// Button and Sprite are checked by a cast to that class. Node asks just that the name be found,
// for nodes used through the base class.
enum class Kind { Button, Sprite, Node };

// One node looked up by name: the scene file, the name and the least the node must be.
struct NodeCase {
    const char* file;
    const char* name;
    Kind kind;
};

class ShopsContentTest : public ShopsTest {
protected:
    // The sheet is loaded after the base SetUp, which creates the engine. The economy is not
    // started, because these tests compare scene files with constants and configuration and buy
    // nothing.
    void SetUp() override {
        ShopsTest::SetUp();
        shop::loadSheet();
    }
};

TEST_F(ShopsContentTest, EveryNodeTheCodeFindsIsThereAndOfItsKind) {
    const NodeCase cases[] = {
        {"BuyGoldScene.csb", "buy_cion_bg", Kind::Sprite},      {"BuyGoldScene.csb", "bt_cion_01", Kind::Button},
        {"BuyGoldScene.csb", "bt_cion_02", Kind::Button},       {"BuyGoldScene.csb", "bt_cion_03", Kind::Button},
        {"BuyGoldScene.csb", "bt_cion_04", Kind::Button},       {"BuyGoldScene.csb", "bt_cion_05", Kind::Button},
        {"BuyGoldScene.csb", "btn_close", Kind::Button},        {"BuyLifeScene.csb", "buy_life_bg", Kind::Sprite},
        {"BuyLifeScene.csb", "btn_close", Kind::Button},        {"BuyLifeScene.csb", "btn_buy_max", Kind::Button},
        {"BuyLifeScene.csb", "btn_buy_nolimit", Kind::Button},  {"BuyLifeScene.csb", "btn_buy_10life", Kind::Button},
        {"BuyLifeScene.csb", "life_10life", Kind::Node},        {"SettingScene.csb", "setting_bg", Kind::Sprite},
        {"SettingScene.csb", "bt_setting_on_00", Kind::Button}, {"SettingScene.csb", "bt_setting_off_00", Kind::Button},
        {"SettingScene.csb", "bt_setting_on_01", Kind::Button}, {"SettingScene.csb", "bt_setting_off_01", Kind::Button},
        {"SettingScene.csb", "bt_setting_on_02", Kind::Button}, {"SettingScene.csb", "bt_setting_off_02", Kind::Button},
        {"SettingScene.csb", "bt_cancel", Kind::Button},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        // The file is loaded afresh for each row. `root` owns the tree and must outlive the plain
        // pointer taken from it below.
        RefPtr<Node> root = SceneFile::createNode(c.file);
        ASSERT_NE(root, nullptr);
        Node* node = Utils::seekNodeByName(root.get(), c.name);
        // An assertion that fails here ends the whole table at that row; the trace above names the
        // file and the node.
        ASSERT_NE(node, nullptr);
        if (c.kind == Kind::Button) {
            auto* button = dynamic_cast<ui::Button*>(node);
            ASSERT_NE(button, nullptr) << "a button takes taps";
            // The right class is not enough: a button with touch switched off in the scene file
            // would look correct and ignore taps.
            EXPECT_TRUE(button->isTouchEnabled());
            EXPECT_GT(button->getContentSize().width, 40.0f) << "big enough for a finger";
        } else if (c.kind == Kind::Sprite) {
            EXPECT_NE(dynamic_cast<Sprite*>(node), nullptr);
        }
    }
}

TEST_F(ShopsContentTest, TheSettingsTimelineHasFramesZeroToFifteen) {
    RefPtr<ActionTimeline> timeline = SceneFile::createTimeline("SettingScene.csb");
    ASSERT_NE(timeline, nullptr);
    // The duration is compared with the index of the last frame, not with the number of frames:
    // frames 0 to 15 are sixteen, and 15 is enough.
    EXPECT_GE(timeline->getDuration(), 15);
}

TEST_F(ShopsContentTest, ThePacksShowTheCoinsTheStoresAnswerCredits) {
    RefPtr<Node> root = SceneFile::createNode("BuyGoldScene.csb");
    ASSERT_NE(root, nullptr);
    // Node names count from 1 and the table from 0, so i = 0 compares "txt_cion_01" with
    // coins_num[0]. Changing an amount in the table means changing the label in the scene file
    // too.
    for (int i = 0; i < MyJniHelper::kCoinPacks; ++i) {
        const std::string name = "txt_cion_0" + std::to_string(i + 1);
        auto* text = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(root.get(), name));
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(text->getString(), std::to_string(MyJniHelper::coins_num[i])) << name;
        // and the label sits on its own pack button
        EXPECT_EQ(text->getParent()->getName(), "bt_cion_0" + std::to_string(i + 1));
    }
}

TEST_F(ShopsContentTest, TheOffersShowTheConfiguredPrices) {
    rapidjson::Document config;
    // The text is copied into a string here, and the parsed document owns its values, so `props`
    // stays valid for as long as `config` lives.
    config.Parse(shippedConfig().c_str());
    ASSERT_FALSE(config.HasParseError());
    const rapidjson::Value& props = config["cfg_purchase"]["PropSystem"]["AllProps"];
    RefPtr<Node> root = SceneFile::createNode("BuyLifeScene.csb");
    ASSERT_NE(root, nullptr);
    // The names do not match word for word: the label ending in "10life" shows the price of
    // MAX_LIFE, while the one ending in "max" belongs to FULL_LIFE.
    const struct {
        const char* label;
        const char* prop;
    } cases[] = {
        {"txt_price_max", "FULL_LIFE"}, {"txt_price_nolimit", "UNLIMITED_LIFE"}, {"txt_price_10life", "MAX_LIFE"}};
    for (const auto& c : cases) {
        auto* text = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(root.get(), c.label));
        ASSERT_NE(text, nullptr) << c.label;
        // Prices are strings in the configuration, and the cast drops the fraction, so "15.9"
        // would have to be shown as 15. The lives shop charges by the same rule, as
        // ThePriceIsTruncated checks.
        const int price = static_cast<int>(std::stof(props[c.prop]["price"].GetString()));
        EXPECT_EQ(text->getString(), std::to_string(price)) << c.prop;
    }
}

}  // namespace
}  // namespace shopstest
