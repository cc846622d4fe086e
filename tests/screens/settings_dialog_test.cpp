// The settings dialog driven by taps and keys: each switch pair stores its setting and
// swaps its buttons, the click follows the sound switch as it was before the tap, the
// cancel pops once after 0.3 s, key 7 closes at once, key 18 only logs.
#include <gtest/gtest.h>

#include <functional>

#include "KernelGame.h"
#include "SettingScene.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/ui/Widget.h"
#include "screens/shops_fixture.h"

using namespace engine;

namespace shopstest {
namespace {

// The tests open the settings dialog on top of a base scene, tap its buttons by name or send keys,
// and compare three things: the values stored in UserInfo, the buttons that are visible, and the
// recorded sounds. Closing is measured by the depth of the scene stack, which is two while the
// dialog is open and one after it. The last tests build or watch the scene itself for its
// background, its snapshot and the turning gear.
class SettingsTest : public ShopsTest {
protected:
    void openDialog() {
        Director::getInstance()->pushScene(SettingScene::scene(nullptr, true));
        harness->advance(0.6f);
    }
    // A missing node counts as not shown, so a false result alone does not prove that the button
    // exists.
    bool shown(const char* name) { return find(name) && find(name)->isVisible(); }
};

struct SwitchCase {
    const char* on;
    const char* off;
    std::function<bool()> stored;
    std::function<void(bool)> store;
    // Null for the notification switch, which has a stored value only; the checks on it are
    // skipped then.
    bool* game;  // the game-wide switch it drives, if any
};

TEST_F(SettingsTest, EachSwitchStoresItsSettingAndSwapsItsButtons) {
    const SwitchCase cases[] = {
        {"bt_setting_on_00", "bt_setting_off_00", UserInfo::getMusic, UserInfo::setMusic, &KernelGame::music_on},
        {"bt_setting_on_01", "bt_setting_off_01", UserInfo::getSound, UserInfo::setSound, &KernelGame::sound_on},
        {"bt_setting_on_02", "bt_setting_off_02", UserInfo::getNotification, UserInfo::setNotification, nullptr},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.on);
        // The case before ends with its dialog still open, so every case starts over.
        fresh();
        openDialog();
        ASSERT_TRUE(shown(c.on));
        ASSERT_FALSE(shown(c.off));
        tap(c.on);
        EXPECT_FALSE(c.stored());
        EXPECT_FALSE(shown(c.on));
        EXPECT_TRUE(shown(c.off));
        if (c.game) {
            EXPECT_FALSE(*c.game);
        }
        tap(c.off);
        EXPECT_TRUE(c.stored());
        EXPECT_TRUE(shown(c.on));
        EXPECT_FALSE(shown(c.off));
        if (c.game) {
            EXPECT_TRUE(*c.game);
        }
        // A switch changed elsewhere meanwhile is read again at the tap.
        c.store(false);
        // The on button is still visible although the stored value is now false. The tap yields
        // true, so it flips the value it reads instead of storing what the visible button stands
        // for.
        tap(c.on);
        EXPECT_TRUE(c.stored());
    }
}

TEST_F(SettingsTest, AllOffShowsTheThreeOffButtons) {
    // The values are stored before the dialog opens, because the test is about which buttons it
    // shows at the start.
    UserInfo::setMusic(false);
    UserInfo::setSound(false);
    UserInfo::setNotification(false);
    openDialog();
    for (const char* n : {"bt_setting_off_00", "bt_setting_off_01", "bt_setting_off_02"}) EXPECT_TRUE(shown(n)) << n;
    for (const char* n : {"bt_setting_on_00", "bt_setting_on_01", "bt_setting_on_02"}) EXPECT_FALSE(shown(n)) << n;
}

TEST_F(SettingsTest, TheClickFollowsTheSoundSwitchAsItWasBeforeTheTap) {
    openDialog();
    const size_t clicks = effectsPlayed("btn_click.mp3");
    tap("bt_setting_on_01");  // sound off: still clicks
    EXPECT_EQ(effectsPlayed("btn_click.mp3"), clicks + 1);
    tap("bt_setting_off_01");  // sound on: silent
    EXPECT_EQ(effectsPlayed("btn_click.mp3"), clicks + 1);
    // Sound was switched back on by the silent tap, so this one is heard: one click before, two
    // now.
    tap("bt_setting_on_02");
    EXPECT_EQ(effectsPlayed("btn_click.mp3"), clicks + 2);
}

TEST_F(SettingsTest, MusicOnStartsThePlayScreensTuneEvenOnABattleLevel) {
    // Level and battle flag are set to show that they have no say in the tune: bgm.mp3 is expected
    // all the same.
    TopGame::m_level = 10;
    TopGame::m_battle = true;
    openDialog();
    tap("bt_setting_on_00");
    auto calls = harness->audio().calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "stopBackgroundMusic");
    tap("bt_setting_off_00");
    calls = harness->audio().calls();
    EXPECT_EQ(calls.back().name, "playBackgroundMusic");
    EXPECT_EQ(calls.back().path, "bgm.mp3");
    EXPECT_TRUE(calls.back().loop);
}

