// The level map's heads-up display: its three life states, the unpadded timer, the
// folding settings panel, the music and sound switches, the shops and the way out.
#include "screens/map_fixture.h"

#include "KernelGame.h"
#include "MainScene.h"
#include "UserInfo.h"
#include "VisibleRect.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/ui/TextBMFont.h"
#include "purchase/purchaseAPI.h"

using namespace engine;
using maptest::MapTest;

namespace {

// A null node fails the cast just as a node of another type does, so a name that find() did not
// resolve gives a readable mismatch here instead of a crash.
std::string textOf(Node* node) {
    auto* label = dynamic_cast<ui::TextBMFont*>(node);
    return label ? label->getString() : "<not a text>";
}

}  // namespace

TEST_F(MapTest, TheDisplayShowsFullRefillingAndUnlimitedLives) {
    openMap();
    Node* icon = find("nolimit_icon");
    Node* time = find("txt_time");
    Node* lives = find("lab_life_num");
    Node* full = find("txt_full");
    ASSERT_TRUE(icon && time && lives && full);

    // a new player: full lives
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FALSE(time->isVisible());
    EXPECT_TRUE(lives->isVisible());
    EXPECT_TRUE(full->isVisible());
    EXPECT_EQ(textOf(lives), std::to_string(purchaseAPI::getCurLives()));
    // The timer is hidden at this point, yet its label already holds the unpadded zero time.
    EXPECT_EQ(textOf(time), "0:0");

    // one life spent: the refill counts down, unpadded
    ASSERT_TRUE(purchaseAPI::costOneLife());
    harness->step();
    EXPECT_FALSE(icon->isVisible());
    EXPECT_TRUE(time->isVisible());
    EXPECT_TRUE(lives->isVisible());
    EXPECT_FALSE(full->isVisible());
    int minutes = 0, seconds = 0;
    // Runs the refill down in frames of one second until 9 minutes 5 seconds remain. A one-digit
    // second is needed, as only there do "9:5" and "9:05" differ. The bound of 2000 frames ends
    // the loop if that time never comes.
    for (int i = 0; i < 2000; ++i) {
        purchaseAPI::getCurDisplayTime(minutes, seconds);
        if (minutes == 9 && seconds == 5) break;
        harness->step(1, 1.0f);
    }
    ASSERT_EQ(minutes, 9);
    // A frame of one millisecond lets the label catch up while the countdown hardly moves. The
    // time is read again afterwards, so label and expected text belong to the same frame.
    harness->step(1, 0.001f);
    purchaseAPI::getCurDisplayTime(minutes, seconds);
    EXPECT_EQ(textOf(time), std::to_string(minutes) + ":" + std::to_string(seconds));
    // A second of 0 would also print ":0", so this check relies on the loop having stopped at 5,
    // well away from it.
    EXPECT_EQ(textOf(time).find(":0"), std::string::npos) << "no zero padding: " << textOf(time);

    // an unlimited period wins over everything, full lives too
    setCoins(500);
    ASSERT_TRUE(purchaseAPI::buyProps("UNLIMITED_LIFE"));
    harness->step();
    ASSERT_TRUE(purchaseAPI::isInUnlimitedTime());
    EXPECT_TRUE(icon->isVisible());
    // The timer shows in the refilling state as well; the icon and the hidden life count tell the
    // two states apart.
    EXPECT_TRUE(time->isVisible());
    EXPECT_FALSE(lives->isVisible());
    EXPECT_FALSE(full->isVisible());
}

TEST_F(MapTest, CoinsFollowTheBalanceEveryFrame) {
    openMap();
    // Set after the map is open, so the label has to pick the new balance up in a running frame
    // and not only when it is built.
    setCoins(321);
    harness->step();
    EXPECT_EQ(textOf(find("txt_gold")), "321");
}

TEST_F(MapTest, TheSettingsPanelUnfoldsAndFoldsByItsScale) {
    openMap();
    Node* panel = find("map_setting_bg");
    ASSERT_NE(panel, nullptr);
    // Folded means a scale of 0.01, not 0 and not hidden, so the test goes by scale rather than by
    // visibility.
    EXPECT_FLOAT_EQ(panel->getScale(), 0.01f);
    tap("btn_setting");
    harness->advance(0.5f);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);
    tap("btn_setting");
    harness->advance(0.3f);
    EXPECT_FLOAT_EQ(panel->getScale(), 0.01f);
}

