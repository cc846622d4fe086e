// Files an attacker or a damaged disk could hand the readers: pictures whose header asks
// for more than their data holds, maps that inflate to gigabytes, paths that are no
// regular file, and numbers that do not fit where they go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <iterator>

#include "TestFiles.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace engine;

namespace {

struct HostileFilesTest : ::testing::Test {
    testkit::Harness h;
    std::string dir = h.writablePath();

    std::vector<unsigned char> bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    static void put32(std::vector<unsigned char>& v, uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>(x >> s));
    }
    // A PNG of only a header for w x h RGBA and an IDAT of `idat` bytes, CRCs filled in.
    static std::vector<unsigned char> pngHeaderOnly(uint32_t w, uint32_t h, uint32_t idat) {
        std::vector<unsigned char> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        auto chunk = [&v](const char* type, const std::vector<unsigned char>& body) {
            put32(v, static_cast<uint32_t>(body.size()));
            size_t start = v.size();
            v.insert(v.end(), type, type + 4);
            v.insert(v.end(), body.begin(), body.end());
            put32(v, static_cast<uint32_t>(crc32(0, v.data() + start, static_cast<uInt>(v.size() - start))));
        };
        std::vector<unsigned char> ihdr;
        put32(ihdr, w);
        put32(ihdr, h);
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
        chunk("IHDR", ihdr);
        std::vector<unsigned char> body(idat, 0);
        if (idat >= 2) body[0] = 0x78, body[1] = 0x9c;
        chunk("IDAT", body);
        chunk("IEND", {});
        return v;
    }
    // A progressive JPEG of w x h (libjpeg's own progression).
    static std::vector<unsigned char> progressiveJpeg(int w, int h) {
        toolcommon::JpegOptions options;
        options.progressive = true;
        std::string bytes = toolcommon::encodeJpeg(
            w, h,
            [w](int y, unsigned char* rgb) {
                for (size_t i = 0; i < static_cast<size_t>(w) * 3; ++i)
                    rgb[i] = static_cast<unsigned char>(i * 7 + static_cast<size_t>(y) * 3);
            },
            options);
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }
};

// A 69-byte PNG asked for a gigabyte, a progressive JPEG of 600 bytes for almost two:
// sizes beyond the game's largest picture and headers without the data to fill them are
// refused before anything is allocated, and a picture cut short is a failure.
TEST_F(HostileFilesTest, PicturesAreCheckedBeforeTheyAreAllocated) {
    Image img;
    std::string error;
    std::vector<unsigned char> huge = pngHeaderOnly(16384, 16384, 2);
    EXPECT_LE(huge.size(), 70u);
    EXPECT_FALSE(img.decode(huge.data(), huge.size(), error));
    EXPECT_EQ(error, "PNG size out of range");

    std::vector<unsigned char> thin = pngHeaderOnly(4096, 4096, 40);
    EXPECT_FALSE(img.decode(thin.data(), thin.size(), error));
    EXPECT_EQ(error, "bad PNG: too little image data for its size");

    std::vector<unsigned char> png = bytesOf(enginetest::writePng(dir + "p.png", 64, 64));
    ASSERT_TRUE(img.decode(png.data(), png.size(), error)) << error;
    std::vector<unsigned char> cut(png.begin(), png.begin() + static_cast<long>(png.size() * 2 / 3));
    EXPECT_FALSE(img.decode(cut.data(), cut.size(), error)) << "a PNG cut short";

    std::vector<unsigned char> jpeg = progressiveJpeg(64, 48);
    ASSERT_TRUE(img.decode(jpeg.data(), jpeg.size(), error)) << error;
    EXPECT_EQ(img.width, 64);
    std::vector<unsigned char> jcut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    EXPECT_FALSE(img.decode(jcut.data(), jcut.size(), error)) << "a JPEG cut short is no picture";

    // The same header rewritten to 8000 x 8000, then to 4000 x 4000 with its few hundred bytes.
    for (int side : {8000, 4000}) {
        std::vector<unsigned char> big = jcut;
        for (size_t i = 0; i + 9 < big.size(); ++i) {
            if (big[i] == 0xFF && big[i + 1] == 0xC2) {  // start of a progressive frame
                big[i + 5] = static_cast<unsigned char>(side >> 8);
                big[i + 6] = static_cast<unsigned char>(side & 0xFF);
                big[i + 7] = static_cast<unsigned char>(side >> 8);
                big[i + 8] = static_cast<unsigned char>(side & 0xFF);
                break;
            }
        }
        EXPECT_FALSE(img.decode(big.data(), big.size(), error)) << side;
        EXPECT_EQ(error,
                  side == 8000 ? "bad JPEG: JPEG size out of range" : "bad JPEG: too little image data for its size")
            << side;
    }
}

