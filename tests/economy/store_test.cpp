// The encoded value store, its codec, the date stamp and the whole-file helpers.
#include <climits>
#include <string>

#include "EconomyFixture.h"
#include "engine/UserDefault.h"
#include "purchase/BaseData.h"
#include "TDInvFileUtils.h"
#include "purchase/TDInvFileUtils.h"

using economytest::EconomyTest;
using purchase::StageFileUtils;

namespace {

// A name and the key expected for it. The key is an "a" followed by the hexadecimal value of each
// byte of the name.
struct KeyCase {
    std::string name;
    std::string key;
};

TEST(EconomyStoreKey, NamesBecomeHexadecimalKeys) {
    // Bytes are printed without padding and with their sign, so a tab gives the single digit 9 and
    // 0xE9 gives ffffffe9. Players' saved values sit under these exact keys, so a tidier format
    // would no longer find them.
    const KeyCase cases[] = {
        {"coins", "a636f696e73"}, {"\t", "a9"},          {"A", "a41"}, {"\n", "aa"}, {"\xE9", "affffffe9"},
        {"\x80z", "affffff807a"}, {"\xFF", "affffffff"}, {"", "a"},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(StageFileUtils::ecryptKey(c.name.c_str()), c.key) << "name of " << c.name.size() << " bytes";

    const std::string lives = StageFileUtils::ecryptKey("PURCHASE_SD_KEY_CURLIVES");
    // The name has 24 characters of two digits each, and the leading "a" makes 49. The digits 50,
    // 55 and 52 are P, U and R.
    EXPECT_EQ(lives.size(), 49u);
    EXPECT_EQ(lives.rfind("a505552", 0), 0u);
}

TEST_F(EconomyTest, LongNamesShareTheEmptyKey) {
    const std::string hundred(100, 'x');
    // A name of 100 characters is the longest that still gets its own key: 1 + 2 * 100 = 201.
    // Nothing may be logged up to here, so that the message below can only come from the longer
    // name.
    EXPECT_EQ(StageFileUtils::ecryptKey(hundred.c_str()).size(), 201u);
    EXPECT_FALSE(harness->logged("sd key too long"));

    const std::string tooLong(101, 'x');
    EXPECT_EQ(StageFileUtils::ecryptKey(tooLong.c_str()), "");
    EXPECT_TRUE(harness->logged("Purchase System >> sd key too long (>100)"));

    // Two different over-long names land on the same (empty) key.
    const std::string other(150, 'y');
    // What is saved under the 101-letter name is read back through the 150-letter one, so
    // over-long names overwrite each other's values.
    StageFileUtils::saveIntegerDataToSD(tooLong.c_str(), 42);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD(other.c_str(), 0), 42);
}

TEST(EconomyStoreValue, IntegersAreStoredAsBase64OfTheirDecimalText) {
    // The text of the number is encoded, not its binary form. 12 becomes the two bytes "12" and
    // then "MTI=", and a minus sign is just one more byte of text.
    const std::pair<int, const char*> cases[] = {
        {5, "NQ=="},
        {12, "MTI="},
        {-1, "LTE="},
        {100, "MTAw"},
        {7, "Nw=="},
        {0, "MA=="},
        {INT_MAX, "MjE0NzQ4MzY0Nw=="},
        {INT_MIN, "LTIxNDc0ODM2NDg="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StageFileUtils::encodeInteger(c.first), c.second);
        // The same table is read backwards, so both directions are held to fixed text and not
        // merely to each other.
        EXPECT_EQ(StageFileUtils::decodeInteger(c.second), c.first) << c.second;
    }
    // Not a number, or a number that does not fit: atoi's reading, clamped.
    EXPECT_EQ(StageFileUtils::decodeInteger("YWJj"), 0);                    // "abc"
    EXPECT_EQ(StageFileUtils::decodeInteger("MTJhYg=="), 12);               // "12ab"
    EXPECT_EQ(StageFileUtils::decodeInteger("OTk5OTk5OTk5OTk5"), INT_MAX);  // "999999999999"
}

TEST(EconomyBase64, DecodingStopsAtPaddingAndForeignBytes) {
    // Four characters carry three bytes, and a tail without padding still yields its whole bytes.
    // "TWE" gives two bytes, "TW" gives one, and a lone "T" has only 6 bits and gives none.
    // Whatever follows a padding sign or a foreign byte is dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"TWE=", "Ma"},       {"TWFu!xyz", "Man"},  {"T", ""},       {"", ""}, {"TQ==", "M"},
        {"TWFuTWE", "ManMa"}, {"TWFu=TWFu", "Man"}, {"TW\nFu", "M"},
    };
    for (const auto& c : cases) EXPECT_EQ(purchase::BaseData::parseData(c.first), c.second) << c.first;
}

