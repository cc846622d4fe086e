// The bitmap fonts in Resources/font/ and the generator that makes them.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "content/scratch_dir.h"
#include "engine/testing/Program.h"

namespace {

namespace fs = std::filesystem;

// The code reads bitmap fonts in the text .fnt format together with their PNG page and checks that
// the two agree. parseLine splits a line into a tag and its values, readFnt sorts the lines of a
// file into an Fnt, and num() fetches numbers from them while recording a test failure for a
// missing key. The GameFont tests run once for each font listed in gameFonts(). The FontGenTool
// tests instead run the generator on small lists in a scratch folder, and one of them reads the
// result back through the same readFnt.
struct Line {
    std::string tag;
    std::map<std::string, std::string> kv;
};

// "tag key=value key="quoted value" ...".
Line parseLine(const std::string& text) {
    Line line;
    std::istringstream in(text);
    in >> line.tag;
    std::string rest;
    std::getline(in, rest);
    size_t i = 0;
    // Each pass takes one key and its value and leaves i just behind the value. The loop also ends
    // when no further equals sign follows, which covers trailing spaces.
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        size_t eq = rest.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = rest.substr(i, eq - i);
        std::string value;
        i = eq + 1;
        // A quoted value may hold spaces and equals signs. For face="My Font" size=16 the value is
        // My Font, and i then stands on the space before size.
        if (i < rest.size() && rest[i] == '"') {
            size_t close = rest.find('"', i + 1);
            // Without a closing quote the length becomes very large and substr cuts it at the end
            // of the line, so the value is all that remains.
            value = rest.substr(i + 1, close - i - 1);
            i = close == std::string::npos ? rest.size() : close + 1;
        } else {
            size_t end = rest.find(' ', i);
            value = rest.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? rest.size() : end;
        }
        // If a key is repeated, the last value wins.
        line.kv[key] = value;
    }
    return line;
}

// A missing key is recorded as a failure without stopping the test, and -1 is returned so that the
// caller can go on. Text that does not begin with a number gives 0.
int num(const Line& l, const std::string& key) {
    auto it = l.kv.find(key);
    if (it == l.kv.end()) {
        ADD_FAILURE() << l.tag << " line has no " << key;
        return -1;
    }
    return std::atoi(it->second.c_str());
}

// readFnt fills this with a braced list, so the order of the fields here must match the order
// there. The first four after id give the glyph's cell on the page.
struct Char {
    int id, x, y, width, height, xoffset, yoffset, xadvance, page;
};

struct Fnt {
    Line info, common, page;
    // -1 means the line was absent. For kernings that is allowed and differs from a count of 0,
    // while a missing chars line fails the comparison with the real number of chars.
    int declaredChars = -1, declaredKernings = -1;
    std::vector<Char> chars;
    std::vector<Line> kernings;
};

// An unreadable file and an unknown tag are both recorded as failures, yet the function still
// returns what it has. If info, common or page appears more than once, the last one is kept.
Fnt readFnt(const fs::path& path) {
    Fnt f;
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot open " << path;
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty()) continue;
        Line l = parseLine(text);
        if (l.tag == "info") f.info = l;
        else if (l.tag == "common") f.common = l;
        else if (l.tag == "page") f.page = l;
        else if (l.tag == "chars") f.declaredChars = num(l, "count");
        else if (l.tag == "kernings") f.declaredKernings = num(l, "count");
        else if (l.tag == "kerning") f.kernings.push_back(l);
        else if (l.tag == "char")
            f.chars.push_back({num(l, "id"), num(l, "x"), num(l, "y"), num(l, "width"), num(l, "height"),
                               num(l, "xoffset"), num(l, "yoffset"), num(l, "xadvance"), num(l, "page")});
        else ADD_FAILURE() << path << ": unexpected line '" << text << "'";
    }
    return f;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Byte 3 of each pixel is its alpha. No bounds are checked, so callers must stay inside the
    // page.
    int alpha(int x, int y) const { return rgba[(size_t(y) * width + x) * 4 + 3]; }
};