// Each layer within its cap, all of them together 8 M tiles from a few kilobytes.
TEST_F(HostileFilesTest, ATileMapIsCappedAcrossItsLayers) {
    enginetest::writePng(dir + "tiles.png", 32, 32);
    const uLong raw = 2048UL * 2048 * 4;
    std::vector<unsigned char> zeros(raw, 0), packed(compressBound(raw));
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress(packed.data(), &packedSize, zeros.data(), raw), Z_OK);
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    for (uLongf i = 0; i < packedSize; i += 3) {
        uint32_t n = uint32_t(packed[i]) << 16 | (i + 1 < packedSize ? uint32_t(packed[i + 1]) << 8 : 0) |
                     (i + 2 < packedSize ? packed[i + 2] : 0);
        b64 += kAlphabet[n >> 18 & 63];
        b64 += kAlphabet[n >> 12 & 63];
        b64 += i + 1 < packedSize ? kAlphabet[n >> 6 & 63] : '=';
        b64 += i + 2 < packedSize ? kAlphabet[n & 63] : '=';
    }
    std::string xml =
        "<map orientation=\"orthogonal\" width=\"2048\" height=\"2048\" tilewidth=\"32\" tileheight=\"32\">"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\"><image source=\"tiles.png\"/></tileset>";
    for (int layer = 0; layer < 2; ++layer)
        xml += "<layer name=\"l" + std::to_string(layer) +
               "\" width=\"2048\" height=\"2048\"><data encoding=\"base64\" compression=\"zlib\">" + b64 +
               "</data></layer>";
    xml += "</map>";
    enginetest::writeText(dir + "wide.tmx", xml);
    EXPECT_LT(xml.size(), 100000u);
    EXPECT_EQ(TMXTiledMap::create(dir + "wide.tmx"), nullptr);
    EXPECT_TRUE(h.logged("the map's layers hold more tiles than 4194304 together"));
}

// A resource path naming a device or a pipe is no resource: never read for ever, never blocking.
TEST_F(HostileFilesTest, OnlyRegularFilesAreResources) {
    FileUtils* files = FileUtils::getInstance();
    EXPECT_EQ(files->fullPathForFilename("/dev/zero"), "");
    EXPECT_TRUE(files->getDataFromFile("/dev/zero").empty());
    EXPECT_EQ(files->fullPathForFilename(dir), "") << "a folder";

    const std::string fifo = dir + "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto read = std::async(std::launch::async, [&] { return files->getDataFromFile(fifo).size(); });
    bool finished = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!finished) {
        int fd = ::open(fifo.c_str(), O_WRONLY);  // lets the blocked reader go
        ::close(fd);
    }
    EXPECT_TRUE(finished) << "reading a pipe blocked";
    EXPECT_EQ(read.get(), 0u);
}

TEST_F(HostileFilesTest, AResourceReadIsCapped) {
    const std::string path = dir + "big.bin";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, FileUtils::kMaxReadBytes + 1), 0);  // sparse: costs no disk
    ::close(fd);
    EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile(path).empty());
    EXPECT_TRUE(h.logged("is larger than"));
    ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
    EXPECT_EQ(FileUtils::getInstance()->getDataFromFile(path).size(), 1000u);
}

