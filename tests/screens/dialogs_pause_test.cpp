// The pause dialog over a round: resume, the keys, the music and sound switches, and
// retry and exit, each spending a life and leaving nothing of the round behind.
#include "Level.h"
#include "GameScene.h"
#include "KernelGame.h"
#include "PauseScene.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/ui/TextBMFont.h"
#include "purchase/purchaseAPI.h"
#include "screens/dialogs_fixture.h"

using namespace engine;
using dialogs_test::DialogsTest;
using dialogs_test::text;

namespace {

// Gives a test a paused round: two scenes stand on the director's stack, the play screen below and
// the dialog on top. The scene count afterwards tells whether a way out of the dialog popped too
// much or left something behind.
class PauseTest : public DialogsTest {
protected:
    // Level n's round on the play screen, opened the way its start dialog opens it, then paused.
    void playAndPause(int n = 3) {
        openStartDialog(n);
        tap("btn_play");
        advance(1.0f);
        // The ASSERTs here return from this helper alone; the calling test still runs its own
        // checks afterwards.
        ASSERT_EQ(top(), "GameScene");
        round = GameScene::getGameScene();
        pause();
        ASSERT_EQ(top(), "PauseScene");
        ASSERT_EQ(scenes(), 2u);
        // The tap on btn_play has already made sounds, so the record is emptied and a test counts
        // just what the dialog plays.
        harness->audio().clear();
    }
    void checkSwitches(int level, const char* music);
    // Not owned. Retry and exit destroy the play screen, so after them a test must ask
    // GameScene::getGameScene() and not follow this pointer.
    GameScene* round = nullptr;
};

}  // namespace

TEST_F(PauseTest, ResumeAndKeySevenCloseTheDialogAndTheRoundGoesOn) {
    playAndPause();
    Node* resume = find("bt_resume");
    tap("bt_resume");
    EXPECT_EQ(resume->getNumberOfRunningActions(), 0) << "resume does not animate";
    tap("bt_resume");  // a second tap in the same frame pops nothing more
    step();
    EXPECT_EQ(top(), "GameScene");
    EXPECT_EQ(scenes(), 1u);
    // One pop too many would take the play screen as well and leave the stack empty, which would
    // end the director.
    EXPECT_FALSE(Director::getInstance()->isEnded());
    EXPECT_EQ(GameScene::getGameScene(), round);
    EXPECT_EQ(effects("btn_click.mp3"), 1);

    pause();
    // The resume tap above left one click in the record; without this the zero below could not
    // show that the key is silent.
    harness->audio().clear();
    harness->key(EventKeyboard::KeyCode::KEY_BACKSPACE);
    step();
    EXPECT_EQ(top(), "GameScene");
    EXPECT_EQ(effects("btn_click.mp3"), 0) << "the key closes silently";
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);
}

TEST_F(PauseTest, TheBackKeyIsIgnoredAndTheMenuKeyOnlyLogs) {
    playAndPause();
    harness->key(EventKeyboard::KeyCode::KEY_BACK);
    harness->key(static_cast<EventKeyboard::KeyCode>(18));
    // Three frames give a close put off to a later frame the time to happen before the top scene
    // is checked.
    step(3);
    EXPECT_EQ(top(), "PauseScene");
    EXPECT_TRUE(harness->logged("You pressed menu button"));
}

TEST_F(PauseTest, TheRoundStandsStillWhilePaused) {
    playAndPause();
    int moves = TopGame::m_moves;
    double before = Director::getInstance()->getTotalTime();
    advance(3.0f);
    // The clock itself must move on, or the unchanged moves would prove nothing about the pause.
    EXPECT_GT(Director::getInstance()->getTotalTime(), before);
    EXPECT_FALSE(round->isRunning());
    EXPECT_EQ(TopGame::m_moves, moves);
}

// Takes both switches off and on again, starting from both on. The level decides which music must
// come back: level 3 expects bgm.mp3, level 10 boss_bgm.mp3.
void PauseTest::checkSwitches(int level, const char* music) {
    playAndPause(level);
    EXPECT_FALSE(shown("close_music"));
    EXPECT_EQ(text(find("lab_music")), "Music On");

    tap("btn_music");
    // The setting lives in two places, UserInfo and the KernelGame flag, and a switch has to
    // change both together.
    EXPECT_FALSE(UserInfo::getMusic());
    EXPECT_FALSE(KernelGame::music_on);
    EXPECT_TRUE(shown("close_music"));
    EXPECT_EQ(text(find("lab_music")), "Music Off");
    EXPECT_GT(find("btn_music")->getNumberOfRunningActions(), 0) << "the switch animates";
    advance(0.2f);
    EXPECT_FALSE(harness->audio().isBackgroundMusicPlaying());

    tap("btn_music");
    EXPECT_TRUE(UserInfo::getMusic());
    EXPECT_TRUE(KernelGame::music_on);
    EXPECT_FALSE(shown("close_music"));
    EXPECT_EQ(text(find("lab_music")), "Music On");
    EXPECT_EQ(harness->audio().currentMusic(), std::string(music));
    // A later call overwrites an earlier one, so this ends up as the loop flag of the latest start
    // of the music. The record was emptied after the pause, so music begun by the play screen does
    // not count.
    bool looped = false;
    for (const auto& call : harness->audio().calls())
        if (call.name == "playBackgroundMusic") looped = call.loop;
    EXPECT_TRUE(looped);

    // the click follows the state before the switch: heard going off, not coming on
    harness->audio().clear();
    tap("btn_sound");
    EXPECT_EQ(effects("btn_click.mp3"), 1);
    EXPECT_FALSE(UserInfo::getSound());
    EXPECT_FALSE(KernelGame::sound_on);
    EXPECT_TRUE(shown("close_sound"));
    EXPECT_EQ(text(find("lab_sound")), "Sound Off");
    advance(0.2f);
    tap("btn_sound");
    // Still the one click of the first tap, as the record was not emptied in between: sound was
    // off when this tap came.
    EXPECT_EQ(effects("btn_click.mp3"), 1);
    EXPECT_TRUE(UserInfo::getSound());
    EXPECT_TRUE(KernelGame::sound_on);
    EXPECT_EQ(text(find("lab_sound")), "Sound On");
}

