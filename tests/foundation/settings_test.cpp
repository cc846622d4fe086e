// Stored settings: defaults, writes that survive a reopen, the share rule, whole files.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "StageFileUtils.h"
#include "TDInvFileUtils.h"
#include "UserInfo.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "engine/testing/Harness.h"

namespace {

// gtest builds a new fixture for each test, so the harness, and the store behind it, starts over
// each time. The UserInfo flags are static and outlive the fixture, which is why SetUp clears them
// by hand.
struct SettingsTest : ::testing::Test {
    engine::testkit::Harness harness;
    void SetUp() override {
        // Left at true by an earlier test, this would let the getters answer from that test's
        // cached values instead of this test's store.
        UserInfo::hasInit = false;
        UserInfo::dataDirty = false;
    }
    // What a new process would see: the store read again from its file.
    void reopen() {
        // Both steps are needed. Reloading the store alone would leave UserInfo's cached counters
        // in place, and clearing the flag alone would read the values still held in memory, not
        // those in the file.
        engine::UserDefault::getInstance()->reload();
        UserInfo::hasInit = false;
    }
};

// Months count from 1 here. Noon keeps the moment far from midnight, so a shift of an hour cannot
// change the calendar day.
time_t localNoon(int year, int month, int day) { return engine::testkit::localMoment(year, month, day, 12, 0, 0); }

void setToday(int year, int month, int day) {
    time_t when = localNoon(year, month, day);
    // The lambda outlives this call, so it copies the moment. The clock then stands still until it
    // is set again.
    engine::setWallClock([when] { return when; });
}

// A prop's number is part of its stored key: the write test finds PROP_NEST under 3, PROP_KETTLE
// under 4 and PROP_BIRD under 5. Giving a prop another number would cut players off from their
// saved values.
const PROP_TYPE kAllProps[] = {PROP_SHOVEL, PROP_SCISSOR, PROP_STAR, PROP_NEST, PROP_KETTLE, PROP_BIRD};

TEST_F(SettingsTest, AFreshInstallHasEveryDefault) {
    EXPECT_TRUE(UserInfo::getMusic());
    EXPECT_TRUE(UserInfo::getSound());
    EXPECT_TRUE(UserInfo::getNotification());
    EXPECT_EQ(UserInfo::getClickLevel(), 1);
    for (PROP_TYPE p : kAllProps) {
        EXPECT_FALSE(UserInfo::getUnlockProp(p)) << p;
        EXPECT_TRUE(UserInfo::getHasShowPropHelp(p)) << p;
    }
    EXPECT_FALSE(UserInfo::getUnlockLevel());
    EXPECT_EQ(UserInfo::getGold(), 20);
    EXPECT_EQ(UserInfo::getLife(), 5);
    EXPECT_EQ(UserInfo::getMaxLife(), 5);
    // Both tables are indexed by the PROP_TYPE value. Slot 0 has neither stock nor price, slots 1
    // to 6 start with three each, and slots 7 to 10 start empty but still cost 25.
    const int props[UserInfo::kPropSlots] = {0, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0};
    const int prices[UserInfo::kPropSlots] = {0, 15, 20, 15, 15, 20, 20, 25, 25, 25, 25};
    for (int i = 0; i < UserInfo::kPropSlots; ++i) {
        EXPECT_EQ(UserInfo::getPropNum(static_cast<PROP_TYPE>(i)), props[i]) << i;
        EXPECT_EQ(UserInfo::getPropPrice(static_cast<PROP_TYPE>(i)), prices[i]) << i;
    }
    // Reading wrote nothing.
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(engine::UserDefault::getInstance()->getFilePath()));
}

