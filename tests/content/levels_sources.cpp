// The level sources themselves: every level says what it brings, and none is a stand-in.
#include "levels_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace levels_test;

// Walks the hundred level source files under QUILL_SOURCE_DIR and checks their text: the first
// line has to carry the level's own number and a description, and on every tenth level the word
// battle. An unset variable or an unreadable file ends the test at once, while the other checks
// carry on to the next level.
TEST(LevelSources, EveryLevelOpensWithItsIntentAndNoneIsAStandIn) {
    const char* src = std::getenv("QUILL_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    for (int n = 1; n <= 100; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "/content/levels/level%03d.txt", n);
        std::string text;
        ASSERT_TRUE(readFile(std::string(src) + name, text)) << name;
        const std::string first = text.substr(0, text.find('\n'));
        const std::string opening = "# Level " + std::to_string(n) + ": ";
        EXPECT_EQ(first.compare(0, opening.size(), opening), 0) << name << " opens with \"" << first << "\"";
        // For level 7 the opening has 11 characters, so the line needs at least 20 in all.
        EXPECT_GT(first.size(), opening.size() + 8) << name << ": say what the level brings or combines";
        EXPECT_EQ(text.find("placeholder"), std::string::npos) << name << " is still a stand-in";
        if (n % 10 == 0) {
            EXPECT_NE(first.find("battle"), std::string::npos) << name << ": every tenth level is a battle";
        }
    }
}
