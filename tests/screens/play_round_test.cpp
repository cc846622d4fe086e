// A whole first-island round played only through touches to its result, the display
// checked against the round state after every move; and the screen drawn to pictures
// at the start and in the middle of a round.
#include <sys/stat.h>

#include <cstdlib>

#include "OverScene.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/sdl/Offscreen.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Widget.h"
#include "board/BoardFixture.h"
#include "purchase/purchaseAPI.h"
#include "play_fixture.h"

using namespace engine;
using namespace playtest;

namespace {

class PlayRoundTest : public PlayScreenTest {
protected:
    // A standing swap, preferring one that credits a target still open.
    bool chooseSwap(Box** from, Box** to) {
        Box* credit[2] = {nullptr, nullptr};
        Box* any[2] = {nullptr, nullptr};
        // The callback sees the pair exchanged, so validationItem tests whether a line would form
        // at a piece's new cell.
        board_test::trySwaps(board, [&](Box* a, Box* b) {
            bool runA = board->validationItem(a->getRow(), a->getCol(), false);
            bool runB = board->validationItem(b->getRow(), b->getCol(), false);
            // A run counts as credit when the piece that forms it is of a type checkTargetType
            // accepts; the first such pair is kept.
            if (!credit[0] && ((runA && board->checkTargetType(a->getBoxType())) ||
                               (runB && board->checkTargetType(b->getBoxType())))) {
                credit[0] = a;
                credit[1] = b;
            }
            if ((runA || runB) && !any[0]) {
                any[0] = a;
                any[1] = b;
            }
        });
        // Without a crediting swap the first swap that forms a run is taken; with none at all both
        // pointers are null and the result is false.
        Box** pick = credit[0] ? credit : any;
        *from = pick[0];
        *to = pick[1];
        return pick[0] != nullptr;
    }
    void expectDisplayMatchesRound(int move) {
        EXPECT_EQ(text("lab_moves"), std::to_string(TopGame::m_moves)) << "move " << move;
        EXPECT_EQ(text("lab_score"), std::to_string(TopGame::m_game_score_sum)) << "move " << move;
        for (int k = 0; k < TopGame::m_target_num && k < 4; ++k) {
            // With 10 wanted and 7 collected the label must read 3; at zero or below the tick must
            // be visible instead.
            int left = TopGame::m_targets[k].count - TopGame::m_scores[k];
            if (left > 0) EXPECT_EQ(TopGame::m_target_lab[k]->getString(), std::to_string(left)) << "move " << move;
            else EXPECT_TRUE(TopGame::m_target_tick[k]->isVisible()) << "move " << move;
        }
        EXPECT_EQ(screen->m_coin_label->getString(), std::to_string(purchaseAPI::getCoinsCounts("coins")));
    }
    static std::string pictureDir() {
        const char* env = std::getenv("QUILL_BINARY_DIR");
        // An unset or empty variable falls back to the current folder, giving ./screens/.
        std::string dir = std::string(env && *env ? env : ".") + "/screens/";
        ::mkdir(dir.c_str(), 0755);
        return dir;
    }
};

}  // namespace

TEST_F(PlayRoundTest, AFirstIslandRoundIsPlayedByTouchesToItsResult) {
    // Replaces the fixture's seed before the level is opened, so the round unfolds from the same
    // random sequence each time.
    srand48(3);
    openLevel(12);
    int move = 0;
    // waitForTurn needs moves above 0, so after the last move this loop ends when play stops or
    // the limit runs out.
    while (waitForTurn()) {
        Box* a = nullptr;
        Box* b = nullptr;
        ASSERT_TRUE(chooseSwap(&a, &b)) << "move " << move;
        int moves = TopGame::m_moves;
        harness->drag(cellPoint(a->getRow(), a->getCol()), cellPoint(b->getRow(), b->getCol()), 4);
        ++move;
        // The move is counted during the drag itself, so it is checked before the board settles.
        EXPECT_EQ(TopGame::m_moves, moves - 1) << "move " << move;
        // Stops a round that never runs out of moves.
        ASSERT_LT(move, 100);
        if (waitForTurn()) expectDisplayMatchesRound(move);
    }
    // out of moves: the offer of five more is declined on the screen
    for (int frames = 0; frames < 120 * 60 && KernelGame::status != GAME_STATUS_RESULT_SHOWN; ++frames) {
        Node* scene = Director::getInstance()->getRunningScene();
        if (auto* endgame = dynamic_cast<ui::Widget*>(Utils::seekNodeByName(scene, "bt_endgame"))) {
            // A tap while the dispatcher is disabled would be lost, so the loop waits for the
            // button to be visible and events to be on.
            if (endgame->isVisible() && Director::getInstance()->getEventDispatcher()->isEnabled()) {
                harness->tap(endgame->getParent()->convertToWorldSpace(endgame->getPosition()));
            }
        }
        step();
    }
    advance(1.0f);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_SHOWN);
    EXPECT_NE(runningLayer<OverScene>(), nullptr);
    EXPECT_GT(move, 0);
}

TEST_F(PlayRoundTest, ThePlayScreenDrawsAtTheStartAndInTheMiddleOfARound) {
    sdl::OffscreenRenderer offscreen;
    ASSERT_TRUE(offscreen.isValid());
    offscreen.attach();
    srand48(4);
    openLevel(17);  // cats, green land and spoiled fruit
    advance(1.5f);
    std::string dir = pictureDir();
    ASSERT_TRUE(offscreen.savePng(dir + "play_overview.png"));
    ASSERT_TRUE(waitForTurn());
    advance(4.5f);
    board->clearHelp();
    ASSERT_TRUE(offscreen.drawRunningScene());
    ASSERT_TRUE(offscreen.savePng(dir + "play_start.png"));
    for (int i = 0; i < 3 && waitForTurn(); ++i) {
        // the first swap with the right-hand neighbour that lines up
        int row = -1, col = -1;
        board_test::trySwaps(board, [&](Box* a, Box* b) {
            // While exchanged, a piece from column 3 is at 4 and its neighbour at 3; b therefore
            // names the left cell, where the drag starts.
            bool sideways = a->getRow() == b->getRow() && a->getCol() == b->getCol() + 1;  // exchanged
            // row doubles as the found flag: once set, later pairs are ignored.
            if (row >= 0 || !sideways) return;
            if (board->validationItem(a->getRow(), a->getCol(), false) ||
                board->validationItem(b->getRow(), b->getCol(), false)) {
                row = b->getRow();
                col = b->getCol();
            }
        });
        if (row >= 0) harness->drag(cellPoint(row, col), cellPoint(row, col + 1), 4);
    }
    advance(0.3f);
    ASSERT_TRUE(offscreen.drawRunningScene());
    ASSERT_TRUE(offscreen.savePng(dir + "play_mid_round.png"));
    // the level background shows through the holes, not a black screen
    Image mid;
    ASSERT_TRUE(offscreen.capture(mid));
    int w = mid.width, h = mid.height;
    auto dark = [&](int x, int y) {
        const uint8_t* p = mid.rgba.data() + (y * w + x) * 4;
        return p[0] < 16 && p[1] < 16 && p[2] < 16;
    };
    int black = 0;
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8) black += dark(x, y);
    // One pixel in 64 is sampled and less than a fiftieth may be black: for 400 x 640 that is 4000
    // samples and fewer than 80 black.
    EXPECT_LT(black, (w / 8) * (h / 8) / 50);
}