// Values go in through the setters and are read back by raw key, so the test pins the key names as
// well as the values. Renaming a key would lose what is already saved on a device.
TEST_F(SettingsTest, EveryWriteSurvivesAReopenUnderItsKey) {
    UserInfo::setMusic(false);
    UserInfo::setSound(false);
    UserInfo::setNotification(false);
    UserInfo::setClickLevel(37);
    UserInfo::setUnlockProp(PROP_NEST, true);
    UserInfo::setHasShowPropHelp(PROP_KETTLE);
    UserInfo::setUnlockLevel(true);
    UserInfo::setLife(2);
    UserInfo::setGold(42);
    UserInfo::setMaxLife(8);
    UserInfo::setPropNum(PROP_BIRD, 9);
    // The store's file is markup, so angle brackets, ampersands and quotes must be escaped on
    // writing and restored on reading.
    StageFileUtils::saveStringDataToSD("note", "a <b> & \"c\"");
    // From here on a value can come only from the file, so a setter that changed memory alone
    // would be caught.
    reopen();

    struct Stored {
        const char* key;
        int value;
    };
    const Stored stored[] = {
        {"SD_MUSIC", 0},
        {"SD_SOUND", 0},
        {"SD_NOTIFICATION", 0},
        {"SD_CLICK_LEVEL", 37},
        {"SD_SHOW_PROP3_UNLOCK_EFFECT", 1},
        {"SD_HAS_SHOW_PROP_HELP_4", 1},
        {"SD_UNLOCK_LEVEL_40", 1},
        {"SD_LIFE_1.0", 2},
        {"SD_GOLD_1.0", 42},
        {"SD_MAX_LIFE_1.0", 8},
        {"SD_PROP_TYPE_5", 9},
    };
    // The fallback of -1 tells a missing key from a stored 0, which matters for the three
    // switches.
    for (const Stored& s : stored) EXPECT_EQ(StageFileUtils::getIntegerDataFromSD(s.key, -1), s.value) << s.key;
    EXPECT_FALSE(UserInfo::getMusic());
    EXPECT_TRUE(UserInfo::getUnlockProp(PROP_NEST));
    // Unlocking one prop must not touch another, since each has its own key.
    EXPECT_FALSE(UserInfo::getUnlockProp(PROP_STAR));
    EXPECT_EQ(UserInfo::getGold(), 42);
    EXPECT_EQ(UserInfo::getPropNum(PROP_BIRD), 9);
    EXPECT_TRUE(UserInfo::getUnlockLevel());
    EXPECT_EQ(StageFileUtils::getStringDataFromSD("note", "none"), "a <b> & \"c\"");
    EXPECT_EQ(StageFileUtils::getStringDataFromSD("absent", "none"), "none");
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("absent", -7), -7);
}

// Raw value and getter are checked together in both directions, so a stored 0 must read as off and
// not as unset, which would give the default of on.
TEST_F(SettingsTest, SwitchesFollowTheirSetters) {
    UserInfo::setMusic(false);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_MUSIC", -1), 0);
    EXPECT_FALSE(UserInfo::getMusic());
    UserInfo::setMusic(true);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_MUSIC", -1), 1);
    EXPECT_TRUE(UserInfo::getMusic());
}

// Gold and life share one cache. After the direct write the store holds 99 while getGold still
// says 20; setLife then makes the next getter read the store again, and 99 appears although no
// gold setter ran.
TEST_F(SettingsTest, CachedCountersReloadOnlyAfterTheirOwnSetters) {
    EXPECT_EQ(UserInfo::getGold(), 20);
    StageFileUtils::saveIntegerDataToSD("SD_GOLD_1.0", 99);
    EXPECT_EQ(UserInfo::getGold(), 20);  // the cache does not see a write behind its back
    UserInfo::setLife(4);
    EXPECT_EQ(UserInfo::getGold(), 99);
    EXPECT_EQ(UserInfo::getLife(), 4);
    UserInfo::setGold(42);
    EXPECT_EQ(UserInfo::getGold(), 42);
}

TEST_F(SettingsTest, PropSlotsOutsideTheTableAreRefused) {
    // These are the slot just before the table, the first one past its end, and one far outside.
    // The last valid slot is 10.
    for (int slot : {-1, 11, 99}) {
        auto p = static_cast<PROP_TYPE>(slot);
        // The write must be dropped with a log line, and the getters must answer 0 instead of
        // reading beyond the table.
        UserInfo::setPropNum(p, 5);
        EXPECT_EQ(UserInfo::getPropNum(p), 0) << slot;
        EXPECT_EQ(UserInfo::getPropPrice(p), 0) << slot;
    }
    EXPECT_TRUE(harness.logged("UserInfo::setPropNum: no prop slot 11"));
    EXPECT_TRUE(harness.logged("UserInfo::getPropNum: no prop slot -1"));
}

// A date as people write it, with months from 1 and full years. The stored form follows struct tm
// instead.
struct Day {
    int year, month, day;
};

