// Every target of every shipped level shows a picture of its own wherever the game shows
// it: the level-start dialog, the play screen (its display and the round-start overview)
// and the result dialog's failure panel.
#include <set>
#include <string>

#include "DialogKit.h"
#include "GameScene.h"
#include "OverScene.h"
#include "RoundState.h"
#include "TipScene.h"
#include "TopGame.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "screens/dialogs_fixture.h"

using namespace engine;
using dialogs_test::DialogsTest;

namespace {

class TargetIconsTest : public DialogsTest {
protected:
    // The sprite shows the frame the shared lookup gives for the type, and that frame is a
    // picture (in a loaded sheet, not the empty placeholder).
    static std::string iconFault(Node* node, int type) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (!sprite) return "no sprite";
        const std::string name = DialogKit::targetIconFrame(type);
        if (name.empty()) return "no icon for type " + std::to_string(type);
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (!frame) return name + " is in no sheet";
        if (sprite->isFrameDisplayed(cache->getSpriteFrameByName("null.png"))) return "shows the empty picture";
        if (!sprite->isFrameDisplayed(frame)) return "does not show " + name;
        if (sprite->getContentSize().width < 40 || sprite->getContentSize().height < 40) return name + " is a speck";
        return "";
    }
    void expectIcon(Node* icon, int level, int target, const char* where) {
        const std::string fault = iconFault(icon, TopGame::m_targets[target].type);
        EXPECT_EQ(fault, "") << "level " << level << ", target " << target + 1 << " (type "
                             << TopGame::m_targets[target].type << ") in " << where;
        if (fault.empty()) types.insert(TopGame::m_targets[target].type);
    }
    static Node* child(Node* parent, const char* pattern, int k) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, k);
        return Utils::seekNodeByName(parent, name);
    }
    std::set<int> types;
};

TEST_F(TargetIconsTest, EveryShippedTargetShowsItsPictureInEveryScreen) {
    for (int level = 1; level <= 100; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_TRUE(fillRoundState(level));
        const int n = TopGame::m_target_num;
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 4);

        show(TipScene::createScene(), 0.1f);
        Node* panel = child(running(), "target_group_%d", n);
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < n; ++i) expectIcon(child(panel, "target_icon_%d", i + 1), level, i, "the start dialog");

        show(GameScene::createScene(), 0.8f);
        auto* screen = dynamic_cast<GameScene*>(running()->getChildren().back());
        ASSERT_NE(screen, nullptr);
        for (int i = 0; i < n; ++i) expectIcon(TopGame::m_target_sp[i], level, i, "the play screen's display");
        ASSERT_NE(screen->m_target_layer, nullptr);
        Node* overview = child(screen->m_target_layer, "target_group_%d", n);
        for (int i = 0; i < n; ++i)
            expectIcon(child(overview, "target_icon_%d", i + 1), level, i, "the round-start overview");

        TopGame::win = false;
        show(OverScene::createScene(), 0.1f);
        Node* failed = Utils::seekNodeByName(running(), "failed_group");
        ASSERT_NE(failed, nullptr);
        Node* group = Utils::seekNodeByName(failed, "target_group");
        for (int i = 0; i < n; ++i) {
            expectIcon(child(group, "target_icon_%d", i + 1), level, i, "the result dialog");
            EXPECT_TRUE(child(group, "target_icon_%d", i + 1)->isVisible());
        }
    }
    EXPECT_FALSE(harness->logged("has no icon"));
    // the shipped levels ask for ice, cats or worms and pieces: each came through
    EXPECT_TRUE(types.count(29)) << "no ice target checked";
}

}  // namespace
