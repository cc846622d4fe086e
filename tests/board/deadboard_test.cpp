// Dead board, reshuffle and the idle hint.
#include "BoardFixture.h"
#include "NodeTags.h"
#include "engine/ActionInterval.h"

using namespace engine;
using namespace board_test;

namespace {

class DeadBoardTest : public BoardTest {
protected:
    int bannerCount() {
        int n = 0;
        for (Node* child : board->getChildren()) n += child->getLocalZOrder() >= zorder::kDeadBoardBannerLift;
        return n;
    }
    bool swirling() {
        for (Node* child : board->getChildren())
            if (child->getLocalZOrder() >= zorder::kReshuffleSwirlLift &&
                child->getLocalZOrder() < zorder::kDeadBoardBannerLift)
                return true;
        return false;
    }
    std::string hinted() {
        std::string out;
        for (int r = 0; r < board->getRow(); ++r)
            for (int c = 0; c < board->getCol(); ++c)
                if (at(r, c) && at(r, c)->getActionByTag(tags::kHintHopAction))
                    out += "(" + std::to_string(r) + "," + std::to_string(c) + ")";
        return out;
    }
};

// Each colour at most twice: no swap can line up three.
const std::vector<std::string> kDead = {"b g r", "p y b", "g r p"};

}  // namespace

TEST_F(DeadBoardTest, MoveShapes) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Legend legend;
        bool dead;
    };
    const Case cases[] = {
        {"each colour twice", kDead, {}, true},
        {"gap between an upper and a lower one", {"b r g", "r y b", "g r p"}, {}, false},
        {"gap with the lower one gone", {"b r g", "r y b", "g p p"}, {}, true},
        {"gap between a left and a right one", {"b p g", "r y r", "g r p"}, {}, false},
        {"gap whose middle is frozen", {"b r g", "r I b", "g r p"}, {{'I', {26, 39}}}, true},
        {"two in line and a third beside the end", {"b g p", "r r y", "g p r"}, {}, false},
        {"two in line on ice, the third free", {"b g p", "I J y", "g p r"}, {{'I', {26, 38}}, {'J', {26, 38}}}, false},
        {"two in line, the third cell frozen", {"b g p", "r r I", "g p r"}, {{'I', {26, 39}}}, true},
        {"two in line, the piece to bring frozen", {"b g p", "r r y", "g p I"}, {{'I', {26, 38}}}, true},
        {"two in line and a third beyond the gap", {"b g p", "r r y r", "g p b g"}, {}, false},
        {"a spoiled piece and a bomb count as the colour", {"b R g", "r y b", "g 3 p"}, {}, false},
        {"stones never line up", {"b o g", "o y b", "g o p"}, {}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows = c.rows;
        // ragged pictures are padded with distinct colours on the right
        size_t width = 0;
        for (auto& r : rows) {
            std::string cells;
            for (char ch : r)
                if (ch != ' ') cells += ch;
            r = cells;
            width = std::max(width, r.size());
        }
        for (auto& r : rows)
            while (r.size() < width) r += 'c';
        load(rows, c.legend);
        EXPECT_EQ(board->validationBoxs(), c.dead) << c.name;
    }
}

TEST_F(DeadBoardTest, HintShowsTheFirstMoveAfterFourIdleSeconds) {
    load({"b g p", "r r y", "g p r"});
    // ticks while the entrance runs neither count nor reset
    advance(1.2f);
    EXPECT_EQ(KernelGame::tip_time, 0);
    advance(2.7f);  // ticks at 2 and 3 s
    EXPECT_EQ(KernelGame::tip_time, 2);
    advance(1.0f);  // 4 s: the third
    EXPECT_EQ(KernelGame::tip_time, 3);
    EXPECT_EQ(hinted(), "");
    advance(0.15f);  // 5 s: the search
    EXPECT_EQ(KernelGame::tip_time, 0);
    // the piece brought in, then the two in line
    EXPECT_EQ(hinted(), "(0,2)(1,0)(1,1)");
    advance(0.4f);  // a 0.3 s double jump and one frame of the piece's own
    EXPECT_EQ(hinted(), "");
    EXPECT_EQ(at(1, 0)->getPosition(), board->getPoint(1, 0));
    advance(3.0f);  // 8.45 s
    EXPECT_EQ(hinted(), "");
    EXPECT_EQ(KernelGame::tip_time, 3);
    advance(0.6f);  // four quiet ticks later (9 s) it shows again
    EXPECT_EQ(hinted(), "(0,2)(1,0)(1,1)");
}