TEST_F(SettingsTest, CancelPopsOnceAfterThreeTenthsAndIgnoresWhatFollows) {
    openDialog();
    ASSERT_EQ(scenes(), 2u);
    // Four inputs arrive before the pop: two cancels, a switch and the closing key. Only the first
    // may act, hence one click in all and the sound setting unchanged.
    tap("bt_cancel");
    tap("bt_cancel");
    tap("bt_setting_on_01");
    harness->key(EventKeyboard::KeyCode(7));
    EXPECT_TRUE(UserInfo::getSound()) << "the switch tap after the cancel did nothing";
    EXPECT_EQ(effectsPlayed("btn_click.mp3"), 1u);
    // 17 frames make about 0.283 s, just short of the delay; two more make about 0.317 s, just
    // past it.
    harness->step(17);
    EXPECT_EQ(scenes(), 2u);
    harness->step(2);
    EXPECT_EQ(scenes(), 1u);
    // A second pop still waiting would fall into this half second and take the base scene away
    // too.
    harness->advance(0.5f);
    EXPECT_EQ(scenes(), 1u);
    EXPECT_FALSE(Director::getInstance()->isEnded());
}

TEST_F(SettingsTest, KeySevenClosesAtOnceKeySixIsIgnoredKeyEighteenLogs) {
    openDialog();
    harness->key(EventKeyboard::KeyCode(6));
    harness->step(2);
    EXPECT_EQ(scenes(), 2u);
    harness->key(EventKeyboard::KeyCode(18));
    EXPECT_TRUE(harness->logged("You pressed menu button"));
    EXPECT_EQ(scenes(), 2u);
    harness->key(EventKeyboard::KeyCode(7));
    // The second key comes before any frame has run, when the first has already taken the dialog
    // off the stack. It must not pop the base scene as well.
    harness->key(EventKeyboard::KeyCode(7));
    EXPECT_EQ(scenes(), 1u);
    // The stack shrinks at once, but the running scene is compared only after frames have passed.
    harness->step(2);
    EXPECT_EQ(running(), base.get());
    EXPECT_EQ(effectsPlayed("btn_click.mp3"), 0u) << "the key closes without a sound";
}

// The cases sit on both sides of each border: 20 and 21, 50 and 51, 70 and 71, 85 and 86. Levels
// below 1 take the first picture and levels above 100 the last.
TEST_F(SettingsTest, LevelBackgroundsByIslandWithLevelsOutsideTakingTheNearest) {
    const struct {
        int level;
        const char* picture;
    } cases[] = {{-3, "bg_m1.jpg"}, {0, "bg_m1.jpg"},   {1, "bg_m1.jpg"},   {20, "bg_m1.jpg"},  {21, "bg_m2.jpg"},
                 {50, "bg_m2.jpg"}, {51, "bg_m3.jpg"},  {70, "bg_m3.jpg"},  {71, "bg_m4.jpg"},  {85, "bg_m4.jpg"},
                 {86, "bg_m5.jpg"}, {100, "bg_m5.jpg"}, {101, "bg_m5.jpg"}, {5000, "bg_m5.jpg"}};
    for (const auto& c : cases) EXPECT_STREQ(SettingScene::levelBackground(c.level), c.picture) << c.level;

    // Before any level the dialog still opens, over the first island.
    TopGame::m_level = 0;
    Scene* scene = SettingScene::scene(nullptr, true);
    // Even without a snapshot the scene has two children, and the dialog's layer is the second.
    ASSERT_EQ(scene->getChildrenCount(), 2);
    Node* layer = scene->getChildren()[1];
    ASSERT_NE(dynamic_cast<SettingScene*>(layer), nullptr);
    auto* bg = dynamic_cast<Sprite*>(layer->getChildren().front());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getLocalZOrder(), 1000);
    // Both sides must be the same texture object, which works because the cache hands out one
    // texture per file.
    EXPECT_EQ(bg->getTexture(), Director::getInstance()->getTextureCache()->addImage("bg_m1.jpg"));
    EXPECT_EQ(bg->getColor(), Color3B(66, 66, 66));
}

TEST_F(SettingsTest, TheSnapshotLiesBeneathFlippedAndDarkened) {
    // The test holds its own reference, so the texture outlives whatever the scene does with it.
    RefPtr<RenderTexture> texture = RenderTexture::create(80, 128);
    Scene* scene = SettingScene::scene(texture.get(), true);
    ASSERT_EQ(scene->getChildrenCount(), 2);
    auto* picture = dynamic_cast<Sprite*>(scene->getChildren()[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getTexture(), texture->getTexture());
    // A render texture's rows run bottom to top, so without the flip the snapshot would stand on
    // its head.
    EXPECT_TRUE(picture->isFlippedY());
    EXPECT_EQ(picture->getColor(), Color3B(66, 66, 66));
    EXPECT_EQ(picture->getPosition(), Vec2(400, 640));
}

TEST_F(SettingsTest, TheGearTurnsOverFramesZeroToFifteenAgainAndAgain) {
    openDialog();
    Node* gear = find("setting_gear");
    ASSERT_NE(gear, nullptr);
    float seen[40];
    for (float& r : seen) {
        r = gear->getRotation();
        harness->step();
    }
    bool wrapped = false;
    for (int i = 1; i < 40; ++i) {
        EXPECT_GE(seen[i], 0.0f);
        EXPECT_LT(seen[i], 45.0f);
        // A fall from one frame to the next means the turn has started over. Without this check a
        // gear resting at 0 would pass both range checks.
        if (seen[i] < seen[i - 1]) wrapped = true;
    }
    EXPECT_TRUE(wrapped);
}

}  // namespace
}  // namespace shopstest
