// The generated sprite sheets, single pictures and board tileset in Resources/.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "content/art_support.h"

namespace {

using namespace art_test;

// These tests read the built sprite sheets and a few loose pictures back from the Resources folder
// and compare what each plist says with the pixels of its PNG. sheets() loads the six plist and
// PNG pairs on first use and keeps them for the whole run. allFrames() turns that store into an
// index from frame name to sheet and rectangle, and the tests use it to find pixels by name. The
// picture tests skip the store and open their own files.
const std::vector<std::string> kSheets = {"animation_1", "animation_2", "animation_3", "flowers", "ui", "UiSmall1"};

// envOr treats an empty variable like an unset one, so without QUILL_BINARY_DIR the path is
// ./Resources, relative to the working directory.
std::string resources() { return envOr("QUILL_BINARY_DIR", ".") + "/Resources"; }

struct Loaded {
    Sheet sheet;
    Image image;
};

// The sheets are read once for all tests of this file.
const std::map<std::string, Loaded>& sheets() {
    // The lambda runs once, on the first call, and the map is never changed afterwards, so
    // pointers into it stay valid for every test. A failed read is not reported here: it stays
    // behind as a sheet error or an empty image, which the first test asserts on.
    static const std::map<std::string, Loaded> all = [] {
        std::map<std::string, Loaded> m;
        for (const std::string& name : kSheets) {
            Loaded l;
            l.sheet = readSheet(resources() + "/altas/" + name + ".plist");
            l.image = readPng(resources() + "/altas/" + name + ".png");
            m[name] = std::move(l);
        }
        return m;
    }();
    return all;
}

// Both pointers lead into the static map of sheets(), so a Found can be copied and may outlive the
// index it came from.
struct Found {
    const Loaded* in;
    const SheetFrame* frame;
};

// emplace keeps the first entry of a name, so a name used in two sheets resolves to the sheet that
// sorts first. NoFrameNameAppearsTwice is the test that reports such a clash.
std::map<std::string, Found> allFrames() {
    std::map<std::string, Found> m;
    for (const auto& [name, l] : sheets())
        for (const SheetFrame& f : l.sheet.frames) m.emplace(f.name, Found{&l, &f});
    return m;
}

// Frames of different size count as different. The rows are compared one by one because the two
// images may differ in width, so a frame's rows are not adjacent in memory. Both rectangles must
// lie inside their images, since at() checks no bounds.
bool samePixels(const Loaded& a, const Rect& ra, const Loaded& b, const Rect& rb) {
    if (ra.w != rb.w || ra.h != rb.h) return false;
    for (int y = 0; y < ra.h; ++y)
        if (std::memcmp(a.image.at(ra.x, ra.y + y), b.image.at(rb.x, rb.y + y), static_cast<size_t>(ra.w) * 4) != 0)
            return false;
    return true;
}

TEST(ArtSheets, EachSheetIsAFormat2PlistWithItsTexture) {
    for (const std::string& name : kSheets) {
        SCOPED_TRACE(name);
        const Loaded& l = sheets().at(name);
        ASSERT_EQ(l.sheet.error, "");
        ASSERT_FALSE(l.image.empty()) << "cannot read " << name << ".png";
        EXPECT_EQ(l.sheet.format, 2);
        EXPECT_EQ(l.sheet.texture, name + ".png");
        EXPECT_EQ(l.sheet.realTexture, name + ".png");
        // The text must match exactly, without spaces: an image of 512 by 256 needs "{512,256}".
        EXPECT_EQ(l.sheet.size, "{" + std::to_string(l.image.width) + "," + std::to_string(l.image.height) + "}");
        EXPECT_LE(l.image.width, 2048);
        EXPECT_LE(l.image.height, 2048);
        EXPECT_FALSE(l.sheet.frames.empty());
    }
}

TEST(ArtSheets, FramesAreUnrotatedUntrimmedAndInsideTheirTexture) {
    for (const auto& [name, l] : sheets()) {
        for (const SheetFrame& f : l.sheet.frames) {
            SCOPED_TRACE(name + ": " + f.name);
            // After a failed parse the rectangle holds zeros or only some of its numbers, so the
            // test stops here instead of judging them.
            ASSERT_TRUE(f.parsed) << "bad frame rect";
            // SheetFrame starts with rotated set to true, so a frame that lacks the key fails here
            // as well.
            EXPECT_FALSE(f.rotated);
            EXPECT_EQ(f.offset, "{0,0}");
            // An untrimmed frame repeats its own size: 78 by 78 needs the source size "{78,78}"
            // and the colour rectangle "{{0,0},{78,78}}".
            std::string size = "{" + std::to_string(f.frame.w) + "," + std::to_string(f.frame.h) + "}";
            EXPECT_EQ(f.sourceSize, size);
            EXPECT_EQ(f.sourceColorRect, "{{0,0}," + size + "}");
            EXPECT_GT(f.frame.w, 0);
            EXPECT_GT(f.frame.h, 0);
            EXPECT_GE(f.frame.x, 0);
            EXPECT_GE(f.frame.y, 0);
            EXPECT_LE(f.frame.x + f.frame.w, l.image.width);
            EXPECT_LE(f.frame.y + f.frame.h, l.image.height);
        }
    }
}

TEST(ArtSheets, FramesKeepTwoPixelsApart) {
    for (const auto& [name, l] : sheets()) {
        const auto& fs = l.sheet.frames;
        for (size_t i = 0; i < fs.size(); ++i)
            for (size_t j = i + 1; j < fs.size(); ++j) {
                const Rect &a = fs[i].frame, &b = fs[j].frame;
                // One axis with a gap of two pixels is enough. A frame at x 0 with width 78 lets
                // its right neighbour start at x 80 or later, whatever their rows are.
                bool apart =
                    a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y || b.y + b.h + 2 <= a.y;
                EXPECT_TRUE(apart) << name << ": " << fs[i].name << " and " << fs[j].name << " touch";
            }
    }
}

TEST(ArtSheets, NoFrameNameAppearsTwice) {
    std::map<std::string, std::string> where;
    for (const auto& [name, l] : sheets())
        for (const SheetFrame& f : l.sheet.frames) {
            // When the name is taken, emplace inserts nothing and returns the existing entry,
            // which supplies the other sheet's name for the message.
            auto ins = where.emplace(f.name, name);
            EXPECT_TRUE(ins.second) << f.name << " is in " << ins.first->second << " and in " << name;
        }
}

TEST(ArtSheets, PiecesFitTheCellAndTheEmptyPieceIsEmpty) {
    auto frames = allFrames();
    for (const char* piece : {"blue_0.png", "green_0.png", "red_0.png", "purple_0.png", "yellow_0.png", "blue_2.png",
                              "color.png", "egg.png", "stone.png", "ice_block.png", "green_land.png", "null.png"}) {
        SCOPED_TRACE(piece);
        // This must come before the lookups with [], which would insert a Found with null pointers
        // for a missing name.
        ASSERT_TRUE(frames.count(piece));
        EXPECT_EQ(frames[piece].frame->frame.w, 78);
        EXPECT_EQ(frames[piece].frame->frame.h, 78);
    }
    const Found& null = frames["null.png"];
    const Rect& r = null.frame->frame;
    int opaque = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) opaque += null.in->image.at(r.x + x, r.y + y)[3] != 0;
    EXPECT_EQ(opaque, 0) << "null.png must be fully transparent";
    // A real piece has a body: most of its centre is covered.
    const Found& blue = frames["blue_0.png"];
    // 39 is half of the 78 pixel cell, so this reads the alpha at the middle of the piece.
    EXPECT_EQ(blue.in->image.at(blue.frame->frame.x + 39, blue.frame->frame.y + 39)[3], 255);
}

