/*
 * Runs a real play screen inside a test harness and drives it frame by frame. SetUp prepares
 * sheets, purchases, sound and the random seed; openLevel then fills the round state and hands
 * over to openPrepared, which runs the scene and stores the screen, board and top pointers. The
 * cell, icon and idle helpers read those pointers, so a level must be open before they are called.
 * TearDown clears the pointers, ends the harness and resets the shared statics.
 */
#include "play_fixture.h"

#include <sys/stat.h>

#include <cstdlib>

#include "RoundState.h"
#include "board/BoardFixture.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/ui/TextBMFont.h"
#include "purchase/EconomyState.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace playtest {

std::string animationShown(const ActionTimeline* timeline) {
    if (!timeline) return "";
    // Both ends must match exactly, so a timeline whose range belongs to no named animation gives
    // an empty string; if two names share a range, the first listed wins.
    for (const AnimationInfo& info : timeline->getAnimationInfos()) {
        if (info.startIndex == timeline->getStartFrame() && info.endIndex == timeline->getEndFrame()) return info.name;
    }
    return "";
}

void PlayScreenTest::SetUp() {
    testkit::HarnessOptions options;
    options.resourceRoot = engine::testkit::Harness::resourcesDir();
    options.resolutionOrder = {"altas/", "bg/", "data/", "font/", "map/", "mp3/", "scenes/", "ui_small2/"};
    options.frameSize = frame;
    harness = std::make_unique<testkit::Harness>(options);
    // the common scale is read from the view once; this test's view may differ from the last one's
    VisibleRect::s_visibleRect = Rect();
    for (const char* sheet : {"flowers.plist", "animation_1.plist", "animation_2.plist", "animation_3.plist",
                              "ui.plist", "UiSmall1.plist"}) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    purchase::resetEconomyState();
    purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
    KernelGame::sound_on = true;
    KernelGame::music_on = true;
    srand48(11);
}

void PlayScreenTest::TearDown() {
    screen = nullptr;
    board = nullptr;
    top = nullptr;
    harness.reset();
    VisibleRect::s_visibleRect = Rect();
    resetRoundState();
    purchase::resetEconomyState();
}

void PlayScreenTest::openLevel(int n) {
    // A failed ASSERT leaves this function alone, not the test that called it; loops over levels
    // therefore check HasFatalFailure() afterwards.
    ASSERT_TRUE(fillRoundState(n));
    openPrepared();
}

void PlayScreenTest::openPrepared() {
    Scene* scene = GameScene::createScene();
    Director* director = Director::getInstance();
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    // The pointers are read after a frame has run with the new scene, and again at each opening,
    // since those of a replaced screen no longer hold.
    step();
    screen = GameScene::getGameScene();
    board = KernelGame::getKernelGame();
    top = TopGame::getTopGame();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(board, nullptr);
}

Box* PlayScreenTest::put(int row, int col, int type) { return board_test::putPiece(board, row, col, type); }

Vec2 PlayScreenTest::cellPoint(int row, int col) const { return board->convertToWorldSpace(board->getPoint(row, col)); }

Vec2 PlayScreenTest::iconPoint(int slot) const {
    // Slots count from 1 and the array from 0: slot 1 reads m_prop_icon[0], and slot 0 is out of
    // range.
    Node* icon = screen->m_prop_icon[slot - 1];
    return icon->getParent()->convertToWorldSpace(icon->getPosition());
}

bool PlayScreenTest::idle() const {
    return KernelGame::status == GAME_STATUS_PLAYING && !KernelGame::m_busy && !KernelGame::m_clear &&
           KernelGame::do_clear_status == 0 && !board->isBusy() && !board->isMoveResolving() &&
           Director::getInstance()->getEventDispatcher()->isEnabled();
}

bool PlayScreenTest::waitForTurn(float limit) {
    // The limit is in seconds at 60 frames each, so the default 60 allows 3600 passes; running out
    // returns false, just as leaving play does.
    for (int frames = 0; frames < limit * 60; ++frames) {
        if (KernelGame::status != GAME_STATUS_PLAYING) return false;
        if (idle() && TopGame::m_moves > 0) {
            // Idle must hold again two frames later, which passes over a short gap between two
            // phases of a cascade.
            step(2);
            if (idle()) return true;
        }
        step();
    }
    return false;
}

bool PlayScreenTest::findInnerCell(int* row, int* col) const {
    // Border rows and columns are skipped so that r - 1 and c + 1 stay on the board: with 9 rows,
    // r runs from 1 to 7.
    for (int r = 1; r + 1 < board->getRow(); ++r) {
        for (int c = 1; c + 1 < board->getCol(); ++c) {
            bool all = true;
            for (auto [dr, dc] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                Box* b = at(r + dr, c + dc);
                if (!b || b->getBoxType() == BOX_TYPE_NULL) all = false;
            }
            if (all) {
                *row = r;
                *col = c;
                return true;
            }
        }
    }
    return false;
}

Node* PlayScreenTest::hud(const std::string& name) const { return Utils::seekNodeByName(GameScene::rootNode, name); }

std::string PlayScreenTest::text(const std::string& name) const {
    auto* label = dynamic_cast<ui::TextBMFont*>(hud(name));
    return label ? label->getString() : "<none>";
}

bool PlayScreenTest::shown(const std::string& name) const {
    Node* n = hud(name);
    return n && n->isVisible();
}

int PlayScreenTest::logged(const std::string& fragment) const {
    int n = 0;
    for (const std::string& line : harness->logs()) n += line.find(fragment) != std::string::npos;
    return n;
}

}  // namespace playtest