TEST(EconomyBase64, EveryByteAndLengthRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // Lengths 0 to 8 are taken one by one to meet each remainder of a division by three, which
    // decides the padding. After that the length grows by 37.
    for (size_t len = 0; len <= all.size(); len += (len < 8 ? 1 : 37)) {
        // The piece is cut from the end, so even the shortest ones hold high bytes such as 0xFF,
        // which are negative where char is signed.
        const std::string part = all.substr(all.size() - len);
        const std::string text = purchase::BaseData::saveData(part.data(), static_cast<unsigned>(part.size()));
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(purchase::BaseData::parseData(text), part) << len;
    }
    EXPECT_EQ(purchase::BaseData::saveData("Man", 3), "TWFu");
    // These two bytes need both "+" and "/", which pins the standard alphabet and not the URL
    // variant.
    EXPECT_EQ(purchase::BaseData::saveData("\xfb\xff", 2), "+/8=");
}

TEST_F(EconomyTest, StoreReadsDefaultsAndWrittenValues) {
    // The fallback must come back exactly as given, including -1 and both ends of the integer
    // range, so no value is set apart to mean "absent".
    for (int fallback : {0, -1, 5, INT_MIN, INT_MAX})
        EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("never stored", fallback), fallback);

    StageFileUtils::saveIntegerDataToSD("PURCHASE_SD_KEY_CURLIVES", 7);
    // The fallback of -3 differs from the saved 7, so a failed lookup could not pass for a hit.
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("PURCHASE_SD_KEY_CURLIVES", -3), 7);
    // On disk under the hexadecimal key, as base 64, never in the clear.
    engine::UserDefault::getInstance()->reload();
    const std::string key = StageFileUtils::ecryptKey("PURCHASE_SD_KEY_CURLIVES");
    // "Nw==" is the encoded text "7". The read after the reload then shows that the value came
    // through the file and not just from memory.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(key.c_str()), "Nw==");
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("PURCHASE_SD_KEY_CURLIVES", 0), 7);

    StageFileUtils::saveStringDataToSD("plain", "text");
    EXPECT_EQ(StageFileUtils::getStringDataFromSD("plain", "x"), "text");
    EXPECT_EQ(StageFileUtils::getStringDataFromSD("absent", "x"), "x");
}

TEST_F(EconomyTest, StampReadsNowWhenNeverStored) {
    setNow(2024, 3, 15, 12, 30, 45);
    // The struct is copied out of the returned pointer, so later calls into the date code cannot
    // change what is compared here.
    const struct tm stamp = *purchase::Date::get_last_login_date();
    const struct tm nowTm = engine::localTimeNow();
    EXPECT_EQ(stamp.tm_year, nowTm.tm_year);
    // tm_mon counts from 0, so March reads as 2.
    EXPECT_EQ(stamp.tm_mon, 2);
    EXPECT_EQ(stamp.tm_mday, 15);
    EXPECT_EQ(stamp.tm_hour, 12);
    EXPECT_EQ(stamp.tm_min, 30);
    EXPECT_EQ(stamp.tm_sec, 45);
    // With equal times none of the four comparisons may report "behind", which shows that they are
    // strict.
    EXPECT_FALSE(purchase::Date::isDateBehind(stamp, nowTm));
    EXPECT_FALSE(purchase::Date::isMonthBehind(stamp, nowTm));
    EXPECT_FALSE(purchase::Date::isDayOrClockBehind(stamp, nowTm));
    EXPECT_FALSE(purchase::Date::isClockBehind(stamp, nowTm));
    EXPECT_TRUE(harness->logged("Call gettimeofday"));

    storeStampAt(2023, 12, 31, 23, 59, 58);
    // The fields are stored in struct tm units: the year counts from 1900, so 2023 is 123, and
    // December is 11.
    EXPECT_EQ(stored("PURCHASE_SD_KEY_LATEST_LOGIN_YEAR"), 123);
    EXPECT_EQ(stored("PURCHASE_SD_KEY_LATEST_LOGIN_MONTH"), 11);
    EXPECT_EQ(stored("PURCHASE_SD_KEY_LATEST_LOGIN_DAY"), 31);
    EXPECT_EQ(stored("PURCHASE_SD_KEY_LATEST_LOGIN_HOUR"), 23);
    EXPECT_EQ(stored("PURCHASE_SD_KEY_LATEST_LOGIN_MIN"), 59);
    EXPECT_EQ(stored("PURCHASE_SD_KEY_LATEST_LOGIN_SEC"), 58);
    // The six stamp fields have keys. The indexes just outside them, 6 and -1, give null.
    EXPECT_EQ(purchase::Date::getSdKeyByIndex(6), nullptr);
    EXPECT_EQ(purchase::Date::getSdKeyByIndex(-1), nullptr);
}