TEST(ArtSheets, EachAnimationFrameDiffersFromThePreviousOne) {
    // Numbered frames of one name ("worm_eat_07.png", "gk-3.png") form one animation.
    std::regex numbered(R"((.*?)(\d+)\.png)");
    std::map<std::string, std::map<int, std::string>> series;
    for (const auto& [name, found] : allFrames()) {
        std::smatch m;
        if (std::regex_match(name, m, numbered)) series[m[1].str()][std::stoi(m[2].str())] = name;
    }
    auto frames = allFrames();
    int compared = 0;
    for (const auto& [prefix, byNumber] : series) {
        const std::string* prev = nullptr;
        int prevNumber = 0;
        for (const auto& [number, name] : byNumber) {
            // Only direct neighbours in number are compared. A series with 0 and 2 but no 1 gives
            // no pair.
            if (prev && number == prevNumber + 1) {
                const Found &a = frames[*prev], &b = frames[name];
                EXPECT_FALSE(samePixels(*a.in, a.frame->frame, *b.in, b.frame->frame)) << *prev << " equals " << name;
                ++compared;
            }
            // The binding refers to the string stored in series, so the pointer stays valid in the
            // next pass.
            prev = &name;
            prevNumber = number;
        }
    }
    // Without a minimum, a pattern that matched no names would leave the loop empty and the test
    // would still pass.
    EXPECT_GT(compared, 150);
}