TEST_F(MapTest, TheBreathingButtonsAllBreatheAtTheCommonScale) {
    // a 9:16 phone: visible width 720, common scale 0.9
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setFrameSize(360, 640);
    // With the height fixed at 1280, a frame 640 high is drawn at 0.5, so 360 pixels of width show
    // 720 units, and 720 / 800 gives the 0.9.
    view->setDesignResolutionSize(800, 1280, ResolutionPolicy::FIXED_HEIGHT);
    VisibleRect::s_visibleRect = Rect();  // the common scale is read from the view once
    openMap();
    const char* const buttons[] = {"btn_corona", "btn_facebook", "btn_report", "btn_setting"};
    harness->advance(1.0f);
    for (const char* name : buttons) {
        Node* button = find(name);
        ASSERT_NE(button, nullptr);
        // The peak is 0.9 x 1.05 = 0.945. The tolerance of 0.004 is far below the swing of 0.045,
        // so a button that stands still at 0.9 fails.
        EXPECT_NEAR(button->getScale(), 0.945f, 0.004f) << name << " swells to 1.05 s";
    }
    harness->advance(1.0f);
    for (const char* name : buttons) EXPECT_NEAR(find(name)->getScale(), 0.9f, 0.004f) << name << " rests at s";
    // The rectangle is static and would carry this narrow view into later tests.
    VisibleRect::s_visibleRect = Rect();
}

TEST_F(MapTest, MusicAndSoundSwitchTheirStoredSettingAndTheirLabels) {
    openMap();
    tap("btn_setting");
    harness->advance(0.5f);
    // Counted after the settings button was pressed, so that press is not part of the difference.
    size_t clicks = effectsPlayed("btn_click.mp3");

    tap("btn_sound");
    harness->step();
    EXPECT_FALSE(UserInfo::getSound());
    EXPECT_FALSE(KernelGame::sound_on);
    EXPECT_TRUE(find("close_sound")->isVisible());
    EXPECT_EQ(textOf(find("lab_sound")), "Sound Off");
    EXPECT_EQ(effectsPlayed("btn_click.mp3"), clicks + 1) << "the click comes before the switch";

    harness->advance(0.2f);
    tap("btn_sound");
    harness->step();
    EXPECT_TRUE(UserInfo::getSound());
    EXPECT_FALSE(find("close_sound")->isVisible());
    EXPECT_EQ(textOf(find("lab_sound")), "Sound On");
    EXPECT_EQ(effectsPlayed("btn_click.mp3"), clicks + 1) << "sound was off when the second press began";

    tap("btn_music");
    harness->step();
    EXPECT_FALSE(UserInfo::getMusic());
    EXPECT_FALSE(KernelGame::music_on);
    EXPECT_EQ(textOf(find("lab_music")), "Music Off");
    harness->advance(0.2f);
    tap("btn_music");
    harness->step();
    EXPECT_TRUE(UserInfo::getMusic());
    EXPECT_EQ(textOf(find("lab_music")), "Music On");
    EXPECT_EQ(harness->audio().currentMusic(), "bg.mp3");
}

TEST_F(MapTest, TheShopButtonsPushTheShopsAndTheExitLeavesOnce) {
    openMap();
    Director* director = Director::getInstance();
    // Each shop adds one scene and is popped again, so every round starts from this same count.
    size_t before = director->getSceneCount();
    for (const char* name : {"btn_add_gold", "btn_add_gold_add", "btn_add_life", "btn_add_life_add"}) {
        tap(name);
        harness->advance(0.2f);
        EXPECT_EQ(director->getSceneCount(), before + 1) << name;
        director->popScene();
        harness->advance(0.2f);
    }
    // Exactly two for four buttons, so the life buttons send no event.
    EXPECT_EQ(callsTo("sendEvent").size(), 2u) << "open_gold_page from each coin button";

    tap("btn_setting");
    harness->advance(0.5f);
    // Cleared first, so a true value below can only come from the taps.
    MainScene::do_exit = false;
    Node* exit = find("btn_exit");
    tap(exit);
    tap(exit);
    EXPECT_TRUE(MainScene::do_exit);
    harness->advance(0.5f);
    // Two taps leave the stack as high as before: the way out adds no scene, not even on a double
    // press.
    EXPECT_EQ(director->getSceneCount(), before);
    // The flag is static and changes how a home screen opened later behaves, so it must not stay
    // set.
    MainScene::do_exit = false;
}