// Values in struct tm units, as in {124, 2, 15, ...} for 15 March 2024.
struct Fields {
    int year, mon, day, hour, min, sec;
};
struct CompareCase {
    Fields stamp, now;
    bool date, month, dayOrClock, clock;
};

// The fields not set here stay zero, and mktime is not called, so the comparisons see exactly the
// numbers in the table.
struct tm toTm(const Fields& f) {
    struct tm t {};
    t.tm_year = f.year;
    t.tm_mon = f.mon;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.min;
    t.tm_sec = f.sec;
    return t;
}

TEST(EconomyDate, StampsAreComparedFieldByField) {
    // The narrower comparisons ignore the larger fields. From 29 February 10:00 to 1 March 9:00,
    // isDayOrClockBehind sees day 29 against 1 and hour 10 against 9, and says false although a
    // day has passed. Callers need isDateBehind or isMonthBehind to notice that.
    const CompareCase cases[] = {
        // same second: nothing behind
        {{124, 2, 15, 12, 0, 0}, {124, 2, 15, 12, 0, 0}, false, false, false, false},
        // a second later
        {{124, 2, 15, 12, 0, 0}, {124, 2, 15, 12, 0, 1}, false, false, true, true},
        // the day before, later in the day: only the day field is behind
        {{124, 2, 14, 23, 0, 0}, {124, 2, 15, 1, 0, 0}, true, false, true, false},
        // the last day of the previous month
        {{124, 1, 29, 10, 0, 0}, {124, 2, 1, 9, 0, 0}, true, true, false, false},
        // clock set back a day: the hour still compares as behind
        {{124, 2, 15, 12, 0, 0}, {124, 2, 14, 13, 0, 0}, false, false, true, true},
        // new year: the year is behind although the month is not
        {{123, 11, 31, 23, 59, 59}, {124, 0, 1, 0, 0, 0}, true, true, false, false},
    };
    for (const CompareCase& c : cases) {
        // The stamp goes in first and the present second. Swapping them would ask whether the
        // present is behind the stamp.
        const struct tm s = toTm(c.stamp), n = toTm(c.now);
        EXPECT_EQ(purchase::Date::isDateBehind(s, n), c.date);
        EXPECT_EQ(purchase::Date::isMonthBehind(s, n), c.month);
        EXPECT_EQ(purchase::Date::isDayOrClockBehind(s, n), c.dayOrClock);
        EXPECT_EQ(purchase::Date::isClockBehind(s, n), c.clock);
    }
}

TEST_F(EconomyTest, WholeFilesInTheWritableFolder) {
    purchase::TDInvFileUtils::saveFile("some \x01 bytes", "inv.txt");
    EXPECT_EQ(purchase::TDInvFileUtils::getFileByName("inv.txt"), "some \x01 bytes");
    // The control byte counts like any other: 4 letters, a space, the byte, a space and 5 letters
    // make 12.
    EXPECT_TRUE(harness->logged("count the file content len = 12"));
    EXPECT_EQ(purchase::TDInvFileUtils::getFileByName("missing.txt"), "");
    EXPECT_TRUE(harness->logged("open file error."));
    // Saving does not create missing folders. It returns nothing, so the log is where the failure
    // shows.
    purchase::TDInvFileUtils::saveFile("x", "no/such/folder/inv.txt");
    EXPECT_TRUE(harness->logged("save file error."));
}

// The economy's whole-file reader and the game's share one reading: the game's ends at a zero
// byte, and neither takes a folder for a file (its length reads as huge).
TEST_F(EconomyTest, BothWholeFileReadersReadAlike) {
    // The length is given because a string built from the bare literal would end at the zero byte,
    // after "ab".
    economytest::writeText(writable() + "zero.bin", std::string("ab\0cd", 5));
    economytest::writeText(writable() + "empty.txt", "");
    ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(writable() + "folder"));
    const struct {
        const char* name;
        std::string economy, game;
    } cases[] = {
        {"zero.bin", std::string("ab\0cd", 5), "ab"},
        {"empty.txt", "", ""},
        {"folder", "", ""},
        {"absent.txt", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(purchase::TDInvFileUtils::getFileByName(c.name), c.economy) << c.name;
        // The leading :: picks the game's class. Without it the two classes of the same name are
        // easy to mix up when reading.
        EXPECT_EQ(::TDInvFileUtils::getFileByName(c.name), c.game) << c.name;
    }
}

}  // namespace
