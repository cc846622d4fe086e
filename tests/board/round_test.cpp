// Whole rounds of a real first-island level, headless: the level map's round state, the
// play screen's set-up, scripted swaps until the round ends.
#include <cstdio>
#include <functional>

#include "BoardFixture.h"
#include "StageFileUtils.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"

using namespace engine;
using namespace board_test;

namespace {

struct Swap {
    Box* a = nullptr;
    Box* b = nullptr;
    bool makesTarget = false;
    bool makesSpecial = false;  // a line of four or more, or a cross
};

class RoundTest : public EconomyPlayTest {
protected:
    // Every swap that stands, in board order.
    std::vector<Swap> swaps() {
        std::vector<Swap> out;
        trySwaps([&](Box* a, Box* b) {
            bool runA = board->validationItem(a->getRow(), a->getCol(), false);
            bool runB = board->validationItem(b->getRow(), b->getCol(), false);
            bool target =
                (runA && board->checkTargetType(a->getBoxType())) || (runB && board->checkTargetType(b->getBoxType()));
            bool special = leavesSpecial(a) || leavesSpecial(b);
            if (runA || runB) out.push_back({a, b, target, special});
        });
        return out;
    }
    bool leavesSpecial(Box* piece) {
        int cols[20], rows[20];
        int nx = board->validationX(piece, cols), ny = board->validationY(piece, rows);
        return nx > 3 || ny > 3 || (nx > 0 && ny > 0);
    }
    // What the play screen does when the finger lifts after a swap gesture.
    bool play(const Swap& s) {
        bool stood = board->swapBoxPos(s.a, s.b);
        if (stood) top->updateWhere();
        return stood;
    }
    // Plays until the round leaves play; `pick` chooses among the standing swaps.
    int playRound(const std::function<const Swap*(const std::vector<Swap>&)>& pick) {
        int moves = 0;
        while (waitForTurn()) {
            std::vector<Swap> options = swaps();
            const Swap* choice = options.empty() ? nullptr : pick(options);
            if (!choice) {
                advance(4);  // a dead board reshuffles by itself
                continue;
            }
            int before = TopGame::m_moves;
            EXPECT_TRUE(play(*choice));
            EXPECT_EQ(TopGame::m_moves, before - 1);
            EXPECT_EQ(TopGame::lab_moves_times->getString(), std::to_string(TopGame::m_moves));
            ++moves;
            if (moves > 100) break;
        }
        return moves;
    }
    std::string label(const char* name) {
        auto* l = dynamic_cast<ui::TextBMFont*>(hud(name));
        return l ? l->getString() : "";
    }
    std::string runningLayer() {
        Scene* scene = Director::getInstance()->getRunningScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren().back()->getName() : "";
    }
};

}  // namespace

TEST_F(RoundTest, LevelOneIsWonBySwappingForRed) {
    srand48(2024);
    openLevel(1);
    ASSERT_FALSE(board->isUnplayable());
    EXPECT_EQ(board->getRow(), 7);
    EXPECT_EQ(board->getCol(), 7);
    EXPECT_EQ(label("lab_moves"), "20");
    EXPECT_EQ(label("target_num_1"), "12");
    int counted = 0;
    int moves = playRound([&](const std::vector<Swap>& options) {
        // the HUD follows every credit: counter = target - collected
        EXPECT_EQ(label("target_num_1"), std::to_string(12 - scores[0])) << "after move " << counted;
        ++counted;
        for (const Swap& s : options)
            if (s.makesTarget) return &s;
        return &options.front();
    });
    EXPECT_GT(moves, 0);
    EXPECT_LE(moves, 20);
    EXPECT_TRUE(TopGame::win);
    EXPECT_GE(scores[0], 12);
    EXPECT_GT(TopGame::m_game_score_sum, 0);
    EXPECT_EQ(label("lab_score"), std::to_string(TopGame::m_game_score_sum));
    // the banner (3 s), the sweep (0.32 s a move left, then its firings 0.25 s apart and a
    // last cascade), then the result dialog
    int left = TopGame::m_moves;
    ASSERT_GT(left, 0);
    float waited = 0;
    for (; waited < 30 && KernelGame::status != GAME_STATUS_RESULT_SHOWN; waited += 0.1f) advance(0.1f);
    EXPECT_GT(waited, 3.0f + 0.32f * left);
    EXPECT_EQ(TopGame::m_moves, 0);
    advance(0.5f);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_SHOWN);
    EXPECT_EQ(runningLayer(), "OverScene");
    EXPECT_GE(StageFileUtils::getIntegerDataFromSD("SD_LEVEL_SCORE_1_1", 0), 1);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_CURR_LEVEL_1.0", 1), 2);
    EXPECT_TRUE(harness->logged("OverScene: level 1 won"));
}