TEST(ArtSheets, TheStretchedVeilHasNoFadingEdge) {
    auto frames = allFrames();
    ASSERT_TRUE(frames.count("h1.png"));
    const Found& h1 = frames["h1.png"];
    const Rect& r = h1.frame->frame;
    const Image& img = h1.in->image;
    EXPECT_GT(img.at(r.x, r.y)[3], 0);
    // The padding around it repeats its edge, so stretching it does not blend in the empty border.
    for (int d = 1; d <= 2; ++d) {
        // Two pixels left of the top left corner and two pixels right of the bottom right corner
        // must equal that corner in all four channels.
        EXPECT_EQ(std::memcmp(img.at(r.x - d, r.y), img.at(r.x, r.y), 4), 0);
        EXPECT_EQ(std::memcmp(img.at(r.x + r.w - 1 + d, r.y + r.h - 1), img.at(r.x + r.w - 1, r.y + r.h - 1), 4), 0);
    }
}

TEST(ArtPictures, BackgroundsAndSkiesAreJpegsOfTheirSize) {
    struct Case {
        const char* name;
        int w, h;
    };
    const Case cases[] = {{"bg_m1.jpg", 800, 1280},    {"bg_m2.jpg", 800, 1280},    {"bg_m3.jpg", 800, 1280},
                          {"bg_m4.jpg", 800, 1280},    {"bg_m5.jpg", 800, 1280},    {"game_bg_1.jpg", 800, 480},
                          {"game_bg_2.jpg", 800, 480}, {"game_bg_3.jpg", 800, 480}, {"game_bg_4.jpg", 800, 480}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_TRUE(jpegSize(resources() + "/bg/" + c.name, w, h)) << c.name << " is not a JPEG";
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
}

TEST(ArtPictures, BoardTilesetHasFourTilesAndAnEmptyHole) {
    Image tiles = readPng(resources() + "/map/board_tiles.png");
    ASSERT_FALSE(tiles.empty());
    // The four tiles lie side by side, 312 pixels in all, and tile n starts at x = n * 78. The
    // reads below depend on this size, hence the assertion.
    ASSERT_EQ(tiles.width, 4 * 78);
    ASSERT_EQ(tiles.height, 78);
    // Gives the mean alpha of a tile as a fraction: 1.0 is fully opaque, and a half transparent
    // pixel counts half. The sum is a whole number, so an empty tile gives exactly 0.0 and can be
    // compared with equality.
    auto coverage = [&](int tile) {
        long sum = 0;
        for (int y = 0; y < 78; ++y)
            for (int x = 0; x < 78; ++x) sum += tiles.at(tile * 78 + x, y)[3];
        return sum / (78.0 * 78.0 * 255.0);
    };
    EXPECT_GT(coverage(0), 0.8) << "light cell";
    EXPECT_GT(coverage(1), 0.8) << "dark cell";
    EXPECT_GT(coverage(2), 0.2) << "border";
    EXPECT_EQ(coverage(3), 0.0) << "hole";
    // Light and dark cells make a visible checkerboard.
    const unsigned char *light = tiles.at(39, 39), *dark = tiles.at(78 + 39, 39);
    // Adds up the differences of red, green and blue at the two tile centres. A shift of 7 in each
    // channel makes 21 and just passes.
    int diff = std::abs(light[0] - dark[0]) + std::abs(light[1] - dark[1]) + std::abs(light[2] - dark[2]);
    EXPECT_GT(diff, 20);
}

}  // namespace
