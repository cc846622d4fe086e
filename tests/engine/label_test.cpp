/*
 * Checks BMFont text layout, the refusal of broken font files and the sharing of parsed ones. The
 * fixture writes one small font and its page picture into the harness's folder before each test,
 * and the tests load it by bare name through the resource search. Expected positions are worked
 * out by hand from that font's advances, offsets and single kerning pair, so changing a number in
 * the font shifts results across several tests. Refusals are judged by a null label together with
 * the text caught in the harness's log.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;
using enginetest::writePng;
using enginetest::writeText;

namespace {

// The metrics are chosen so mistakes show: advances of 12, 16 and 8 differ from the widths 10, 14
// and 0, only "1" has an x offset, and the kerning holds for "1" then "2" but not for the reverse.
const char* kFont =
    R"(info face="Test Sans" size=32 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1
common lineHeight=40 base=32 scaleW=64 scaleH=64 pages=1 packed=0
page id=0 file="digits.png"
chars count=3
char id=49 x=0 y=0 width=10 height=30 xoffset=1 yoffset=5 xadvance=12 page=0 chnl=15
char id=50 x=10 y=0 width=14 height=30 xoffset=0 yoffset=5 xadvance=16 page=0 chnl=15
char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15
kernings count=1
kerning first=49 second=50 amount=-2
)";

struct LabelTest : ::testing::Test {
    testkit::Harness h;
    std::string root;
    // With "font" in the search order, the bare name "num.fnt" is found at res/font/num.fnt,
    // beside the page picture it names.
    void SetUp() override {
        root = h.writablePath() + "res/";
        FileUtils::getInstance()->setDefaultResourceRootPath(root);
        FileUtils::getInstance()->setSearchResolutionsOrder({"font"});
        writePng(root + "font/digits.png", 64, 64);
        writeText(root + "font/num.fnt", kFont);
    }
};

TEST_F(LabelTest, LaysOutGlyphsWithAdvanceAndKerning) {
    Label* l = Label::createWithBMFont("num.fnt", "12");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getString(), "12");
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    ASSERT_EQ(l->getGlyphs().size(), 2u);
    // "1" at x 1, "2" after 12 advance and -2 kerning; both 5 below the line's top.
    EXPECT_EQ(l->getGlyphs()[0].quad, Rect(1, 5, 10, 30));
    // x is 12 - 2 + 0 = 10, while the texture rectangle below takes its own x of 10 straight from
    // the font's char line.
    EXPECT_EQ(l->getGlyphs()[1].quad, Rect(10, 5, 14, 30));
    EXPECT_EQ(l->getGlyphs()[1].texRect, Rect(10, 0, 14, 30));
    // Width is the sum of advances and kerning, 12 - 2 + 16 = 26, not the right edge of the last
    // glyph, which is at 24.
    EXPECT_EQ(l->getContentSize(), Size(26, 40));
    l->setString("1\n21");
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_EQ(l->getContentSize(), Size(28, 80));  // "21" has no kerning
    // Scale leaves the content size alone and shows only in the bounding box: 28 x 80 becomes 56 x
    // 160.
    l->setScale(2);
    EXPECT_EQ(l->getBoundingBox().size, Size(56, 160));
}

TEST_F(LabelTest, AlignsLinesInsideTheBox) {
    Label* l = Label::createWithBMFont("num.fnt", "1\n22", TextHAlignment::CENTER);
    ASSERT_NE(l, nullptr);
    // Line widths 12 and 32: the short line is centred.
    EXPECT_EQ(l->getGlyphs()[0].quad.origin.x, 1 + 10);
    // Changing the alignment lays the text out again: the whole slack of 32 - 12 = 20 now lies
    // left of the short line, plus the glyph's offset of 1.
    l->setAlignment(TextHAlignment::RIGHT);
    EXPECT_EQ(l->getGlyphs()[0].quad.origin.x, 1 + 20);
    // Once dimensions are set, the content size is the box and no longer the 32 x 80 of the text.
    l->setDimensions(100, 100);
    l->setAlignment(TextHAlignment::LEFT, TextVAlignment::BOTTOM);
    EXPECT_EQ(l->getContentSize(), Size(100, 100));
    // y grows upwards: the two lines stand 80 high on the box's floor, so the first glyph's lower
    // edge is 5 + 30 under that top, at 45.
    EXPECT_EQ(l->getGlyphs()[0].quad.origin.y, 80 - 5 - 30);
}

TEST_F(LabelTest, AWordMovedToTheNextLineKeepsTheRestOfItBehindIt) {
    Label* l = Label::createWithBMFont("num.fnt", "11 222");
    ASSERT_NE(l, nullptr);
    // "11 " takes 12 + 12 + 8 = 32, and one "2" still fits at 48. The second would reach 64, so
    // the break comes inside the word and the "2" already placed has to move too.
    l->setMaxLineWidth(50);
    ASSERT_EQ(l->getStringNumLines(), 2);
    // "11 " stays; "222" starts the second line, each "2" 16 after the one before
    const std::vector<LabelGlyph>& g = l->getGlyphs();
    // The space has a glyph entry as well, which puts the first "2" at index 3.
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(g[3].quad.origin.x, 0);
    EXPECT_EQ(g[4].quad.origin.x, 16);
    EXPECT_EQ(g[5].quad.origin.x, 32);
    EXPECT_EQ(g[5].quad.origin.y, g[3].quad.origin.y);
}

TEST_F(LabelTest, UnknownCharactersAreSkippedAndLogged) {
    // The literal is split because a hex escape takes in as many hex digits as follow, and "\xff2"
    // would swallow the "2". The lone 0xff byte is not valid UTF-8 and yields no glyph either.
    Label* l = Label::createWithBMFont("num.fnt",
                                       "1x\xff"
                                       "2");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getGlyphs().size(), 2u);
    EXPECT_TRUE(h.logged("no character U+0078"));
    EXPECT_EQ(Label::createWithBMFont("num.fnt", "")->getContentSize(), Size(0, 0));
}

struct BadFont {
    const char* what;
    std::string text;
    const char* reason;
};

TEST_F(LabelTest, BadFontFilesAreRefusedWithAClearError) {
    // The binary case passes its length of 11, since its first byte is a NUL and would otherwise
    // end the string at once.
    const BadFont cases[] = {
        {"empty", "", "empty file"},
        {"no common", "page id=0 file=\"digits.png\"\nchar id=49 x=0 y=0 width=1 height=1 xadvance=1\n",
         "no \"common\""},
        {"no page", "common lineHeight=40\nchar id=49 x=0 y=0 width=1 height=1 xadvance=1\n", "no \"page\""},
        {"bad number", "common lineHeight=forty\n", "line 1: bad value 'forty' for 'lineHeight'"},
        {"missing field",
         "common lineHeight=40\npage id=0 file=\"digits.png\"\nchar id=49 x=0 y=0 height=1 xadvance=1\n",
         "line 3: missing 'width'"},
        {"negative size",
         "common lineHeight=40\npage id=0 file=\"digits.png\"\nchar id=49 x=0 y=0 width=-4 height=1 xadvance=1\n",
         "negative"},
        {"open quote", "common lineHeight=40\npage id=0 file=\"digits.png\n", "line 2: cannot read"},
        {"missing page picture",
         "common lineHeight=40\npage id=0 file=\"gone.png\"\nchar id=49 x=0 y=0 width=1 height=1 xadvance=1\n",
         "cannot load page texture 'gone.png'"},
        {"undefined page",
         "common lineHeight=40\npage id=0 file=\"digits.png\"\nchar id=49 x=0 y=0 width=1 height=1 xadvance=1 page=3\n",
         "page 3"},
        {"binary junk", std::string("\x00\x01\x02garbage=", 11), "no \"common\""},
    };
    int i = 0;
    for (const BadFont& c : cases) {
        // Without clearing, a reason logged for an earlier case could satisfy this one.
        h.clearLogs();
        // Parsed fonts are shared by name, so each case gets a name of its own.
        std::string name = "bad" + std::to_string(i++) + ".fnt";
        writeText(root + "font/" + name, c.text);
        EXPECT_EQ(Label::createWithBMFont(name, "1"), nullptr) << c.what;
        EXPECT_TRUE(h.logged("BMFont '" + root + "font/" + name + "'")) << c.what;
        EXPECT_TRUE(h.logged(c.reason)) << c.what << ": " << (h.logs().empty() ? "" : h.logs().back());
    }
    EXPECT_EQ(Label::createWithBMFont("absent.fnt", "1"), nullptr);
    // A font that is not found is logged under the name asked for, as there is no full path to
    // give.
    EXPECT_TRUE(h.logged("BMFont 'absent.fnt': file not found"));
}

TEST_F(LabelTest, FontsAreParsedOnce) {
    BMFontConfiguration* a = BMFontConfiguration::create("num.fnt");
    BMFontConfiguration* b = BMFontConfiguration::create("num.fnt");
    // Pointer equality is the proof here: the second call hands back the same object.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getLineHeight(), 40);
    EXPECT_EQ(a->getCharCount(), 3u);
}

}  // namespace
