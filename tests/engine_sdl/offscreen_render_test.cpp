// What the SDL renderer shows, read back from an offscreen picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/sdl/Offscreen.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/ScrollView.h"
#include "engine/testing/Harness.h"
#include "SdlTestSupport.h"

using engine::Color4B;
using engine::Image;
using engine::Vec2;
using engine::sdl::OffscreenRenderer;
using engine::testkit::Harness;
using engine::testkit::HarnessOptions;
using sdltest::near;
using sdltest::pixel;

namespace {

// The fixture covers the scene with this colour, so blue at a spot means that nothing was drawn
// over it. The colours used here differ by far more than the tolerance of near.
const Color4B kBlue(0, 0, 255, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kYellow(255, 255, 0, 255);
const Color4B kWhite(255, 255, 255, 255);

// The first pair is the frame in pixels, the second the design in points; their ratio is the scale
// that the tests calculate with.
HarnessOptions frameOf(float fw, float fh, float dw, float dh) {
    HarnessOptions o;
    o.frameSize = engine::Size(fw, fh);
    o.designSize = engine::Size(dw, dh);
    return o;
}

// A 200 x 200 frame showing a 200 x 200 design: one pixel per point.
class OffscreenScene : public ::testing::Test {
protected:
    // Derived fixtures pass other sizes here. They must be known now, because the harness and then
    // the offscreen renderer are built from them before SetUp runs.
    explicit OffscreenScene(HarnessOptions options = frameOf(200, 200, 200, 200)) : harness(options) {}

    void SetUp() override {
        ASSERT_TRUE(offscreen->isValid());
        // The renderer is attached before the scene runs, so that the first frame already draws
        // into the offscreen picture.
        offscreen->attach();
        scene = engine::Scene::create();
        layer = engine::LayerColor::create(kBlue);
        scene->addChild(layer);
        engine::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        // A test may have destroyed the renderer itself, which leaves the pointer empty.
        if (offscreen) offscreen->detach();
    }

    // Runs one frame and reads it back, so a change to a node shows only in a picture taken after
    // it. The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    Image frame() {
        harness.step();
        Image image;
        EXPECT_TRUE(offscreen->capture(image));
        return image;
    }
    // The pixel that holds design point (x, y).
    Color4B at(const Image& image, float x, float y) const {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        int px = static_cast<int>(std::floor(x * view->getScaleX()));
        // Design y grows upwards and picture rows downwards: at scale 1 in a 200 high picture, y
        // 150 is row 200 - 1 - 150 = 49. No viewport offset is added, so this holds for frames
        // without bars.
        int py = image.height - 1 - static_cast<int>(std::floor(y * view->getScaleY()));
        return pixel(image, px, py);
    }
    struct Spot {
        float x, y;
        Color4B colour;
    };
    // Each design point shows its colour.
    void expectSpots(const Image& image, std::initializer_list<Spot> spots) const {
        for (const Spot& s : spots)
            EXPECT_TRUE(near(at(image, s.x, s.y), s.colour)) << "at (" << s.x << ", " << s.y << ")";
    }
    // Added to the scene after the blue layer, so it draws on top of it. The position is the
    // sprite's centre unless a test moves the anchor.
    engine::Sprite* sprite(engine::Texture2D* texture, const Vec2& position) {
        engine::Sprite* s = engine::Sprite::createWithTexture(texture);
        s->setPosition(position);
        scene->addChild(s);
        return s;
    }

    Harness harness;
    // Built without a size it takes that of the view's frame. It is declared after the harness, so
    // it is destroyed first, and held by pointer so that tests can replace or drop it.
    std::unique_ptr<OffscreenRenderer> offscreen = std::make_unique<OffscreenRenderer>();
    // These plain pointers keep nothing alive; the running scene does.
    engine::Scene* scene = nullptr;
    engine::LayerColor* layer = nullptr;
};

TEST_F(OffscreenScene, ColourLayerAndSpriteAtItsPlace) {
    // 20 x 20 around (50, 150) covers 40 to 60 across and 140 to 160 up. The red spots lie just
    // inside those edges, and 37 and 163 just outside.
    sprite(sdltest::solid(20, 20, kRed), Vec2(50, 150));
    Image image = frame();
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 200);
    expectSpots(image, {
                           {50, 150, kRed},
                           {41, 141, kRed},
                           {58.5f, 158.5f, kRed},
                           {37, 150, kBlue},
                           {50, 163, kBlue},
                           {50, 50, kBlue},  // y grows upwards
                       });
}