TEST_F(DeadBoardTest, GapHintJumpsTheMoverAndItsFlanks) {
    load({"b r g", "r y b", "g r p"});
    settle();
    KernelGame::tip_time = 3;
    board->updateTip(1);
    EXPECT_EQ(hinted(), "(0,1)(1,0)(2,1)");
}

TEST_F(DeadBoardTest, HintWaitsForAQuietPlayingBoard) {
    load({"b g p", "r r y", "g p r"});
    settle();
    KernelGame::tip_time = 3;
    KernelGame::status = GAME_STATUS_WAIT;
    board->updateTip(1);
    EXPECT_EQ(KernelGame::tip_time, 3);
    KernelGame::status = GAME_STATUS_PLAYING;
    KernelGame::m_busy = true;
    board->updateTip(1);
    EXPECT_EQ(KernelGame::tip_time, 3);
    KernelGame::m_busy = false;
    board->updateTip(1);
    EXPECT_EQ(KernelGame::tip_time, 0);
    EXPECT_NE(hinted(), "");
}

TEST_F(DeadBoardTest, SwapResetsTheHintCount) {
    load({"b g p", "r r y", "g p r"});
    settle();
    KernelGame::tip_time = 3;
    board->swapBoxPos(at(0, 0), at(0, 1));
    EXPECT_EQ(KernelGame::tip_time, 0);
}

TEST_F(DeadBoardTest, DeadBoardShowsTheBannerThenReshuffles) {
    load(kDead);
    settle(2.9f);
    EXPECT_EQ(bannerCount(), 0);
    step(6);  // the watch at 3 s
    ASSERT_EQ(bannerCount(), 2);
    EXPECT_FALSE(board->isScheduled("KernelGame::updateIsRestart"));
    int frames = 0;
    while (bannerCount() == 2 && frames < 200) {
        step();
        ++frames;
    }
    // 0.2 s in, 1 s still, 0.15 s out
    EXPECT_NEAR(frames / 60.0, 1.35, 2.0 / 60);
    EXPECT_TRUE(swirling());
    EXPECT_GT(at(0, 0)->getNumberOfRunningActions(), 0);  // gliding to its new cell
    EXPECT_TRUE(board->isScheduled("KernelGame::updateIsRestart"));
    // the board stays dead: the next quiet check after the 0.5 s glide shows the banner again
    frames = 0;
    while (bannerCount() == 0 && frames < 200) {
        step();
        ++frames;
    }
    EXPECT_GE(frames / 60.0, 0.5);
    EXPECT_LE(frames / 60.0, 0.5 + 0.2 + 2.0 / 60);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(at(r, c)->getPosition(), board->getPoint(r, c));
}

TEST_F(DeadBoardTest, ReshuffleKeepsThePiecesAndIsSeeded) {
    load({"b g r y", "p y b g", "g r p b"});
    settle();
    auto sorted = [this] {
        std::string s = picture();
        std::sort(s.begin(), s.end());
        return s;
    };
    std::string pieces = sorted();
    srand48(77);
    board->restart();
    std::string first = picture();
    EXPECT_EQ(sorted(), pieces);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(at(r, c)->getRow(), r);
            EXPECT_EQ(at(r, c)->getCol(), c);
        }
    advance(1.0f);
    load({"b g r y", "p y b g", "g r p b"});
    settle();
    srand48(77);
    board->restart();
    EXPECT_EQ(picture(), first);
}

