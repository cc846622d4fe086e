// The difficulty curve: the bounds on made-up tables, the bot's lines read back, and the
// shipped levels 21 to 100 held to the bounds over the first seeds of the full measure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Curve.h"
#include "board/BoardFixture.h"

using quillbot::LevelStats;

namespace {

// The seeds of the check: the first of the 32 that scripts/curve plays.
constexpr int kSeeds = 8;

// Levels 21..100 on a plain curve that keeps every bound: each island falls from 90% to 50%,
// its peaks win 30%.
std::map<int, LevelStats> goodCurve() {
    std::map<int, LevelStats> stats;
    for (const quillbot::Island& isl : quillbot::islands()) {
        // The first island is left out, as the bounds on an island's shape do not apply to it.
        if (isl.number == 1) continue;
        for (int n = isl.first; n <= isl.last; ++n) {
            LevelStats s;
            s.level = n;
            // Twenty games make each win 5%, so 18 wins are 90% and 6 wins are 30%.
            s.games = 20;
            s.movesGiven = 20;
            // Runs from 0 on the island's first level to 1 on its last. Without the cast the
            // integer division would give 0 everywhere but on the last.
            const double t = static_cast<double>(n - isl.first) / (isl.last - isl.first);
            // The cast cuts off the fraction: on an island of 20 levels, the tenth has t = 9/19,
            // and 18 - 3.79 = 14.21 becomes 14 wins.
            s.wins = quillbot::isPeak(n) ? 6 : static_cast<int>(18 - 8 * t);
            s.movesLeft = 4;
            stats[n] = s;
        }
    }
    return stats;
}

// Looks for a part of a message, so a case can name just the words that matter.
bool mentions(const std::vector<std::string>& faults, const std::string& text) {
    for (const std::string& f : faults)
        if (f.find(text) != std::string::npos) return true;
    return false;
}

std::string joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += "\n  " + f;
    return s;
}

}  // namespace

TEST(CurveBounds, APlainCurveHoldsAndEachBrokenBoundIsNamed) {
    // Must hold before any case is tried: a fault already in the plain curve could pass for the
    // one a case means to cause.
    ASSERT_TRUE(quillbot::curveFaults(goodCurve()).empty()) << joined(quillbot::curveFaults(goodCurve()));

    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table may not capture anything.
        void (*spoil)(std::map<int, LevelStats>&);
        const char* fault;
    };
    // Each entry breaks one bound of the good curve and names the words its message must contain.
    // One win in 20 is still too few, since the message asks for at least 2.
    const std::vector<Case> cases = {
        {"a level never won", [](std::map<int, LevelStats>& s) { s[33].wins = 0; }, "level 33 is won in 0 of 20"},
        {"a level won once in twenty", [](std::map<int, LevelStats>& s) { s[33].wins = 1; },
         "must be won in at least 2"},
        {"a trivial level", [](std::map<int, LevelStats>& s) { s[44].easyWins = 20; }, "level 44 is trivial"},
        {"a stuck game",
         [](std::map<int, LevelStats>& s) {
             s[61].failed = 1;
             s[61].problems = {"level 61 seed 3: STUCK: ..."};
         },
         "level 61: 1 games did not end cleanly"},
        {"a flat island",
         [](std::map<int, LevelStats>& s) {
             // 14 wins on each ordinary level give a flat 70%. The peaks keep their 6 wins, so the
             // island still has its hard levels and lacks only the fall.
             for (int n = 51; n <= 70; ++n)
                 if (!quillbot::isPeak(n)) s[n].wins = 14;
         },
         "island 3 (the sunflower fields): the win rate does not fall"},
        {"a battle easier than the levels before it", [](std::map<int, LevelStats>& s) { s[40].wins = 19; },
         "level 40 is no peak"},
        {"an island end easier than the levels before it", [](std::map<int, LevelStats>& s) { s[85].wins = 15; },
         "level 85 is no peak"},
        {"an island opening as hard as the last one ended",
         [](std::map<int, LevelStats>& s) {
             // 7 wins are 35%, while the island before has only come down to about 50% on its
             // ordinary levels, so this opening is no relief.
             for (int n = 86; n <= 88; ++n) s[n].wins = 7;
         },
         "island 5 (the dragon peaks) does not open easier"},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh curve, so no fault carries over into the next.
        std::map<int, LevelStats> stats = goodCurve();
        c.spoil(stats);
        const std::vector<std::string> faults = quillbot::curveFaults(stats);
        // Asks whether the fault is among those named, not whether it is the only one: spoiling a
        // level may break a second bound too.
        EXPECT_TRUE(mentions(faults, c.fault)) << c.name << ": wanted \"" << c.fault << "\" in" << joined(faults);
    }
}

// The first island was designed before the curve: easy and flat, it answers to no island rule.
TEST(CurveBounds, TheFirstIslandAndMissingIslandsAreNotHeldToTheShape) {
    std::map<int, LevelStats> stats = goodCurve();
    for (int n = 1; n <= 20; ++n) {
        LevelStats s;
        s.level = n;
        // Every game is won, the easy ones included. On level 44 above, 20 easy wins count as
        // trivial; here they must pass without a fault.
        s.games = s.wins = s.easyWins = 20;
        s.movesGiven = 20;
        stats[n] = s;
    }
    EXPECT_TRUE(quillbot::curveFaults(stats).empty()) << joined(quillbot::curveFaults(stats));
    // half an island played: only the per-level bounds apply
    std::map<int, LevelStats> part;
    for (int n = 51; n <= 60; ++n) part[n] = stats[n];
    // Levels 52 and 58 both at 90% break the fall an entire island would have to show, yet are no
    // fault on their own.
    part[52].wins = 18;
    part[58].wins = 18;
    EXPECT_TRUE(quillbot::curveFaults(part).empty()) << joined(quillbot::curveFaults(part));
}