TEST_F(OffscreenScene, RotationIsClockwise) {
    // A 40 x 10 bar, green on the left, yellow on the right, turned about its centre.
    struct Case {
        // Unturned, the green end lies at the left. A quarter turn clockwise brings it to the top,
        // so it is looked for at (100, 112), 12 points from the centre and well within the bar's
        // half length of 20. At 45 degrees the ends are probed 8 points off on both axes.
        float degrees;
        Vec2 green, yellow;  // where its two ends land
    };
    const Case cases[] = {
        {90, {100, 112}, {100, 88}},  {180, {112, 100}, {88, 100}}, {270, {100, 88}, {100, 112}},
        {-90, {100, 88}, {100, 112}}, {45, {92, 108}, {108, 92}},
    };
    engine::Sprite* s = sprite(sdltest::leftRight(40, 10, kGreen, kYellow), Vec2(100, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        s->setRotation(c.degrees);
        Image image = frame();
        EXPECT_TRUE(near(at(image, c.green.x, c.green.y), kGreen));
        EXPECT_TRUE(near(at(image, c.yellow.x, c.yellow.y), kYellow));
        // Takes the offset to the green end, turns it by a quarter and shortens it to 0.8. At 90
        // degrees (0, 12) becomes (9.6, 0), beyond the bar's half thickness of 5, so a bar that
        // was not turned would show up here.
        EXPECT_TRUE(near(at(image, 100 + (c.green.y - 100) * 0.8f, 100 - (c.green.x - 100) * 0.8f), kBlue))
            << "nothing across the bar";
    }
}

TEST_F(OffscreenScene, ScalePerAxisAnchorAndFlips) {
    engine::Sprite* wide = sprite(sdltest::solid(10, 10, kRed), Vec2(100, 100));
    // 10 x 10 becomes 30 x 5 about its centre, covering 85 to 115 across and 97.5 to 102.5 up. So
    // 113 is red, while 117 and the height 104 are blue.
    wide->setScaleX(3);
    wide->setScaleY(0.5f);
    engine::Sprite* corner = sprite(sdltest::solid(10, 10, kWhite), Vec2(20, 20));
    // With the anchor at the lower left corner the sprite covers 20 to 30 on both axes and no
    // longer 15 to 25, which is why (18, 25) has to be blue.
    corner->setAnchorPoint(Vec2(0, 0));
    engine::Sprite* flippedX = sprite(sdltest::leftRight(20, 10, kGreen, kYellow), Vec2(150, 150));
    flippedX->setFlippedX(true);
    engine::Sprite* flippedY = sprite(sdltest::topBottom(10, 20, kGreen, kYellow), Vec2(150, 50));
    flippedY->setFlippedY(true);

    Image image = frame();
    expectSpots(image, {
                           {113, 100, kRed},
                           {87, 100, kRed},
                           {117, 100, kBlue},
                           {100, 104, kBlue},
                       });

    expectSpots(image, {
                           {21, 21, kWhite},
                           {29, 29, kWhite},
                           {18, 25, kBlue},
                           {31, 25, kBlue},
                       });

    expectSpots(image, {
                           {145, 150, kYellow},
                           {155, 150, kGreen},
                           {150, 45, kGreen},  // the picture's top shown at the bottom
                           {150, 55, kYellow},
                       });
}

TEST_F(OffscreenScene, TintAndOpacityBlendOverWhatIsBehind) {
    engine::Sprite* s = sprite(sdltest::solid(20, 20, kWhite), Vec2(100, 100));
    s->setColor(engine::Color3B(0, 255, 0));
    // 128 of 255 is about half: the green tint gives 128, and the blue behind keeps 255 * 127 /
    // 255 = 127.
    s->setOpacity(128);
    engine::Sprite* tinted = sprite(sdltest::solid(20, 20, kWhite), Vec2(150, 100));
    // White texels times the tint give the tint itself, so the opaque sprite shows exactly (255,
    // 128, 0).
    tinted->setColor(engine::Color3B(255, 128, 0));
    Image image = frame();
    EXPECT_TRUE(near(at(image, 100, 100), Color4B(0, 128, 127, 255)));
    EXPECT_TRUE(near(at(image, 150, 100), Color4B(255, 128, 0, 255)));
}

TEST_F(OffscreenScene, RegionStoredTurnedClockwiseShowsUpright) {
    // A 20 x 10 picture (green left, yellow right) kept turned: 10 wide, 20 high,
    // its left half on top.
    Image stored = sdltest::picture(10, 20, kYellow);
    // Turning the upright picture clockwise takes its left half to the top, so green fills the
    // upper ten rows.
    sdltest::paint(stored, 0, 0, 10, 10, kGreen);
    // The rectangle has the upright size, 20 x 10, although the stored area is 10 x 20; the last
    // argument says that it is stored turned. The sprite then covers 90 to 110 by 95 to 105, so
    // (100, 107) lies outside.
    engine::Sprite* s =
        engine::Sprite::createWithTexture(sdltest::texture(std::move(stored)), engine::Rect(0, 0, 20, 10), true);
    s->setPosition(Vec2(100, 100));
    scene->addChild(s);
    Image image = frame();
    expectSpots(image, {
                           {93, 100, kGreen},
                           {107, 100, kYellow},
                           {100, 107, kBlue},
                       });
}

TEST_F(OffscreenScene, RenderTextureShowsUprightAsASprite) {
    engine::RenderTexture* rt = engine::RenderTexture::create(40, 40);
    ASSERT_NE(rt, nullptr);
    engine::Sprite* lower = engine::Sprite::createWithTexture(sdltest::solid(40, 20, kRed));
    lower->setAnchorPoint(Vec2(0, 0));
    // The clear is yellow and red is drawn over the lower half only. Two different halves are
    // needed to notice a texture that comes out upside down.
    rt->beginWithClear(1, 1, 0, 1);
    lower->visit();
    rt->end();
    // The 40 x 40 texture is centred here and covers 80 to 120, so red is expected at height 90,
    // yellow at 110 and the background at 125.
    rt->setPosition(Vec2(100, 100));
    scene->addChild(rt);

    Image image = frame();
    expectSpots(image, {
                           {100, 90, kRed},
                           {100, 110, kYellow},
                           {100, 125, kBlue},
                       });
}

TEST_F(OffscreenScene, HalfTransparentDrawingKeepsItsColourInARenderTexture) {
    engine::RenderTexture* rt = engine::RenderTexture::create(40, 40);
    engine::Sprite* veil = engine::Sprite::createWithTexture(sdltest::solid(40, 40, kWhite));
    veil->setAnchorPoint(Vec2(0, 0));
    veil->setOpacity(128);
    // Cleared to transparent black. The veil must be stored as full white with alpha 128, not as
    // white already multiplied by its alpha.
    rt->beginWithClear(0, 0, 0, 0);
    veil->visit();
    rt->end();
    Color4B stored = pixel(Image{40, 40, rt->getTexture()->getPixels()}, 20, 20);
    EXPECT_TRUE(near(stored, kWhite, 1)) << "not darkened by the transparent background";
    EXPECT_NEAR(stored.a, 128, 1);

    rt->setPosition(Vec2(100, 100));
    scene->addChild(rt);
    Image image = frame();
    // Half white over blue gives 128, 128, 255. Had the stored colour been darkened to 128, it
    // would be halved again on this draw and red and green would come out near 64.
    EXPECT_TRUE(near(at(image, 100, 100), Color4B(128, 128, 255, 255)));
}

TEST_F(OffscreenScene, RenderTextureDrawnAgainWithoutClearKeepsWhatItHad) {
    engine::RenderTexture* rt = engine::RenderTexture::create(40, 40);
    engine::Sprite* dot = engine::Sprite::createWithTexture(sdltest::solid(10, 10, kRed));
    rt->beginWithClear(0, 1, 0, 1);
    dot->setPosition(Vec2(5, 5));
    dot->visit();
    rt->end();
    // Plain begin keeps the earlier content: the green clear and the first dot stay, and moving
    // the sprite does not move what is already drawn. With the texture's corner at (80, 80) the
    // dots appear around (85, 85) and (115, 115).
    rt->begin();
    dot->setPosition(Vec2(35, 35));
    dot->visit();
    rt->end();
    rt->setPosition(Vec2(100, 100));
    scene->addChild(rt);
    Image image = frame();
    expectSpots(image, {
                           {85, 85, kRed},
                           {115, 115, kRed},
                           {100, 100, kGreen},
                       });
}

TEST_F(OffscreenScene, BitmapFontLabel) {
    // One glyph, "A": a solid 8 x 8 block in the corner of a 16 x 16 page.
    std::string dir = harness.writablePath();
    Image page = sdltest::picture(16, 16, Color4B(0, 0, 0, 0));
    sdltest::paint(page, 0, 0, 8, 8, kWhite);
    // The font file names this page by its bare file name, so both go into the same folder, and
    // the page exists before the label loads the font.
    ASSERT_TRUE(engine::sdl::writePng(dir + "block.png", page));
    sdltest::writeFile(dir + "block.fnt",
                       "info face=\"block\" size=8\n"
                       "common lineHeight=8 base=8 scaleW=16 scaleH=16 pages=1\n"
                       "page id=0 file=\"block.png\"\n"
                       "chars count=1\n"
                       "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n");
    engine::Label* label = engine::Label::createWithBMFont(dir + "block.fnt", "AA");
    ASSERT_NE(label, nullptr);
    // The glyph is pure white, so the tint shows unchanged.
    label->setColor(engine::Color3B(255, 0, 0));
    label->setPosition(Vec2(100, 100));
    scene->addChild(label);
    Image image = frame();
    // The corner is worked out from the label's own size, because whether the last glyph's advance
    // counts towards the width is not what is tested. The glyphs are 8 wide and 10 apart: offset 4
    // is in the first, 14 in the second, and 9 in the gap. Offset 12 upwards is above the 8 high
    // line.
    float left = 100 - label->getContentSize().width / 2;
    float bottom = 100 - label->getContentSize().height / 2;
    EXPECT_TRUE(near(at(image, left + 4, bottom + 4), kRed));
    EXPECT_TRUE(near(at(image, left + 14, bottom + 4), kRed));
    EXPECT_TRUE(near(at(image, left + 9, bottom + 4), kBlue)) << "the gap between the glyphs";
    EXPECT_TRUE(near(at(image, left + 4, bottom + 12), kBlue));
}

// A scroll view shows its container only inside its own rectangle, nested ones only where both overlap.
TEST_F(OffscreenScene, ScrollViewsShowOnlyWhatLiesInsideThem) {
    // The view covers 50 to 150 on both axes. Its container is 300 high and starts at its top, so
    // container heights 200 to 300 are the ones that show.
    engine::ui::ScrollView* outer = engine::ui::ScrollView::create();
    outer->setContentSize(engine::Size(100, 100));
    outer->setInnerContainerSize(engine::Size(100, 300));
    outer->setPosition(Vec2(50, 50));
    scene->addChild(outer);
    // red over the whole container and past its right edge
    outer->addChild(engine::LayerColor::create(kRed, 200, 300));
    // a smaller view inside, half out to the right, with yellow under it
    engine::ui::ScrollView* inner = engine::ui::ScrollView::create();
    inner->setContentSize(engine::Size(60, 40));
    inner->setInnerContainerSize(engine::Size(200, 200));
    // Container height 220 is 20 above the view's lower edge, so the inner view covers 120 to 180
    // across and 70 to 110 up. The outer view cuts it at 150: (140, 80) is yellow and (160, 80)
    // blue.
    inner->setPosition(Vec2(70, 220));  // the container's top 100 points show in the outer view
    outer->addChild(inner, 1);
    inner->addChild(engine::LayerColor::create(kYellow, 200, 200));

    Image image = frame();
    EXPECT_TRUE(near(at(image, 60, 60), kRed));
    EXPECT_TRUE(near(at(image, 140, 140), kRed));
    EXPECT_TRUE(near(at(image, 160, 100), kBlue)) << "right of the view";
    EXPECT_TRUE(near(at(image, 100, 160), kBlue)) << "above the view";
    EXPECT_TRUE(near(at(image, 100, 40), kBlue)) << "below the view";
    EXPECT_TRUE(near(at(image, 140, 80), kYellow)) << "the inner view inside the outer one";
    EXPECT_TRUE(near(at(image, 160, 80), kBlue)) << "the inner view outside the outer one";
    EXPECT_TRUE(near(at(image, 140, 120), kRed)) << "above the inner view";

    // a render texture drawn under a clip starts unclipped
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    engine::RenderTexture* rt = engine::RenderTexture::create(40, 40);
    ASSERT_NE(rt, nullptr);
    // The layer gets no parent, so this reference is what keeps it alive while it is visited.
    engine::RefPtr<engine::LayerColor> green = engine::LayerColor::create(kGreen, 40, 40);
    // The clip is 5 x 5 and the layer 40 x 40. If the clip carried over into the texture, the far
    // right column checked below would stay empty.
    renderer->pushClip(engine::Rect(0, 0, 5, 5), engine::AffineTransform());
    rt->beginWithClear(0, 0, 0, 0);
    green->visit();
    rt->end();
    renderer->popClip();
    const std::vector<uint8_t>& px = rt->getTexture()->getPixels();
    // Byte offset of column 39, row 39, four bytes a pixel; adding 1 gives the green channel and
    // adding 3 the alpha.
    size_t corner = (39 * 40 + 39) * 4;
    EXPECT_EQ(px[corner + 1], 255);
    EXPECT_EQ(px[corner + 3], 255);
}

TEST_F(OffscreenScene, TileMapLayersShowTheirTiles) {
    // Tile 1: green left, yellow right; tile 2: red. The bottom right tile is tile 1 with its axes swapped.
    std::string dir = harness.writablePath();
    Image tiles = sdltest::picture(20, 10, kRed);
    sdltest::paint(tiles, 0, 0, 5, 10, kGreen);
    sdltest::paint(tiles, 5, 0, 5, 10, kYellow);
    ASSERT_TRUE(engine::sdl::writePng(dir + "tiles.png", tiles));
    // The last cell, 536870913, is 0x20000000 + 1: the TMX flag for swapped axes on tile 1.
    // Swapping turns green left into green on top. The first row of the data is the upper row of
    // the map.
    sdltest::writeFile(dir + "small.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="2" height="2" tilewidth="10" tileheight="10">
 <tileset firstgid="1" name="t" tilewidth="10" tileheight="10">
  <image source="tiles.png" width="20" height="10"/>
 </tileset>
 <layer name="ground" width="2" height="2">
  <data encoding="csv">1,2,
2,536870913</data>
 </layer>
</map>
)");
    engine::TMXTiledMap* map = engine::TMXTiledMap::create(dir + "small.tmx");
    ASSERT_NE(map, nullptr);
    // The map's lower left corner goes here, so its four tiles fill 50 to 70 on both axes, with
    // the swapped one at 60 to 70 across and 50 to 60 up.
    map->setPosition(Vec2(50, 50));
    scene->addChild(map);
    Image image = frame();
    expectSpots(image, {
                           {52, 65, kGreen},
                           {58, 65, kYellow},
                           {65, 65, kRed},
                           {55, 55, kRed},
                           {65, 58, kGreen},
                           {65, 52, kYellow},
                           {45, 55, kBlue},
                           {55, 72, kBlue},
                       });
}

TEST_F(OffscreenScene, TexturesUploadOnceUntilTheirPixelsChangeAndGoWithTheTexture) {
    engine::Texture2D* texture = sdltest::solid(10, 10, kRed);
    engine::Sprite* s = sprite(texture, Vec2(100, 100));
    engine::sdl::SdlRenderer& renderer = *offscreen->getRenderer();
    // Read before the first frame, so the one upload counted over the next three frames is the
    // sprite's.
    unsigned long before = renderer.getUploadCount();
    frame();
    frame();
    Image image = frame();
    EXPECT_EQ(renderer.getUploadCount(), before + 1);
    EXPECT_TRUE(near(at(image, 100, 100), kRed));

    std::vector<uint8_t>& pixels = texture->getPixels();
    // Swaps red for green in place and leaves alpha alone.
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 0, pixels[i + 1] = 255;
    // Asks for the changed pixels to be uploaded again; the count must rise by exactly one.
    texture->markPixelsChanged();
    image = frame();
    EXPECT_EQ(renderer.getUploadCount(), before + 2);
    EXPECT_TRUE(near(at(image, 100, 100), kGreen));

    size_t held = renderer.getTextureCount();
    // From here on neither s nor texture may be used. The renderer's own copy has to be gone after
    // the next frame.
    s->removeFromParent();  // the sprite held the only reference
    frame();
    EXPECT_EQ(renderer.getTextureCount(), held - 1);
}

// An SDL texture belongs to the renderer that made it, so a picture drawn by two renderers needs a
// copy in each, and the loss of one renderer must not spoil the other's.
TEST_F(OffscreenScene, TexturesOutliveARendererThatDrewThem) {
    engine::Texture2D* texture = sdltest::solid(10, 10, kRed);
    sprite(texture, Vec2(100, 100));
    frame();
    {
        OffscreenRenderer other(200, 200);
        other.attach();
        harness.step();
        Image image;
        ASSERT_TRUE(other.capture(image));
        EXPECT_TRUE(near(at(image, 100, 100), kRed));
        other.detach();
    }
    // The second renderer has detached itself, so the first has to be attached again before it can
    // draw.
    offscreen->attach();
    Image image = frame();
    EXPECT_TRUE(near(at(image, 100, 100), kRed));
    offscreen.reset();  // textures still held by the scene lose their renderer first
    // A frame with no renderer left must still run, although the scene holds textures that were
    // once uploaded.
    harness.step();
}

TEST_F(OffscreenScene, SavedPngReadsBackTheSame) {
    sprite(sdltest::solid(20, 20, kRed), Vec2(50, 150));
    Image shown = frame();
    std::string path = harness.writablePath() + "shot.png";
    std::string error;
    ASSERT_TRUE(offscreen->savePng(path, &error)) << error;
    Image loaded;
    ASSERT_TRUE(loaded.load(path, error)) << error;
    ASSERT_EQ(loaded.width, shown.width);
    ASSERT_EQ(loaded.height, shown.height);
    // PNG loses nothing, so the bytes are compared exactly and without a tolerance.
    EXPECT_EQ(loaded.rgba, shown.rgba);

    std::string whole = harness.writablePath() + "scene.png";
    // Draws the running scene by itself, without being given the fixture's renderer, and must
    // arrive at the same picture.
    ASSERT_TRUE(engine::sdl::renderSceneToPng(whole, &error)) << error;
    ASSERT_TRUE(loaded.load(whole, error)) << error;
    EXPECT_EQ(loaded.rgba, shown.rgba);
}

TEST_F(OffscreenScene, FailedWritesSayWhyAndLeaveNoFile) {
    frame();
    std::string error;
    // The folders do not exist and are not created on demand, so the write fails, and the message
    // has to name the path.
    std::string path = harness.writablePath() + "no/such/folder/shot.png";
    EXPECT_FALSE(offscreen->savePng(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // An image without pixels is refused, and no empty file may be left behind.
    EXPECT_FALSE(engine::sdl::writePng(harness.writablePath() + "empty.png", Image(), &error));
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(harness.writablePath() + "empty.png"));
}

// Uses a bare harness, because the fixture would start a scene.
TEST(OffscreenNoScene, RenderingWithoutARunningSceneFails) {
    Harness harness;
    std::string error;
    EXPECT_FALSE(engine::sdl::renderSceneToPng(harness.writablePath() + "x.png", &error));
    EXPECT_EQ(error, "no scene is running");
}

// The window's frame is 100 x 160 pixels, the design 200 x 320 (fixed height): half a pixel per point.
class FixedHeightScene : public OffscreenScene {
protected:
    FixedHeightScene() : OffscreenScene(frameOf(100, 160, 200, 320)) {}
};

TEST_F(FixedHeightScene, DesignHeightFillsTheFrame) {
    // The scale is 160 / 320 = 0.5, so the sprite is 20 pixels wide and high, centred at column 50
    // and row 160 - 120 = 40. It ends at row 50, which leaves row 62 blue. Pixels are read
    // directly here, without the conversion in at.
    sprite(sdltest::solid(40, 40, kRed), Vec2(100, 240));
    Image image = frame();
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 160);
    EXPECT_TRUE(near(pixel(image, 50, 40), kRed));
    EXPECT_TRUE(near(pixel(image, 50, 120), kBlue));
    EXPECT_TRUE(near(pixel(image, 50, 62), kBlue));
}

TEST_F(FixedHeightScene, AWiderFrameShowsMoreDesignWidth) {
    // The height still sets the scale at 0.5, so 200 pixels now show 400 points of design width.
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(200, 160);
    offscreen->detach();
    // The old picture keeps the old frame's size, so a new renderer is made after the frame has
    // changed.
    offscreen = std::make_unique<OffscreenRenderer>();
    offscreen->attach();
    // The background was made for the narrower view and has to be widened, or the blue probe, at
    // design x 300, would miss it.
    layer->changeWidthAndHeight(400, 320);
    // The centre falls at column 350 * 0.5 = 175 and row 160 - 50 = 110; the sprite starts at
    // column 165, so 150 is background.
    sprite(sdltest::solid(40, 40, kRed), Vec2(350, 100));
    Image image = frame();
    ASSERT_EQ(image.width, 200);
    EXPECT_TRUE(near(pixel(image, 175, 110), kRed));
    EXPECT_TRUE(near(pixel(image, 150, 110), kBlue));
}

}  // namespace