TEST_F(DeadBoardTest, FrozenPiecesStayAndEggsAndBombsDoNotStartASwap) {
    load({"e 1 e", "I e 4", "e e e"}, {{'I', {26, 35}}});
    settle();
    std::string before = picture();
    srand48(3);
    board->restart();
    EXPECT_EQ(picture(), before);  // nobody starts a swap
    load({"e 1 e", "I b 4", "e e e"}, {{'I', {26, 35}}});
    settle();
    Box* frozen = at(1, 0);
    srand48(3);
    board->restart();
    EXPECT_EQ(at(1, 0), frozen);
    int blues = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) blues += at(r, c)->getBoxType() == BOX_TYPE_BLUE;
    EXPECT_EQ(blues, 2);
}

TEST_F(DeadBoardTest, ReshuffleWithoutAnyPartnerGivesUp) {
    load({"w w", "w w"});
    settle();
    put(0, 0, 1);  // a piece where a worm keeps pieces out: it cannot even swap with itself
    board->restart();
    EXPECT_TRUE(board->isUnplayable());
    EXPECT_TRUE(harness->logged("no piece to reshuffle with"));
}

TEST_F(DeadBoardTest, WatchWaitsWhileTheBoardOrTheFingerIsBusy) {
    load(kDead);
    settle();
    GameScene::m_tool_index = 2;
    board->updateIsRestart(3);
    EXPECT_EQ(bannerCount(), 0);
    GameScene::m_tool_index = 0;
    KernelGame::do_clear_status = 1;
    board->updateIsRestart(3);
    EXPECT_EQ(bannerCount(), 0);
    KernelGame::do_clear_status = 0;
    KernelGame::status = GAME_STATUS_WAIT;
    board->updateIsRestart(3);
    EXPECT_EQ(bannerCount(), 0);
    KernelGame::status = GAME_STATUS_PLAYING;
    board->updateIsRestart(3);
    EXPECT_EQ(bannerCount(), 2);
}

TEST_F(DeadBoardTest, LiveBoardKeepsTheThreeSecondWatch) {
    load({"b g p", "r r y", "g p r"});
    settle(3.2f);
    EXPECT_EQ(bannerCount(), 0);
    EXPECT_TRUE(board->isScheduled("KernelGame::updateIsRestart"));
}

// The dead-board test reads one copy of the board; it must agree with the move test of
// each piece and direction on boards of every size, with holes, obstacles and
// pieces that line up in families (spoiled pieces, bombs) or never (stones).
TEST_F(DeadBoardTest, TheWholeBoardTestAgreesWithTheTestOfEachPiece) {
    const char kinds[] = "bgrpybgrpyRB3o#_I";
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    srand48(7);
    int dead = 0, alive = 0;
    for (int side : {3, 9, 20}) {
        for (int round = 0; round < 40; ++round) {
            std::vector<std::string> rows(static_cast<size_t>(side));
            // half of the boards hold plain colours only, the others every kind
            int palette = round % 2 ? 5 : 17;
            for (auto& row : rows)
                for (int c = 0; c < side; ++c) row += kinds[lrand48() % palette];
            load(rows, {{'I', {26, 39}}});
            bool each = true;
            for (int r = 0; r < side && each; ++r)
                for (int c = 0; c < side && each; ++c) {
                    Box* box = at(r, c);
                    if (!box || box->getBoxType() == BOX_TYPE_NULL) continue;
                    for (const auto& d : dirs)
                        if (board->isNotRestart(box->getBoxType(), r, c, d[0], d[1], false)) each = false;
                }
            ASSERT_EQ(board->validationBoxs(), each) << side << "x" << side << " board " << round;
            (each ? dead : alive) += 1;
        }
    }
    EXPECT_GT(dead, 0);
    EXPECT_GT(alive, 0);
}
