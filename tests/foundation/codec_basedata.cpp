// The data codec: base 64 with the program's own alphabet.
#include "BaseData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// Pins down the text form of a base 64 codec through saveData, which encodes, and parseData, which
// decodes. This helper turns a std::string into the pointer and length that saveData takes, so a
// NUL byte counts as data. Hand-worked pairs fix the format in both directions, round trips then
// cover byte values and lengths, and the last tests feed parseData damaged or unpadded text to fix
// where it stops.
std::string enc(const std::string& bytes) {
    return BaseData::saveData(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

// Worked out by hand from the alphabet
// "AQf+v4k1dIJ7GwEN2ViW5b6XgTtloFZhCBRKLjMrYP3am/SUuDcnq0xe8Oypzs9H":
// "M" = 010011|01 0000 -> sextets 19, 16 -> 'W', '2'; "Man" -> 19, 22, 5, 46 -> "W64S".
struct Vector {
    std::string bytes;
    std::string text;
};

// Worked from the bits: fb ff is 111110 111111 1111, the last group filled with zeros to 111100,
// so sextets 62, 63, 60 give "9Hz" and one "=". The three zero bytes need the explicit length,
// since a plain literal would end at the first NUL.
const Vector kVectors[] = {
    {"", ""},
    {"M", "W2=="},
    {"Ma", "W6v="},
    {"Man", "W64S"},
    {std::string("\0\0\0", 3), "AAAA"},
    {"\xff\xff\xff", "HHHH"},
    {"\xfb\xff", "9Hz="},
    {"Quill", "5XbPlku="},
    {"{\"a\":1}", "ZcIBdKYDh2=="},
};

TEST(BaseDataCodec, EncodesKnownVectors) {
    for (const Vector& v : kVectors) EXPECT_EQ(enc(v.bytes), v.text) << "input of " << v.bytes.size() << " bytes";
}

TEST(BaseDataCodec, DecodesKnownVectors) {
    for (const Vector& v : kVectors) EXPECT_EQ(BaseData::parseData(v.text), v.bytes) << v.text;
}

TEST(BaseDataCodec, PaddingFollowsTheLeftoverBytes) {
    // 1 byte: two characters and "=="; 2 bytes: three and "="; 3 bytes: four, no "=".
    EXPECT_EQ(enc("a").substr(2), "==");
    EXPECT_EQ(enc("ab").substr(3), "=");
    EXPECT_EQ(enc("abc").find('='), std::string::npos);
    EXPECT_EQ(enc("abcd").size(), 8u);
    EXPECT_EQ(enc("abcd").substr(6), "==");
}

TEST(BaseDataCodec, AlphabetIsOurOwnPermutation) {
    // 48 bytes whose sextets run 0, 1, ..., 63 show the whole alphabet in order.
    std::string bytes;
    // Packs four sextets into three bytes per turn. For g = 0 the sextets 0, 1, 2, 3 become 00,
    // 10, 83 in hex.
    for (int g = 0; g < 16; ++g) {
        const unsigned s0 = 4 * g, s1 = 4 * g + 1, s2 = 4 * g + 2, s3 = 4 * g + 3;
        bytes += static_cast<char>((s0 << 2) | (s1 >> 4));
        bytes += static_cast<char>(((s1 & 15) << 4) | (s2 >> 2));
        bytes += static_cast<char>(((s2 & 3) << 6) | s3);
    }
    const std::string alphabet = enc(bytes);
    ASSERT_EQ(alphabet.size(), 64u);
    const std::string standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    EXPECT_NE(alphabet, standard);
    const std::set<char> used(alphabet.begin(), alphabet.end());
    // With the length fixed at 64, equal sets mean that no character is missing or used twice.
    EXPECT_EQ(used, std::set<char>(standard.begin(), standard.end()));
}

TEST(BaseDataCodec, RoundTripsEveryByteValueAtLengthsZeroToFive) {
    for (int len = 0; len <= 5; ++len) {
        for (int v = 0; v < 256; ++v) {
            std::string bytes;
            for (int i = 0; i < len; ++i)  // each position sees every value, next to different ones
                bytes += static_cast<char>((v + 97 * i) & 0xFF);
            ASSERT_EQ(BaseData::parseData(enc(bytes)), bytes) << "length " << len << " value " << v;
        }
    }
}

TEST(BaseDataCodec, RoundTripsAllBytesInOneBuffer) {
    std::string bytes;
    for (int v = 0; v < 256; ++v) bytes += static_cast<char>(v);
    EXPECT_EQ(BaseData::parseData(enc(bytes)), bytes);
}

TEST(BaseDataCodec, RoundTripsALongRandomBuffer) {
    // The fixed seed repeats the same bytes in each run. 100003 is 3 * 33334 + 1, so the text has
    // 33335 groups, or 133340 characters, and ends in "==".
    srand48(1104);
    std::string bytes;
    for (int i = 0; i < 100003; ++i) bytes += static_cast<char>(lrand48() & 0xFF);
    const std::string text = enc(bytes);
    EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    EXPECT_EQ(BaseData::parseData(text), bytes);
}

TEST(BaseDataCodec, StopsAtTheFirstPadding) {
    // Whatever follows "=" is ignored, even further whole groups.
    EXPECT_EQ(BaseData::parseData("W2==W64S"), "M");
    EXPECT_EQ(BaseData::parseData("W64S=W64S"), "Man");
    EXPECT_EQ(BaseData::parseData("=W64S"), "");
}

TEST(BaseDataCodec, StopsAtALineBreakInTheMiddle) {
    EXPECT_EQ(BaseData::parseData("W64S\nW64S"), "Man");
    // The break cuts the second group after "W6": twelve bits hold the whole byte 'M', and the
    // four left over are dropped.
    EXPECT_EQ(BaseData::parseData("W64SW6\nv="), "ManM");
}

TEST(BaseDataCodec, TrailingLineBreakStillDecodesEverything) {
    const std::string json = "{\"level0\":{\"move\":\"20\"}}";
    EXPECT_EQ(BaseData::parseData(enc(json) + "\n"), json);
    EXPECT_EQ(BaseData::parseData(enc(json) + "\r\n"), json);
}

TEST(BaseDataCodec, StopsAtAnyByteOutsideTheAlphabet) {
    EXPECT_EQ(BaseData::parseData("W64S W64S"), "Man");
    EXPECT_EQ(BaseData::parseData("W64S*W64S"), "Man");
    EXPECT_EQ(BaseData::parseData("W64S\xc3\xa9W64S"), "Man");
    // The explicit length of 9 keeps the NUL and the group after it in the input.
    EXPECT_EQ(BaseData::parseData(std::string("W64S\0W64S", 9)), "Man");
}

TEST(BaseDataCodec, UnpaddedTailsDecodeAsFarAsTheyGo) {
    EXPECT_EQ(BaseData::parseData("W"), "");      // one character: nothing
    EXPECT_EQ(BaseData::parseData("W2"), "M");    // two: one byte
    EXPECT_EQ(BaseData::parseData("W6v"), "Ma");  // three: two bytes
    // The fifth character carries six bits, too few for a byte.
    EXPECT_EQ(BaseData::parseData("W64SW"), "Man");
    EXPECT_EQ(BaseData::parseData(""), "");
}

TEST(BaseDataCodec, NoDataEncodesToNothing) {
    EXPECT_EQ(BaseData::saveData(nullptr, 0), "");
    EXPECT_EQ(BaseData::saveData("abc", 0), "");
    EXPECT_EQ(BaseData::saveData(nullptr, 3), "");
}

}  // namespace