// Numbers that do not fit their destination are bad data, never a conversion out of range.
TEST_F(HostileFilesTest, BitmapFontNumbersAreRangeChecked) {
    const std::string head = "common lineHeight=10 base=8\npage id=0 file=\"f.png\"\n";
    const std::string ok = "char id=65 x=0 y=0 width=4 height=4 xadvance=5\n";
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {head + "char id=1e300 x=0 y=0 width=4 height=4 xadvance=5\n", "'id' must be a whole number"},
        {head + "char id=4294967296 x=0 y=0 width=4 height=4 xadvance=5\n", "'id' must be a whole number"},
        {head + "char id=65 x=0 y=0 width=4 height=4 xadvance=5 page=1e20\n", "'page' must be a whole number"},
        {"common lineHeight=10\npage id=3e9 file=\"f.png\"\n" + ok, "'id' must be a whole number"},
        {head + ok + "kerning first=1e19 second=66 amount=1\n", "'first' must be a whole number"},
        {head + ok + "kerning first=65 second=66 amount=1e300\n", "is out of range"},
        {head + "char id=65 x=1e39 y=0 width=4 height=4 xadvance=5\n", "is out of range"},
        {head + "char id=65.5 x=0 y=0 width=4 height=4 xadvance=5\n", "'id' must be a whole number"},
    };
    for (const Case& c : cases) {
        h.clearLogs();
        EXPECT_EQ(BMFontConfiguration::createFromText(c.text, dir + "f.fnt"), nullptr) << c.text;
        EXPECT_TRUE(h.logged(c.reason)) << c.text;
    }
}

TEST_F(HostileFilesTest, PropertyListNumbersAreRangeChecked) {
    auto parse = [&](const std::string& value) {
        std::string xml = "<plist><dict><key>v</key>" + value + "</dict></plist>";
        return FileUtils::getInstance()->getValueMapFromData(xml.data(), xml.size(), "n.plist");
    };
    EXPECT_TRUE(parse("<real>1e999</real>").empty());
    EXPECT_TRUE(parse("<real>nan</real>").empty());
    EXPECT_TRUE(parse("<integer>99999999999</integer>").empty());
    EXPECT_EQ(parse("<integer>-2147483648</integer>").at("v").asInt(), INT_MIN);
    // A finite real far beyond int is held at the end of the range when read as one.
    ValueMap big = parse("<real>1e300</real>");
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(big.at("v").asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e300).asInt(), INT_MIN);
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    EXPECT_EQ(Value(1e300).asFloat(), HUGE_VALF);
    EXPECT_EQ(Value("99999999999").asInt(), INT_MAX);
}

TEST_F(HostileFilesTest, StoredNumbersOutOfRangeReadAsTheDefault) {
    UserDefault* store = UserDefault::getInstance();
    const std::pair<const char*, const char*> stored[] = {
        {"a", "1e400"}, {"b", "nan"}, {"c", "99999999999"}, {"d", "-1e10"}, {"e", "inf"}};
    for (const auto& [key, text] : stored) store->setStringForKey(key, text);
    for (const auto& [key, text] : stored) {
        EXPECT_EQ(store->getIntegerForKey(key, 7), 7) << text;
        EXPECT_EQ(store->getBoolForKey(key, true), true) << text;
    }
    EXPECT_EQ(store->getDoubleForKey("a", 2.5), 2.5);
    EXPECT_EQ(store->getDoubleForKey("b", 2.5), 2.5);
    store->setStringForKey("f", "1e300");
    EXPECT_EQ(store->getFloatForKey("f", 1.5f), 1.5f);
    EXPECT_EQ(store->getDoubleForKey("f", 1.5), 1e300);
    store->setStringForKey("g", "12.75");
    EXPECT_EQ(store->getIntegerForKey("g", 0), 12);
}

// The host's answers wait in the main-thread queue; in the background they still run.
TEST_F(HostileFilesTest, TasksRunWhileTheFrameLoopIsStopped) {
    Director* d = Director::getInstance();
    RefPtr<Node> n(Node::create());
    int ticks = 0, tasks = 0;
    n->schedule([&](float) { ++ticks; }, 0, "t");
    d->stopAnimation();
    d->getScheduler()->performFunctionInMainThread([&] { ++tasks; });
    h.step(2);
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(ticks, 0) << "nothing else runs";
    d->startAnimation();
}

}  // namespace