TEST_F(RoundTest, LevelFourIsLostWhenItsTargetsAreLeftAlone) {
    // The seed and the script decide the round; both are fixed, so this round is lost.
    srand48(20);
    openLevel(4);
    int moves = playRound([](const std::vector<Swap>& options) {
        // the highest swap that lines up no target and leaves no special (whose lines would
        // reach the targets): the least falls in behind it
        const Swap* best = nullptr;
        for (const Swap& s : options) {
            if (s.makesTarget || s.makesSpecial) continue;
            if (!best || std::max(s.a->getRow(), s.b->getRow()) >= std::max(best->a->getRow(), best->b->getRow()))
                best = &s;
        }
        return best ? best : &options.back();
    });
    EXPECT_EQ(moves, 24);
    EXPECT_EQ(TopGame::m_moves, 0);
    EXPECT_FALSE(top->checkWin());
    EXPECT_LT(scores[1], 18);
    EXPECT_EQ(label("target_num_2"), std::to_string(18 - scores[1]));
    // out of moves: the offer, declined; the failure title; the result dialog
    ASSERT_EQ(KernelGame::status, GAME_STATUS_WAIT);
    ASSERT_NE(top->m_buy_panel, nullptr);
    advance(0.5f);
    Node* endGame = Utils::seekNodeByName(top->m_buy_panel, "bt_endgame");
    ASSERT_NE(endGame, nullptr);
    harness->tap(endGame->convertToWorldSpaceAR(Vec2::ZERO));
    advance(2.5f);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_SHOWN);
    EXPECT_FALSE(TopGame::win);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_LEVEL_SCORE_1_4", -1), -1);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_CURR_LEVEL_1.0", -1), -1);
    advance(0.5f);
    EXPECT_EQ(runningLayer(), "OverScene");
    EXPECT_TRUE(harness->logged("OverScene: level 4 lost"));
}

TEST_F(RoundTest, SameSeedSameRound) {
    auto record = [this](long seed) {
        srand48(seed);
        openLevel(2);
        std::string log = picture() + "\n";
        for (int i = 0; i < 4 && waitForTurn(); ++i) {
            std::vector<Swap> options = swaps();
            if (options.empty()) break;
            play(options.front());
            waitForTurn();
            log += picture() + "\n";
        }
        return log;
    };
    std::string first = record(31);
    screen->removeFromParent();
    std::string second = record(31);
    EXPECT_EQ(first, second);
}

TEST_F(RoundTest, SwapGestureOnTheScreenSpendsAMove) {
    srand48(5);
    openLevel(9);  // no tutorial step holds the board
    ASSERT_TRUE(waitForTurn());
    std::vector<Swap> options = swaps();
    ASSERT_FALSE(options.empty());
    const Swap& s = options.front();
    Vec2 from = board->convertToWorldSpace(s.a->getPosition());
    Vec2 to = board->convertToWorldSpace(s.b->getPosition());
    harness->audio().clear();
    int moves = TopGame::m_moves;
    harness->drag(from, to, 5);
    EXPECT_EQ(TopGame::m_moves, moves - 1);
    EXPECT_EQ(harness->audio().effectsPlayed().front(), "swap_ok.mp3");
    // a refused gesture: two pieces that make nothing
    ASSERT_TRUE(waitForTurn());
    Box* a = nullptr;
    Box* b = nullptr;
    for (int r = 0; r < board->getRow() && !a; ++r)
        for (int c = 0; c + 1 < board->getCol() && !a; ++c) {
            Box* x = at(r, c);
            Box* y = at(r, c + 1);
            if (!x || !y || x->getBoxType() == BOX_TYPE_NULL || y->getBoxType() == BOX_TYPE_NULL) continue;
            KernelGame::exchange(x, y);
            bool run = board->validationItem(r, c, false) || board->validationItem(r, c + 1, false);
            KernelGame::exchange(x, y);
            if (!run) {
                a = x;
                b = y;
            }
        }
    ASSERT_NE(a, nullptr);
    harness->audio().clear();
    harness->drag(board->convertToWorldSpace(a->getPosition()), board->convertToWorldSpace(b->getPosition()), 5);
    EXPECT_EQ(TopGame::m_moves, moves - 1);
    EXPECT_EQ(harness->audio().effectsPlayed(), (std::vector<std::string>{"swap_ok.mp3", "swap_no.mp3"}));
}

TEST_F(RoundTest, TouchesAreIgnoredWhileTheBoardWorks) {
    srand48(5);
    openLevel(1);
    ASSERT_TRUE(waitForTurn());
    std::vector<Swap> options = swaps();
    ASSERT_FALSE(options.empty());
    play(options.front());
    step(24);  // the cascade is under way
    ASSERT_NE(KernelGame::do_clear_status + (KernelGame::m_busy ? 1 : 0), 0);
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isEnabled());
    int moves = TopGame::m_moves;
    harness->drag(Vec2(400, 600), Vec2(480, 600), 5);
    EXPECT_EQ(TopGame::m_moves, moves);
    ASSERT_TRUE(waitForTurn());
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

TEST_F(RoundTest, FirstIslandLevelsOpenAndPlayAFewMoves) {
    for (int n = 1; n <= 20; ++n) {
        srand48(n);
        openLevel(n);
        EXPECT_FALSE(board->isUnplayable()) << "level " << n;
        for (int i = 0; i < 3 && waitForTurn(); ++i) {
            std::vector<Swap> options = swaps();
            if (options.empty()) break;
            EXPECT_TRUE(play(options.front())) << "level " << n;
        }
        EXPECT_TRUE(KernelGame::status == GAME_STATUS_PLAYING || KernelGame::status == GAME_STATUS_WAIT) << n;
    }
}