TEST(CurveBounds, ReadsTheBotsLines) {
    struct Line {
        const char* text;
        // Where parsed is false the remaining fields are not compared. A loss with every target
        // met has a flag of its own and does not count as a note.
        bool parsed, ended, won, notes, atTheLine;
        int stars, used, given;
    };
    const std::vector<Line> lines = {
        {"level 3 seed 2: won, 2 stars, score 812, moves 14/22, frames 3101, 0.41 s", true, true, true, false, false, 2,
         14, 22},
        {"level 3 seed 4: won, 1 star, score 80, moves 22/22, frames 3101, 0.41 s", true, true, true, false, false, 1,
         22, 22},
        {"level 9 seed 1: lost, 0 stars, score 99, moves 28/28, frames 5000, 0.20 s; lost although every target was "
         "met",
         true, true, false, false, true, 0, 28, 28},
        {"level 9 seed 1: lost, 0 stars, score 99, moves 28/28, frames 5000, 0.20 s; no result dialog after the round",
         true, true, false, true, false, 0, 28, 28},
        {"level 95 seed 4: STUCK: level 95: no turn within 3600 frames after move 20 (status 10; worms moving 1) "
         "(frames 8257, 0.20 s)",
         true, false, false, false, false, 0, 0, 0},
        {"level 3: 4 of 4 won (100%), 0 lost, 0 stuck or not started; 1832 frames and 0.25 s per game", false, false,
         false, false, false, 0, 0, 0},
    };
    for (const Line& l : lines) {
        // A new record for each line, so values left from the line before cannot hide a field that
        // was not read.
        quillbot::GameRecord r;
        ASSERT_EQ(quillbot::parseGameLine(l.text, r), l.parsed) << l.text;
        if (!l.parsed) continue;
        EXPECT_EQ(r.ended, l.ended) << l.text;
        EXPECT_EQ(r.won, l.won) << l.text;
        EXPECT_EQ(r.notes, l.notes) << l.text;
        EXPECT_EQ(r.lostAtTheLine, l.atTheLine) << l.text;
        EXPECT_EQ(r.stars, l.stars) << l.text;
        EXPECT_EQ(r.movesUsed, l.used) << l.text;
        EXPECT_EQ(r.movesGiven, l.given) << l.text;
    }
    quillbot::GameRecord stuck;
    // Index 4 is the STUCK line, so entries added to the table belong after it.
    quillbot::parseGameLine(lines[4].text, stuck);
    // The line also holds 3600 in its message; the count wanted is the one in the closing
    // brackets.
    EXPECT_EQ(stuck.frames, 8257);
    // A stuck game counts as failed and not as a win, though its line was read without trouble.
    const LevelStats s = quillbot::summarise(95, {stuck});
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(s.wins, 0);
}

// A bot program that cannot run leaves every game of its levels failed, named, not silently won or lost.
TEST(CurveMeasure, AProgramThatDoesNotRunFailsEveryGame) {
    const auto stats =
        quillbot::measureLevels("/nonexistent/bot", engine::testkit::Harness::resourcesDir(), {21, 22}, 1, 3, 2);
    ASSERT_EQ(stats.size(), 2u);
    for (const auto& [n, s] : stats) {
        EXPECT_EQ(s.games, 3) << n;
        EXPECT_EQ(s.failed, 3) << n;
        EXPECT_EQ(s.wins, 0) << n;
        // front() on an empty list is undefined, so this check has to end the test first.
        ASSERT_FALSE(s.problems.empty());
        EXPECT_NE(s.problems.front().find("did not run"), std::string::npos) << s.problems.front();
    }
    EXPECT_TRUE(mentions(quillbot::curveFaults(stats), "level 21: 3 games did not end cleanly"));
}

// The shipped curve over the first seeds of the full measure (scripts/curve plays 32).
TEST(ShippedCurve, LevelsPastTheFirstIslandKeepTheBounds) {
    std::vector<int> levels;
    for (int n = 21; n <= 100; ++n) levels.push_back(n);
    int jobs = 4;
    // Keeps the number between 1 and 4: "16" gives 4, and text that is no number reads as 0 and
    // gives 1.
    if (const char* j = std::getenv("QUILL_JOBS")) jobs = std::max(1, std::min(4, std::atoi(j)));
    // 80 levels with 8 seeds each make 640 games, which is why they are spread over several jobs.
    const std::map<int, LevelStats> stats =
        quillbot::measureLevels(QUILL_BOT_EXE, engine::testkit::Harness::resourcesDir(), levels, 1, kSeeds, jobs);
    // Needed before the bounds are read: an island with levels missing is not held to its shape,
    // so gaps in the measure could pass as a good curve.
    ASSERT_EQ(stats.size(), levels.size());
    const std::vector<std::string> faults = quillbot::curveFaults(stats);
    EXPECT_TRUE(faults.empty()) << "run scripts/curve and look at docs/bot-curve.md:" << joined(faults);
}