// One share bonus per calendar day.
TEST_F(SettingsTest, AShareBonusIsOfferedOncePerDay) {
    // A fresh install has shared on no day, January included.
    for (Day d : {Day{2024, 1, 1}, Day{2024, 1, 31}, Day{2024, 3, 5}, Day{1999, 12, 31}}) {
        // The loop only moves the clock and records no share. January matters because its tm_mon
        // is 0, so an unset month that defaulted to 0 could pass for a real one.
        setToday(d.year, d.month, d.day);
        EXPECT_TRUE(UserInfo::canShareBonus()) << d.year << "-" << d.month << "-" << d.day;
    }

    setToday(2024, 3, 5);
    // Despite its name this call records a share. The three keys checked next are written by it.
    UserInfo::hasShareBonusToday();
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_LAST_SHARE_FACEBOOK_DAY", -1), 5);
    // The parts are kept as struct tm has them: 5 March 2024 becomes day 5, month 2 and year 124.
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_LAST_SHARE_FACEBOOK_MONTH", -1), 2);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_LAST_SHARE_FACEBOOK_YEAR", -1), 124);

    struct Case {
        Day today;
        bool offered;
    };
    // The cases change day, month and year alone and together, so a rule that compared only some
    // of the fields would fail. For example 2024-04-05 has the same day number and year as the
    // share but must still be offered.
    const Case cases[] = {
        {{2024, 3, 5}, false},  // the same day
        {{2024, 3, 6}, true},  {{2024, 4, 5}, true}, {{2025, 3, 5}, true}, {{2025, 4, 5}, true},
        {{2026, 3, 20}, true}, {{2025, 4, 6}, true}, {{2024, 3, 4}, true},  // a clock set back is another day too
    };
    // Nothing is recorded inside the loop, so each case is compared with the share of 5 March
    // 2024.
    for (const Case& c : cases) {
        setToday(c.today.year, c.today.month, c.today.day);
        EXPECT_EQ(UserInfo::canShareBonus(), c.offered) << c.today.year << "-" << c.today.month << "-" << c.today.day;
    }

    // Late the same evening is still the same day.
    struct tm late = {};
    late.tm_year = 124;
    late.tm_mon = 2;
    late.tm_mday = 5;
    late.tm_hour = 23;
    late.tm_min = 59;
    // A negative value lets mktime work out daylight saving. The zero from the initialiser would
    // claim standard time, and where summer time applies, 23:59 could move past midnight into the
    // next day.
    late.tm_isdst = -1;
    time_t when = std::mktime(&late);
    engine::setWallClock([when] { return when; });
    EXPECT_FALSE(UserInfo::canShareBonus());
}

std::string writable(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

TEST_F(SettingsTest, WholeFilesRoundTripInTheWritableFolder) {
    TDInvFileUtils::saveFile("first\nsecond", "notes.txt");
    EXPECT_TRUE(harness.logged("wanna save file path = " + writable("notes.txt")));
    EXPECT_EQ(TDInvFileUtils::getFileByName("notes.txt"), "first\nsecond");
    // Five letters, a newline and six letters make 12, so the newline is counted and stored as one
    // byte.
    EXPECT_TRUE(harness.logged("count the file content len = 12"));
    EXPECT_TRUE(harness.logged("has read Length = 12"));
    // The second text is shorter on purpose: saving must replace the file, not write over its
    // start and leave the old tail.
    TDInvFileUtils::saveFile("x", "notes.txt");
    EXPECT_EQ(TDInvFileUtils::getFileByName("notes.txt"), "x");
}

TEST_F(SettingsTest, AWholeFileReadStopsAtAZeroByte) {
    FILE* f = std::fopen(writable("zero.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The length is given explicitly because the literal holds a zero byte. All five bytes reach
    // the file, yet the read returns two, so getFileByName suits text and not binary data.
    std::fwrite("ab\0cd", 1, 5, f);
    std::fclose(f);
    EXPECT_EQ(TDInvFileUtils::getFileByName("zero.bin"), "ab");
}

TEST_F(SettingsTest, WholeFileFailuresOnlyLog) {
    // An absent file and an empty one both read as an empty string; the log line is what tells
    // them apart.
    EXPECT_EQ(TDInvFileUtils::getFileByName("absent.txt"), "");
    EXPECT_TRUE(harness.logged("open file error."));
    TDInvFileUtils::saveFile("x", "no/such/folder/file.txt");
    EXPECT_TRUE(harness.logged("save file error."));
    // A folder opens but has no length to read by.
    engine::FileUtils::getInstance()->createDirectory(writable("folder"));
    // The absent file above logged the same message, so without clearing, the next check would
    // pass on that old line.
    harness.clearLogs();
    EXPECT_EQ(TDInvFileUtils::getFileByName("folder"), "");
    EXPECT_TRUE(harness.logged("open file error."));
    // A null text must be tolerated, and the file then reads back as empty.
    TDInvFileUtils::saveFile(nullptr, "empty.txt");
    EXPECT_EQ(TDInvFileUtils::getFileByName("empty.txt"), "");
}

TEST_F(SettingsTest, ADamagedStoreStartsFromTheDefaults) {
    // A value other than the default is saved first, so that getting 1 afterwards proves the old
    // 12 is gone from memory too.
    UserInfo::setClickLevel(12);
    std::string path = engine::UserDefault::getInstance()->getFilePath();
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The text breaks off inside an attribute, as after an interrupted write. The reload must give
    // up on it and leave an empty store, not fail.
    std::fputs("<userDefault><e k=\"SD_CLICK", f);
    std::fclose(f);
    reopen();
    EXPECT_EQ(UserInfo::getClickLevel(), 1);
    EXPECT_TRUE(UserInfo::getMusic());
}

}  // namespace