TEST_F(PauseTest, TheSwitchesAreStoredAndShownAndMusicIsTheLevelsOwn) { checkSwitches(3, "bgm.mp3"); }

TEST_F(PauseTest, MusicSwitchedOnInABattleLevelIsTheBattleMusic) { checkSwitches(10, "boss_bgm.mp3"); }

TEST_F(PauseTest, SwitchesOffWhenItOpensShowTheirOverlays) {
    // Both settings must be in place before the dialog is built, since this checks what it shows
    // on opening, with no tap on a switch.
    UserInfo::setMusic(false);
    UserInfo::setSound(false);
    playAndPause();
    EXPECT_TRUE(shown("close_music"));
    EXPECT_EQ(text(find("lab_music")), "Music Off");
    EXPECT_TRUE(shown("close_sound"));
    EXPECT_EQ(text(find("lab_sound")), "Sound Off");
}

TEST_F(PauseTest, RetrySpendsOneLifeAndLeavesOnlyTheStartDialog) {
    playAndPause();
    tap("btn_retry");
    tap("btn_retry");  // a second tap in the same frame
    // The life goes at the tap itself, before any time passes: 5 - 1 = 4. Had the second tap
    // counted, 3 would be left.
    EXPECT_EQ(purchaseAPI::getCurLives(), 4);
    advance(0.5f);
    EXPECT_EQ(top(), "TipScene");
    // Both the dialog and the play screen under it are gone; popping the dialog alone would have
    // kept the round alive.
    EXPECT_EQ(scenes(), 1u);
    EXPECT_EQ(GameScene::getGameScene(), nullptr) << "the abandoned play screen is gone";
    tap("btn_play");
    advance(0.5f);
    EXPECT_EQ(top(), "GameScene");
    EXPECT_EQ(scenes(), 1u);
}

TEST_F(PauseTest, ExitSpendsOneLifeAndLeavesOnlyTheLevelMap) {
    playAndPause();
    tap("btn_exit");
    tap("btn_exit");
    EXPECT_EQ(purchaseAPI::getCurLives(), 4);
    advance(0.5f);
    EXPECT_EQ(top(), "LevelsScene");
    EXPECT_EQ(scenes(), 1u);
    EXPECT_EQ(GameScene::getGameScene(), nullptr);
    // one more round from the map and out again: still one scene
    advance(0.6f);  // the map's buttons pop up
    engine::Node* level1 = Level::getLevels()[0]->button;
    ASSERT_NE(level1, nullptr);
    // A node's position is given in its parent's space, so the parent does the conversion to the
    // screen point to tap.
    harness->tap(level1->getParent()->convertToWorldSpace(level1->getPosition()));
    advance(0.5f);
    tap("btn_play");
    advance(0.5f);
    pause();
    tap("btn_exit");
    advance(0.5f);
    EXPECT_EQ(scenes(), 1u);
    // The second round's exit costs a life of its own: 5, then 4 after the first exit, then 3.
    EXPECT_EQ(purchaseAPI::getCurLives(), 3);
}

TEST_F(PauseTest, RetryAndExitGoAheadWithNoLifeLeftAndCostNothingInAnUnlimitedPeriod) {
    playAndPause();
    // Spent after the round has begun, because play with no life would open the lives shop and
    // there would be no round to pause.
    spendAllLives();
    tap("btn_retry");
    advance(0.5f);
    EXPECT_EQ(top(), "TipScene");
    EXPECT_EQ(purchaseAPI::getCurLives(), 0);

    // With 0 lives left the next round can start only in an unlimited period.
    startUnlimitedPeriod();
    tap("btn_play");
    advance(0.5f);
    pause();
    tap("btn_exit");
    advance(0.5f);
    EXPECT_EQ(top(), "LevelsScene");
    EXPECT_TRUE(purchaseAPI::isInUnlimitedTime());
}