// On failure out may already hold a size or pixel storage, so only the return value tells whether
// the picture can be used.
bool readPng(const fs::path& path, Image& out) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    out.width = int(img.width);
    out.height = int(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

fs::path fontDir() {
    const char* bin = std::getenv("QUILL_BINARY_DIR");
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the path falls back to the working directory.
    EXPECT_NE(bin, nullptr) << "QUILL_BINARY_DIR is not set (run through ctest)";
    return fs::path(bin ? bin : ".") / "Resources" / "font";
}

std::string numberGlyphs() { return "0123456789+-x/:%., "; }
// Codes 32 to 126 are the 95 printable ASCII characters, the space included.
std::string asciiGlyphs() {
    std::string s;
    for (int c = 32; c <= 126; ++c) s += char(c);
    return s;
}

struct FontCase {
    const char* name;
    std::string glyphs;  // what the game prints with it
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

std::vector<FontCase> gameFonts() {
    return {{"num2", numberGlyphs()}, {"num3", numberGlyphs()}, {"font3", asciiGlyphs()}, {"zimu", asciiGlyphs()}};
}

class GameFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(GameFont, DescribesItsPageConsistently) {
    const FontCase& fc = GetParam();
    const fs::path fnt = fontDir() / (std::string(fc.name) + ".fnt");
    ASSERT_TRUE(fs::exists(fnt)) << fnt;
    // f is not const because the lookups with [] below may insert. A missing key then reads as an
    // empty string and fails its comparison.
    Fnt f = readFnt(fnt);

    EXPECT_FALSE(f.info.kv["face"].empty());
    EXPECT_EQ(f.info.kv["unicode"], "1");
    int lineHeight = num(f.common, "lineHeight"), base = num(f.common, "base");
    int scaleW = num(f.common, "scaleW"), scaleH = num(f.common, "scaleH");
    EXPECT_GT(lineHeight, 0);
    EXPECT_GT(base, 0);
    // The base is the distance from the top of a line to its baseline, so it cannot exceed the
    // line height.
    EXPECT_LE(base, lineHeight);
    EXPECT_EQ(num(f.common, "pages"), 1);
    EXPECT_EQ(num(f.page, "id"), 0);

    // The page's file name is taken relative to the font folder.
    const fs::path png = fontDir() / f.page.kv["file"];
    Image page;
    ASSERT_TRUE(readPng(png, page)) << "page " << png << " missing or unreadable";
    EXPECT_EQ(page.width, scaleW);
    EXPECT_EQ(page.height, scaleH);

    EXPECT_EQ(f.declaredChars, int(f.chars.size()));
    std::set<int> ids;
    for (const Char& c : f.chars) {
        SCOPED_TRACE("char " + std::to_string(c.id));
        // insert reports false for an id that is already there. The filled set is used again below
        // to check that kerning pairs name known chars.
        EXPECT_TRUE(ids.insert(c.id).second) << "listed twice";
        EXPECT_EQ(c.page, 0);
        EXPECT_GE(c.x, 0);
        EXPECT_GE(c.y, 0);
        EXPECT_GE(c.width, 0);
        EXPECT_GE(c.height, 0);
        EXPECT_LE(c.x + c.width, scaleW);
        EXPECT_LE(c.y + c.height, scaleH);
        // This holds for the space too: with no advance, the next glyph would be drawn on top of
        // it.
        EXPECT_GT(c.xadvance, 0);
    }
    // Kerning is optional, and the block is skipped when the file has no kernings line.
    if (f.declaredKernings >= 0) {
        EXPECT_EQ(f.declaredKernings, int(f.kernings.size()));
        for (const Line& k : f.kernings) {
            EXPECT_TRUE(ids.count(num(k, "first")) && ids.count(num(k, "second"))) << "kerning for an unknown char";
            EXPECT_NE(num(k, "amount"), 0);
        }
    }

    // Cells must not overlap, or one glyph would show pieces of another.
    for (size_t i = 0; i < f.chars.size(); ++i)
        for (size_t j = i + 1; j < f.chars.size(); ++j) {
            const Char &a = f.chars[i], &b = f.chars[j];
            // A cell without area, as a space may have, shows no pixels, so its position does not
            // matter.
            if (!a.width || !a.height || !b.width || !b.height) continue;
            // Cells may touch: one at x 0 with width 10 and another at x 10 are apart.
            bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << "cells of " << a.id << " and " << b.id << " overlap";
        }
}

TEST_P(GameFont, HasVisibleGlyphsForEverythingTheGamePrints) {
    const FontCase& fc = GetParam();
    Fnt f = readFnt(fontDir() / (std::string(fc.name) + ".fnt"));
    Image page;
    ASSERT_TRUE(readPng(fontDir() / f.page.kv["file"], page));
    std::map<int, Char> byId;
    for (const Char& c : f.chars) byId[c.id] = c;

    // unsigned char keeps each code at zero or above, so it can be looked up as a char id.
    for (unsigned char ch : fc.glyphs) {
        SCOPED_TRACE(std::string("glyph '") + char(ch) + "'");
        auto it = byId.find(ch);
        ASSERT_NE(it, byId.end()) << "missing";
        const Char& c = it->second;
        // The space must be listed, but it needs neither a cell nor visible pixels.
        if (ch == ' ') continue;
        ASSERT_GT(c.width * c.height, 0) << "no cell";
        if (c.x + c.width > page.width || c.y + c.height > page.height) continue;  // reported above
        int inked = 0;
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) inked += page.alpha(x, y) > 128;
        EXPECT_GT(inked, 0) << "the cell is blank";
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, GameFont, ::testing::ValuesIn(gameFonts()),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

struct ToolResult {
    int exit;
    std::string output;
};

class FontGenTool : public content_test::ScratchDirTest<fs::path> {
protected:
    FontGenTool() : ScratchDirTest("quill_fontgen_") {}
    void SetUp() override {
        ScratchDirTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
        // before dir_ is used.
        if (HasFatalFailure()) return;
        fs::create_directory(dir_ / "out");
    }

    // The inner braces close the list file before the generator starts. The generated fonts go to
    // the out folder, apart from the list and the log, and the list's name is the one the error
    // messages are checked for.
    ToolResult fontgen(const std::string& list) {
        { std::ofstream(dir_ / "fonts.txt") << list; }
        engine::testkit::ProgramRun r = engine::testkit::runProgram(
            QUILL_FONTGEN_EXE,
            {"--font-dir", QUILL_FONT_DIR, "--out", (dir_ / "out").string(), (dir_ / "fonts.txt").string()},
            (dir_ / "log.txt").string());
        return {r.status, r.output};
    }
};

constexpr const char* kGood = "good font=DejaVuSans.ttf size=16 glyphs=numbers fill=#ffffff\n";

TEST_F(FontGenTool, RejectsABadLineNamingItsLine) {
    // The message is only a part of the expected text. The case with "listed twice" repeats the
    // name good, which kGood already uses on the line before it.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"bad font=DejaVuSans.ttf size=16 glyphs=numbers fill=#ffffff colour=#000000", "unknown key 'colour'"},
        {"bad font=DejaVuSans.ttf glyphs=numbers fill=#ffffff", "missing key 'size'"},
        {"bad font=DejaVuSans.ttf size=big glyphs=numbers fill=#ffffff", "size"},
        {"bad font=DejaVuSans.ttf size=1000 glyphs=numbers fill=#ffffff", "size"},
        {"bad font=DejaVuSans.ttf size=16 glyphs=numbers fill=white", "bad fill"},
        {"bad font=DejaVuSans.ttf size=16 glyphs=numbers fill=#ffffff outline=#000000", "outline and stroke"},
        {"bad font=DejaVuSans.ttf size=16 glyphs=\"12 fill=#ffffff", "unterminated quote"},
        {"good font=DejaVuSans.ttf size=16 glyphs=ascii fill=#ffffff", "listed twice"},
        {"bad/ font=DejaVuSans.ttf size=16 glyphs=numbers fill=#ffffff", "bad font name"},
        {"bad font=NoSuchFont.ttf size=16 glyphs=numbers fill=#ffffff", "not found"},
        {"bad font=DejaVuSans.ttf size=16 glyphs=\"\xE4\xB8\xAD\" fill=#ffffff", "no glyph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ToolResult r = fontgen(std::string("# fonts\n") + kGood + c.line + "\n");
        EXPECT_NE(r.exit, 0);
        EXPECT_NE(r.output.find("fonts.txt:3:"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // All or nothing: the good line before it must not have been written either.
        EXPECT_FALSE(fs::exists(dir_ / "out" / "good.fnt"));
        EXPECT_FALSE(fs::exists(dir_ / "out" / "good.png"));
    }
}

TEST_F(FontGenTool, FailsOnAMissingListAndAnEmptyOne) {
    fs::path missing = dir_ / "none.txt";
    // fontgen() always writes a list, so the program is called directly to get a list that does
    // not exist.
    EXPECT_NE(engine::testkit::runProgram(QUILL_FONTGEN_EXE, {"--out", dir_.string(), missing.string()}, "").status, 0);
    // A list with only a comment has to be an error, not a success that produces nothing.
    ToolResult r = fontgen("# nothing here\n");
    EXPECT_NE(r.exit, 0);
    EXPECT_NE(r.output.find("no fonts"), std::string::npos) << r.output;
}

TEST_F(FontGenTool, AQuotedGlyphListGivesExactlyThoseGlyphs) {
    // The repeated A is kept once, the order does not matter, and the space inside the quotes
    // counts as a glyph, which leaves four ids. The outline comes with a stroke because the
    // generator rejects an outline alone, as the table above shows.
    ToolResult r =
        fontgen("t font=DejaVuSans.ttf size=20 glyphs=\"BA 1A\" fill=#ff0000:#0000ff outline=#000000 stroke=1\n");
    ASSERT_EQ(r.exit, 0) << r.output;
    Fnt f = readFnt(dir_ / "out" / "t.fnt");
    std::set<int> ids;
    for (const Char& c : f.chars) ids.insert(c.id);
    EXPECT_EQ(ids, (std::set<int>{' ', '1', 'A', 'B'}));
    EXPECT_EQ(f.page.kv["file"], "t.png");
    EXPECT_TRUE(fs::exists(dir_ / "out" / "t.png"));
}

}  // namespace
