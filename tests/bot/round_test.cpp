// How the bot plays a round: the result it reports, the declined offer, seeded repeats
// and a round that never settles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BotRound.h"
#include "KernelGame.h"
#include "TopGame.h"
#include "board/BoardFixture.h"
#include "engine/ActionInterval.h"

using quillbot::GameOptions;
using quillbot::GameResult;
using quillbot::playGame;

namespace {

GameOptions optionsFor(int level, long seed) {
    GameOptions o;
    o.resources = engine::testkit::Harness::resourcesDir();
    o.level = level;
    o.seed = seed;
    return o;
}

bool everyTargetMet() {
    for (int i = 0; i < TopGame::m_target_num; ++i)
        if (TopGame::m_scores[i] < TopGame::m_targets[i].count) return false;
    return true;
}

}  // namespace

TEST(BotRound, AWonRoundReportsItsResultAndStopsSwappingOnceWon) {
    GameOptions o = optionsFor(1, 1);
    o.verbose = true;
    std::vector<std::string> moves;
    int swapsAfterTheWin = 0;
    o.trace = [&](const std::string& line) {
        moves.push_back(line);
        // the trace of a swap comes right after it, before anything of it is credited
        if (line.rfind("move ", 0) == 0 && everyTargetMet()) ++swapsAfterTheWin;
    };
    GameResult r = playGame(o);
    ASSERT_EQ(r.outcome, GameResult::WON) << quillbot::formatResult(r);
    EXPECT_EQ(r.movesGiven, 20);
    EXPECT_GE(r.movesUsed, 1);
    EXPECT_LT(r.movesUsed, 20);
    EXPECT_EQ(static_cast<int>(moves.size()), r.movesUsed);
    EXPECT_EQ(swapsAfterTheWin, 0);
    EXPECT_GE(r.stars, 1);
    EXPECT_LE(r.stars, 3);
    EXPECT_GT(r.score, 0);
    EXPECT_GT(r.frames, 0);
    EXPECT_TRUE(r.notes.empty()) << quillbot::formatResult(r);
    EXPECT_TRUE(r.log.empty());
}

TEST(BotRound, ALostRoundDeclinesTheFiveMovesOffer) {
    GameOptions o = optionsFor(16, 1);
    o.verbose = true;
    std::vector<std::string> trace;
    o.trace = [&](const std::string& line) { trace.push_back(line); };
    // one move left: four sunflowers and eight ice cannot be had with it
    o.onOpened = [] { TopGame::m_moves = 1; };
    GameResult r = playGame(o);
    ASSERT_EQ(r.outcome, GameResult::LOST) << quillbot::formatResult(r);
    // had the offer been taken, five more moves would have been played
    EXPECT_EQ(r.movesUsed, 1);
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace.back(), "the five-moves offer declined");
    EXPECT_EQ(r.stars, 0);
}

TEST(BotRound, TheSameSeedPlaysTheSameRound) {
    GameResult a = playGame(optionsFor(3, 5));
    GameResult b = playGame(optionsFor(3, 5));
    ASSERT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.movesUsed, b.movesUsed);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.stars, b.stars);
}

TEST(BotRound, ARoundThatNeverSettlesIsReportedAsStuck) {
    GameOptions o = optionsFor(2, 1);
    o.settleFrames = 240;
    // a piece that never stops moving keeps the board from ever taking a swap
    o.onOpened = [] {
        KernelGame::getKernelGame()->getItem(0, 0)->runAction(
            engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360)));
    };
    GameResult r = playGame(o);
    ASSERT_EQ(r.outcome, GameResult::STUCK) << quillbot::formatResult(r);
    EXPECT_NE(r.problem.find("level 2"), std::string::npos) << r.problem;
    EXPECT_NE(r.problem.find("after move 0"), std::string::npos) << r.problem;
    EXPECT_EQ(r.movesUsed, 0);
    EXPECT_LE(r.frames, 242);
    EXPECT_FALSE(r.log.empty());
    EXPECT_NE(quillbot::formatResult(r).find("STUCK"), std::string::npos);
}

TEST(BotRound, ALevelOutsideTheTableDoesNotStart) {
    GameResult r = playGame(optionsFor(101, 1));
    EXPECT_EQ(r.outcome, GameResult::NOT_STARTED);
    EXPECT_NE(r.problem.find("level 101"), std::string::npos) << r.problem;
}

// A batch that keeps the pictures, sheets and animations loaded from game to game
// plays every game as a fresh process would.
TEST(BotRound, KeptContentPlaysTheSameGamesAsAFreshStart) {
    auto line = [](const GameResult& r) {
        std::string text = quillbot::formatResult(r);
        return text.substr(0, text.rfind(", "));  // without the time
    };
    std::vector<std::string> fresh, kept;
    for (long seed : {3, 4}) fresh.push_back(line(playGame(optionsFor(6, seed))));
    for (long seed : {3, 4}) {
        GameOptions o = optionsFor(6, seed);
        o.reuseContent = true;
        kept.push_back(line(playGame(o)));
    }
    EXPECT_EQ(kept, fresh);
    // a fresh game after a kept one starts clean again
    EXPECT_EQ(line(playGame(optionsFor(6, 3))), fresh[0]);
}
