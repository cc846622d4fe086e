// The shipped level table "e_g.json": 100 rows in the game's value formats.
#include "levels_support.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <set>

using namespace levels_test;

namespace {

// Checks the decoded level table for its shape and its limits. SetUp decodes and parses the table
// afresh for each test and stops the test when that fails, so the bodies can use doc_ straight
// away. Level numbers count from 1 in the tests, and row turns them into the table's keys. row and
// text look nothing up beforehand: the row and the string have to exist.
class LevelTable : public ::testing::Test {
protected:
    void SetUp() override {
        json_ = decodedData("e_g.json");
        ASSERT_FALSE(json_.empty()) << "no level table under " << resourceDir();
        doc_.Parse(json_.c_str());
        ASSERT_FALSE(doc_.HasParseError()) << "decoded table is not JSON, offset " << doc_.GetErrorOffset();
        ASSERT_TRUE(doc_.IsObject());
    }

    // Keys count from zero, so level 10 is read from "level9".
    const rapidjson::Value& row(int level) const { return doc_[("level" + std::to_string(level - 1)).c_str()]; }
    std::string text(int level, const char* key) const { return row(level)[key].GetString(); }

    // Kept beside the parsed document because one test looks at the raw text.
    std::string json_;
    rapidjson::Document doc_;
};

// The %c has to catch the closing brace, so "{120,45" fails with two conversions. The last test
// turns down "{120,45}x"; an empty string has failed by then, so back() is not reached.
bool parsePos(const std::string& s, double& x, double& y) {
    char close = 0;
    return std::sscanf(s.c_str(), "{%lf,%lf%c", &x, &y, &close) == 3 && close == '}' && s.back() == '}';
}

TEST_F(LevelTable, HoldsExactlyTheHundredLevels) {
    // The count alone would accept wrong names and the loop alone would accept extra ones;
    // together they fix the key set.
    EXPECT_EQ(doc_.MemberCount(), 100u);
    for (int n = 1; n <= 100; ++n)
        EXPECT_TRUE(doc_.HasMember(("level" + std::to_string(n - 1)).c_str())) << "level " << n;
    EXPECT_EQ(json_.find('\n'), std::string::npos) << "the table is one line";
}

TEST_F(LevelTable, EveryRowHoldsTheFiveStrings) {
    for (int n = 1; n <= 100; ++n) {
        const std::string key = "level" + std::to_string(n - 1);
        // Another test reports a missing row; row() must not be asked for it here.
        if (!doc_.HasMember(key.c_str())) continue;
        const rapidjson::Value& r = row(n);
        ASSERT_TRUE(r.IsObject()) << key;
        // Fatal, because text() below reads these members as strings without checking.
        for (const char* k : {"type", "move", "pos", "show", "targets"})
            ASSERT_TRUE(r.HasMember(k) && r[k].IsString()) << key << " lacks the string " << k;
        const int moves = std::atoi(text(n, "move").c_str());
        EXPECT_GT(moves, 0) << key;
        // Printing the number again turns down spellings that atoi lets through, such as "07",
        // "+7" or "12 moves".
        EXPECT_EQ(std::to_string(moves), text(n, "move")) << key;
        double x = 0, y = 0;
        EXPECT_TRUE(parsePos(text(n, "pos"), x, y)) << key << " pos " << text(n, "pos");
    }
}

TEST_F(LevelTable, SpawnListsCanAlwaysFillWithoutARun) {
    for (int n = 1; n <= 100; ++n) {
        const std::string show = text(n, "show");
        bool ok = false;
        const std::vector<SpawnItem> items = parseList(show, &ok);
        EXPECT_TRUE(ok) << "level " << n << ": " << show;
        EXPECT_LE(show.size(), 99u) << "level " << n;
        ASSERT_GE(items.size(), 1u) << "level " << n;
        EXPECT_LE(items.size(), 20u) << "level " << n;
        int sum = 0;
        std::set<int> colours;
        for (const SpawnItem& it : items) {
            EXPECT_GE(it.amount, 1) << "level " << n << " code " << it.code;
            EXPECT_NE(translate(it.code), 0) << "level " << n << " spawns untranslatable code " << it.code;
            // These codes do translate, to types 22 to 26 with a colour class, so neither the
            // check above nor the colour count would catch them.
            EXPECT_FALSE(it.code >= 45 && it.code <= 49) << "level " << n << " spawns a bomb fruit";
            sum += it.amount;
            // Counts colour classes, not codes: 35, 40 and 36 become types 1, 9 and 2, which are
            // two colours and too few. The guard keeps -1 from counting as a colour.
            if (colourClass(translate(it.code)) >= 0) colours.insert(colourClass(translate(it.code)));
        }
        EXPECT_GE(sum, 1) << "level " << n;
        EXPECT_LE(sum, 100) << "level " << n;
        EXPECT_GE(colours.size(), 3u) << "level " << n << " spawns too few colours that do not line up";
    }
}

TEST_F(LevelTable, TargetListsFitTheHeadsUpDisplay) {
    for (int n = 1; n <= 100; ++n) {
        const std::string targets = text(n, "targets");
        bool ok = false;
        const std::vector<SpawnItem> items = parseList(targets, &ok);
        EXPECT_TRUE(ok) << "level " << n << ": " << targets;
        EXPECT_GE(items.size(), 1u) << "level " << n;
        EXPECT_LE(items.size(), 4u) << "level " << n;
        EXPECT_LE(targets.size(), 99u) << "level " << n;
        std::set<int> seen;
        for (const SpawnItem& it : items) {
            EXPECT_GE(it.amount, 1) << "level " << n;
            EXPECT_NE(translate(it.code), 0) << "level " << n << " target code " << it.code;
            // insert reports false in second when the code is already there.
            EXPECT_TRUE(seen.insert(it.code).second) << "level " << n << " repeats target " << it.code;
        }
    }
}

TEST_F(LevelTable, EveryTenthLevelIsABattle) {
    for (int n = 1; n <= 100; ++n) EXPECT_EQ(text(n, "type"), n % 10 == 0 ? "1" : "0") << "level " << n;
}

TEST_F(LevelTable, ButtonsOfAnIslandDoNotOverlap) {
    for (int island = 0; island < 5; ++island)
        for (int a = 1; a <= 20; ++a)
            for (int b = a + 1; b <= 20; ++b) {
                // Levels are grouped by twenty, so island 2 with a = 3 is level 43. Starting b at
                // a + 1 compares each pair once and no button with itself.
                double ax, ay, bx, by;
                ASSERT_TRUE(parsePos(text(island * 20 + a, "pos"), ax, ay));
                ASSERT_TRUE(parsePos(text(island * 20 + b, "pos"), bx, by));
                // Measures the straight distance between the two positions: (0,0) and (90,120) are
                // exactly 150 apart and pass.
                EXPECT_GE(std::hypot(ax - bx, ay - by), 150.0)
                    << "levels " << island * 20 + a << " and " << island * 20 + b;
            }
}

}  // namespace
