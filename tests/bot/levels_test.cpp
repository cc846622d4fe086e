// Every shipped level, played by the bot on the real game code: it loads, its rounds
// reach a result without getting stuck, and it is won in one of a few seeds.
#include <gtest/gtest.h>

#include <string>

#include "BotRound.h"
#include "board/BoardFixture.h"

namespace {

constexpr int kSeeds = 4;

std::string explain(const quillbot::GameResult& r) {
    std::string text = quillbot::formatResult(r);
    for (const std::string& line : r.log) text += "\n    | " + line;
    return text;
}

bool ended(const quillbot::GameResult& r) {
    return r.outcome == quillbot::GameResult::WON || r.outcome == quillbot::GameResult::LOST;
}

class EveryLevel : public ::testing::TestWithParam<int> {};

}  // namespace

// The first seed's round must end; further seeds are played only until one is won.
TEST_P(EveryLevel, ReachesItsResultAndIsWonInAFewSeeds) {
    quillbot::GameOptions options;
    options.resources = engine::testkit::Harness::resourcesDir();
    options.level = GetParam();
    std::string games;
    bool won = false;
    for (long seed = 1; seed <= kSeeds && !won; ++seed) {
        options.seed = seed;
        quillbot::GameResult r = quillbot::playGame(options);
        games += "\n  " + quillbot::formatResult(r);
        ASSERT_TRUE(ended(r)) << explain(r);
        EXPECT_TRUE(r.notes.empty()) << explain(r);
        won = r.outcome == quillbot::GameResult::WON;
        // every target met earns at least one star
        if (won) {
            EXPECT_GE(r.stars, 1) << explain(r);
        }
    }
    EXPECT_TRUE(won) << "level " << GetParam() << " was not won in " << kSeeds << " seeds:" << games;
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevel, ::testing::Range(1, 101), [](const ::testing::TestParamInfo<int>& info) {
    return "level" + std::to_string(info.param);
});
