/*
 * Loads pictures, sprite sheets and render textures through the engine's singletons and checks
 * pixels, formats, log lines and recorded draw calls. The fixture points the file lookup at a
 * folder of the harness, so a test writes its files first and then asks the texture cache for them
 * by short name. What a load does depends on state shared through the singletons: the Director's
 * renderer decides whether pixels are decoded at once, and the default pixel format decides how
 * they are held. Tests that switch that format put it back at once. Asynchronous results arrive
 * only when a frame runs, which is what stepping the harness does.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;
using enginetest::writeJpeg;
using enginetest::writePng;
using enginetest::writeText;

namespace {

// Members are built in the order declared, so the harness is up before the texture cache is
// fetched from the Director, and it is torn down after the other members. Keep h first.
struct TexturesTest : ::testing::Test {
    testkit::Harness h;
    std::string root;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    void SetUp() override {
        root = h.writablePath() + "res/";
        FileUtils::getInstance()->setDefaultResourceRootPath(root);
        // The tests write below res/altas and res/bg but load by bare name: "p.png" is found as
        // res/altas/p.png. The folder names here must match those paths letter for letter.
        FileUtils::getInstance()->setSearchResolutionsOrder({"altas", "bg"});
    }
};

TEST_F(TexturesTest, DecodesPngAndJpeg) {
    writePng(root + "altas/p.png", 5, 3);
    writeJpeg(root + "bg/b.jpg", 16, 8);
    Texture2D* png = cache->addImage("p.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->getPixelsWide(), 5);
    EXPECT_EQ(png->getPixelsHigh(), 3);
    const auto& px = png->getPixels();
    // Rows follow each other without padding, four bytes a pixel: two rows of 5 plus 4 is pixel
    // 14, so its red is byte 56. The test picture carries the column in red and the row in green,
    // which is why 4 and 2 are expected.
    size_t at = (2 * 5 + 4) * 4;  // pixel (4, 2), top row first
    EXPECT_EQ(px[at], 4);
    EXPECT_EQ(px[at + 1], 2);
    EXPECT_EQ(px[at + 3], 255);
    Texture2D* jpg = cache->addImage("b.jpg");
    ASSERT_NE(jpg, nullptr);
    // JPEG is lossy, so exact channel values like those of the PNG could not be expected here; the
    // size is exact.
    EXPECT_EQ(jpg->getContentSize(), Size(16, 8));
    EXPECT_EQ(cache->addImage("p.png"), png);  // cached
    EXPECT_EQ(cache->getTextureForKey("p.png"), png);
}

TEST_F(TexturesTest, UnreadablePicturesGiveNullAndALogLine) {
    writeText(root + "altas/fake.png", "not a picture");
    // Half of a real PNG still begins with a valid signature, so this case gets further than
    // fake.png and fails only because the data ends early.
    std::string trunc = writePng(root + "altas/cut.png", 64, 64);
    std::string data = FileUtils::getInstance()->getStringFromFile(trunc);
    writeText(trunc, data.substr(0, data.size() / 2));
    EXPECT_EQ(cache->addImage("fake.png"), nullptr);
    EXPECT_EQ(cache->addImage("cut.png"), nullptr);
    EXPECT_EQ(cache->addImage("absent.png"), nullptr);
    EXPECT_EQ(Sprite::create("absent.png"), nullptr);
    EXPECT_TRUE(h.logged("'fake.png'"));
    EXPECT_TRUE(h.logged("'cut.png'"));
    EXPECT_TRUE(h.logged("'absent.png': file not found"));
}

// A renderer that draws: pictures must be decoded for it.
struct DrawingRenderer : Renderer {
    // Empty bodies are enough: nothing here looks at what is drawn, only at how the textures
    // behave when the renderer is not a NullRenderer.
    void drawQuad(const QuadCommand&) override {}
    void drawSolidRect(const Rect&, const AffineTransform&, const Color4B&) override {}
};

// Under the null renderer a picture's header gives its size and its pixels are decoded
// only when someone asks; a renderer that draws, or none yet, gets them at once.
TEST_F(TexturesTest, HeadlessPicturesAreDecodedOnlyWhenTheirPixelsAreAskedFor) {
    writePng(root + "altas/p.png", 5, 3);
    writeJpeg(root + "bg/b.jpg", 16, 8);
    struct Case {
        const char* what;
        std::shared_ptr<Renderer> renderer;
        bool decodedAtOnce;
    };
    const Case cases[] = {{"no renderer", nullptr, true},
                          {"null renderer", std::make_shared<NullRenderer>(), false},
                          {"drawing renderer", std::make_shared<DrawingRenderer>(), true}};
    for (const Case& c : cases) {
        // Each round needs a fresh load. A texture left in the cache would come back as the round
        // before left it, with its pixels already decoded by the request at the end.
        cache->removeAll();
        Director::getInstance()->setRenderer(c.renderer);
        for (const char* name : {"p.png", "b.jpg"}) {
            Texture2D* t = cache->addImage(name);
            ASSERT_NE(t, nullptr) << c.what << " " << name;
            EXPECT_EQ(t->hasPixels(), c.decodedAtOnce) << c.what << " " << name;
        }
        // Already cached by the loop above, so this gives the same texture again. The size is
        // checked before the pixels are touched, which in the headless round means it came without
        // a decode.
        Texture2D* png = cache->addImage("p.png");
        EXPECT_EQ(png->getContentSize(), Size(5, 3)) << c.what;
        EXPECT_EQ(cache->addImage("b.jpg")->getContentSize(), Size(16, 8)) << c.what;
        const auto& px = png->getPixels();
        // 60 bytes. This is an ASSERT because the lines below index up to byte 57, which a short
        // buffer would not have.
        ASSERT_EQ(px.size(), 5u * 3 * 4) << c.what;
        size_t at = (2 * 5 + 4) * 4;  // pixel (4, 2)
        EXPECT_EQ(px[at], 4) << c.what;
        EXPECT_EQ(px[at + 1], 2) << c.what;
        // In the headless round this is the change that matters: hasPixels() was false after the
        // load, and asking for the pixels made it true.
        EXPECT_TRUE(png->hasPixels()) << c.what;
    }
    Director::getInstance()->setRenderer(nullptr);
}

// A picture asked for by its size alone, for a screen that comes later, is not decoded
// even for a renderer that draws, until its pixels are asked for; one cached already
// stays as it is.
TEST_F(TexturesTest, PicturesReadBySizeDecodeWhenFirstAskedFor) {
    writePng(root + "altas/p.png", 5, 3);
    writeJpeg(root + "bg/b.jpg", 16, 8);
    writePng(root + "altas/held.png", 2, 2);
    Director::getInstance()->setRenderer(std::make_shared<DrawingRenderer>());
    // Loaded the ordinary way under a drawing renderer, so its pixels are held before anyone asks
    // for it by size.
    Texture2D* held = cache->addImage("held.png");
    ASSERT_TRUE(held->hasPixels());
    Texture2D* png = cache->addImage("p.png", TextureCache::Read::SIZE);
    Texture2D* jpg = nullptr;
    Texture2D* heldAgain = nullptr;
    // The callbacks write to locals by reference, so the frame that delivers them has to run while
    // this test body is still active; the step below does that.
    cache->addImageAsync(
        "b.jpg", [&](Texture2D* t) { jpg = t; }, TextureCache::Read::SIZE);
    cache->addImageAsync(
        "held.png", [&](Texture2D* t) { heldAgain = t; }, TextureCache::Read::SIZE);
    h.step(1);
    ASSERT_NE(png, nullptr);
    ASSERT_NE(jpg, nullptr);
    // A request by size for a cached picture hands back the same texture and does not take its
    // decoded pixels away.
    EXPECT_EQ(heldAgain, held);
    EXPECT_TRUE(held->hasPixels());
    for (Texture2D* t : {png, jpg}) {
        EXPECT_FALSE(t->hasPixels()) << t->getPath();
        EXPECT_EQ(t->getPath(), FileUtils::getInstance()->fullPathForFilename(t == png ? "p.png" : "b.jpg"));
    }
    EXPECT_EQ(png->getContentSize(), Size(5, 3));
    EXPECT_EQ(jpg->getContentSize(), Size(16, 8));
    // Only held.png counts: 2 x 2 pixels of 4 bytes make 16. The other two know their sizes but
    // hold no pixels yet, so they add nothing.
    EXPECT_EQ(cache->getHeldPixelBytes(), 2u * 2 * 4);
    // The cast picks the const overload of getPixels(). Reading that way leaves a texture able to
    // drop its pixels and decode them again, whereas writing through the non-const one makes the
    // pixels its own.
    const auto& px = static_cast<const Texture2D*>(png)->getPixels();
    ASSERT_EQ(px.size(), 5u * 3 * 4);
    EXPECT_EQ(px[(2 * 5 + 4) * 4], 4);  // pixel (4, 2)
    EXPECT_EQ(static_cast<const Texture2D*>(jpg)->getPixels().size(), 16u * 8 * 4);
    Director::getInstance()->setRenderer(nullptr);
}

// A sprite made with a picture not decoded yet starts its decode on a thread of its own when
// the renderer will want the pixels; whoever asks then gets the same pixels the file gives,
// in the format held at that moment. Under the null renderer, or with the pixels held,
// nothing starts.
TEST_F(TexturesTest, SpritesStartDecodingTheirPictureAheadOfTheDraw) {
    writePng(root + "altas/p.png", 5, 3);
    writePng(root + "altas/q.png", 4, 2);
    Director::getInstance()->setRenderer(std::make_shared<NullRenderer>());
    Texture2D* headless = cache->addImage("p.png");
    ASSERT_NE(Sprite::createWithTexture(headless), nullptr);
    // The texture has no pixels here, so it is the null renderer alone that keeps the sprite from
    // starting a decode.
    EXPECT_FALSE(headless->isDecodingAhead());

    // Empties the cache so that p.png is loaded anew under the other renderer. The raw pointer
    // headless is not used past this point, since the cache may have held the last reference.
    cache->removeAll();
    Director::getInstance()->setRenderer(std::make_shared<DrawingRenderer>());
    Texture2D* p = cache->addImage("p.png", TextureCache::Read::SIZE);
    Texture2D* q = cache->addImage("q.png", TextureCache::Read::SIZE);
    // An ordinary request for a picture cached by size does not force a decode either: it returns
    // p, which is still without pixels further down.
    Texture2D* held = cache->addImage("p.png");
    EXPECT_EQ(held, p) << "cached: stays as it is";
    RefPtr<Sprite> a(Sprite::createWithTexture(p));
    RefPtr<Sprite> b(Sprite::create());
    // The second way a sprite gets a texture. Both creating it with one and setting one later must
    // start the decode.
    b->setTexture(q);
    EXPECT_TRUE(p->isDecodingAhead());
    EXPECT_TRUE(q->isDecodingAhead());
    EXPECT_FALSE(p->hasPixels()) << "not taken until asked for";
    // Changes the format while the decode may already be running. The pixels handed out later must
    // follow the new format: 4 x 2 pixels at two bytes make 16, not the 32 of RGBA.
    q->setPixelFormat(Texture2D::PixelFormat::RGB565);
    const auto& px = static_cast<const Texture2D*>(p)->getPixels();
    ASSERT_EQ(px.size(), 5u * 3 * 4);
    EXPECT_EQ(px[(2 * 5 + 4) * 4], 4);  // pixel (4, 2)
    EXPECT_EQ(px[(2 * 5 + 4) * 4 + 1], 2);
    // Asking for the pixels takes over the result of the decode, so the texture no longer counts
    // as decoding ahead.
    EXPECT_FALSE(p->isDecodingAhead());
    EXPECT_EQ(static_cast<const Texture2D*>(q)->getPixels().size(), 4u * 2 * 2) << "in the format held now";

    RefPtr<Texture2D> decoded(cache->addImage("q.png"));
    RefPtr<Sprite> c(Sprite::createWithTexture(decoded.get()));
    EXPECT_FALSE(decoded->isDecodingAhead()) << "pixels held";

    // A picture that went bad after its size was read reads as transparent, with a log line.
    writePng(root + "altas/late.png", 3, 3);
    Texture2D* late = cache->addImage("late.png", TextureCache::Read::SIZE);
    // The file has to be spoilt after the size was read but before the sprite exists. Creating the
    // sprite starts the decode, which could otherwise still read the good picture.
    writeText(root + "altas/late.png", "not a picture any more");
    FileUtils::getInstance()->purgeCachedEntries();
    RefPtr<Sprite> d(Sprite::createWithTexture(late));
    EXPECT_TRUE(late->isDecodingAhead());
    // 36 zero bytes, so alpha is 0 too. The size read earlier stays valid for the buffer even
    // though the file can no longer be decoded.
    EXPECT_EQ(static_cast<const Texture2D*>(late)->getPixels(), std::vector<uint8_t>(3 * 3 * 4, 0));
    EXPECT_TRUE(h.logged("cannot decode"));
    Director::getInstance()->setRenderer(nullptr);
}

// A picture whose header and end are whole but whose data is broken: under the null
// renderer it has its size and reads as transparent once asked, with a log line;
// otherwise it fails to load.
TEST_F(TexturesTest, APictureBrokenInsideFailsWhenItsPixelsAreNeeded) {
    std::string path = writePng(root + "altas/inside.png", 64, 64);
    std::string data = FileUtils::getInstance()->getStringFromFile(path);
    // Keeps the loop below meaningful: the size is unsigned, so taking 12 from a smaller one would
    // wrap round. With 81 bytes it would still overwrite 41 to 68.
    ASSERT_GT(data.size(), 80u);
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, and the next chunk opens
    // with 8 bytes of length and type, which makes 41. The last 12 bytes are the closing chunk.
    // Both ends stay readable while the data and its checksum do not.
    for (size_t i = 41; i < data.size() - 12; ++i) data[i] = static_cast<char>(0xA5);
    writeText(path, data);
    Director::getInstance()->setRenderer(std::make_shared<NullRenderer>());
    Texture2D* t = cache->addImage("inside.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), Size(64, 64));
    const auto& px = t->getPixels();
    ASSERT_EQ(px.size(), 64u * 64 * 4);
    EXPECT_EQ(px[3], 0);
    EXPECT_TRUE(h.logged("cannot decode"));
    // Without this the next request would return the cached texture, and the failure under a
    // drawing renderer would not show.
    cache->removeAll();
    Director::getInstance()->setRenderer(std::make_shared<DrawingRenderer>());
    EXPECT_EQ(cache->addImage("inside.png"), nullptr);
    EXPECT_TRUE(h.logged("'inside.png'"));
    Director::getInstance()->setRenderer(nullptr);
}

// 5-6-5 words back to 8-bit channels.
Color4B fromRgb565(const std::vector<uint8_t>& px, size_t index) {
    uint16_t w;
    // Copying the two bytes avoids reading a uint16_t through a pointer of another type, and gives
    // the word in the machine's own byte order.
    std::memcpy(&w, &px[index * 2], 2);  // native words
    return Color4B(static_cast<uint8_t>((w >> 11) * 255 / 31), static_cast<uint8_t>(((w >> 5) & 63) * 255 / 63),
                   static_cast<uint8_t>((w & 31) * 255 / 31), 255);
}

// Pictures asked for while the default format is 16-bit are held in 5-6-5 (two bytes a
// pixel, each channel within its format's step), decoded at once or when first asked;
// back at automatic, new pictures are RGBA again and the 16-bit ones stay as they are.
TEST_F(TexturesTest, TheDefaultPixelFormatHoldsPicturesAskedForMeanwhileIn16Bits) {
    writePng(root + "altas/p.png", 40, 30);
    writePng(root + "altas/q.png", 4, 4);
    for (bool headless : {false, true}) {
        cache->removeAll();
        Director::getInstance()->setRenderer(headless ? std::make_shared<NullRenderer>() : nullptr);
        // The default is global, so it is set just around the one load. In the headless round the
        // pixels are decoded after it is back at automatic, yet still come out as 5-6-5: the
        // texture remembers the format it was asked for in.
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB565);
        Texture2D* p = cache->addImage("p.png");
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->hasPixels(), !headless);
        EXPECT_EQ(p->getPixelFormat(), Texture2D::PixelFormat::RGB565);
        EXPECT_EQ(p->getContentSize(), Size(40, 30));
        const std::vector<uint8_t>& px = static_cast<const Texture2D*>(p)->getPixels();
        ASSERT_EQ(px.size(), 40u * 30 * 2) << headless;
        // Index 1199 is the last of the 1200 pixels, so a wrong row length or a missing tail shows
        // up here.
        Color4B c = fromRgb565(px, 29 * 40 + 39);  // pixel (39, 29) is (39, 29, 7)
        // Five bits step by about 8, so 4 is half a step and demands rounding: 39 rounds to level
        // 5 and reads back as 41, while cutting it down to level 4 would give 32 and fail. Green
        // steps by about 4, hence 2.
        EXPECT_NEAR(c.r, 39, 4) << headless;
        EXPECT_NEAR(c.g, 29, 2) << headless;
        EXPECT_NEAR(c.b, 7, 4) << headless;

        Texture2D* q = cache->addImage("q.png");
        EXPECT_EQ(q->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
        EXPECT_EQ(static_cast<const Texture2D*>(q)->getPixels().size(), 4u * 4 * 4);
        EXPECT_EQ(cache->addImage("p.png")->getPixelFormat(), Texture2D::PixelFormat::RGB565) << "kept as it is";

        // a picture cached as RGBA and asked for in 16 bits is held in 16 bits, for the backends to upload again
        unsigned int version = q->getPixelsVersion();
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB565);
        // Same pointer, new contents: the cached texture is converted in place, so whoever already
        // holds q sees the 16-bit pixels as well. The changed version number is what tells them
        // apart.
        EXPECT_EQ(cache->addImage("q.png"), q);
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
        EXPECT_EQ(q->getPixelFormat(), Texture2D::PixelFormat::RGB565);
        EXPECT_NE(q->getPixelsVersion(), version);
        EXPECT_EQ(static_cast<const Texture2D*>(q)->getPixels().size(), 4u * 4 * 2);
    }
    Director::getInstance()->setRenderer(nullptr);
}

// An asynchronous load takes the format of the moment it was asked for.
TEST_F(TexturesTest, AsyncLoadsTakeTheFormatOfTheirRequest) {
    writePng(root + "altas/a.png", 8, 8);
    Texture2D* got = nullptr;
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB565);
    cache->addImageAsync("a.png", [&](Texture2D* t) { got = t; });
    // Back at automatic before any frame has run. If the format were looked up at completion, the
    // picture would arrive as RGBA with 256 bytes instead of 128.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
    h.step(1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getPixelFormat(), Texture2D::PixelFormat::RGB565);
    EXPECT_EQ(static_cast<const Texture2D*>(got)->getPixels().size(), 8u * 8 * 2);
}

// A picture from a file may let its pixels go and decode them again; one written to, or
// made in memory, keeps them.
TEST_F(TexturesTest, OnlyPicturesThatTheirFileGivesAgainDropTheirPixels) {
    writePng(root + "altas/p.png", 5, 3);
    Texture2D* p = cache->addImage("p.png");
    ASSERT_TRUE(p->hasPixels());
    // A copy, not a reference, because dropping the pixels empties what a reference would point
    // at.
    std::vector<uint8_t> before = static_cast<const Texture2D*>(p)->getPixels();
    EXPECT_TRUE(p->dropPixels());
    EXPECT_FALSE(p->hasPixels());
    EXPECT_EQ(cache->getHeldPixelBytes(), 0u);
    EXPECT_EQ(p->getContentSize(), Size(5, 3));
    // Reading after the drop decodes the file again, and the bytes must be identical to the first
    // decode.
    EXPECT_EQ(static_cast<const Texture2D*>(p)->getPixels(), before);
    p->getPixels()[0] = 99;  // written: the texture's own now
    EXPECT_FALSE(p->dropPixels());
    EXPECT_EQ(static_cast<const Texture2D*>(p)->getPixels()[0], 99);
    // Made in memory, so there is no file to get the pixels back from; dropPixels() must refuse
    // and leave them in place.
    RefPtr<Texture2D> blank(Texture2D::create(4, 4));
    EXPECT_FALSE(blank->dropPixels());
    EXPECT_TRUE(blank->hasPixels());
}

TEST_F(TexturesTest, AsyncLoadsCompleteOnTheMainThreadOncePerRequest) {
    writePng(root + "altas/a.png", 4, 4);
    writePng(root + "altas/b.png", 2, 2);
    writeText(root + "altas/broken.png", "junk");
    std::vector<std::pair<std::string, Texture2D*>> done;
    std::vector<std::thread::id> threads;
    auto request = [&](const std::string& name) {
        // The name is captured by value because the string built for each call is gone when
        // request() returns, long before the completion runs. The two vectors are captured by
        // reference and outlive the frames stepped below.
        cache->addImageAsync(name, [&, name](Texture2D* t) {
            done.emplace_back(name, t);
            threads.push_back(std::this_thread::get_id());
        });
    };
    // a.png appears twice on purpose: two requests for one picture must give two completions, not
    // one shared between them. The two failing names must complete as well, with null.
    for (const char* n : {"a.png", "b.png", "a.png", "broken.png", "nowhere.png"}) request(n);
    EXPECT_TRUE(done.empty());  // never inside the request itself
    h.step(1);
    ASSERT_EQ(done.size(), 5u);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    int nulls = 0;
    for (auto& [name, tex] : done) {
        if (name == "broken.png" || name == "nowhere.png") {
            EXPECT_EQ(tex, nullptr) << name;
            ++nulls;
        } else {
            ASSERT_NE(tex, nullptr) << name;
            // Each completion carries the texture the cache holds under that name, so both
            // requests for a.png end up with the same one.
            EXPECT_EQ(tex, cache->getTextureForKey(name));
        }
    }
    EXPECT_EQ(nulls, 2);
    h.step(5);
    EXPECT_EQ(done.size(), 5u);  // exactly once each

    // Already cached: completes on the next frame, not at once.
    bool again = false;
    cache->addImageAsync("a.png", [&](Texture2D* t) { again = t != nullptr; });
    EXPECT_FALSE(again);
    h.step(1);
    EXPECT_TRUE(again);
}

TEST_F(TexturesTest, ResetDropsPendingCompletions) {
    writePng(root + "altas/a.png", 4, 4);
    int calls = 0;
    cache->addImageAsync("a.png", [&](Texture2D*) { ++calls; });
    Director::getInstance()->reset();
    // Runs a frame on the Director directly. A completion that survived the reset would be
    // delivered here and raise the count.
    Director::getInstance()->mainLoop(1 / 60.f);
    EXPECT_EQ(calls, 0);
}

// Three frames: a trimmed one, a rotated one and one whose rectangle cannot be parsed. blue_0 is
// 10 x 12 pixels cut from a 16 x 14 picture. Its offset is that of the centre with y upwards, so
// the left margin is (16-10)/2 + 1 = 4 and the top margin (14-12)/2 + 1 = 2, as sourceColorRect
// says.
const char* kSheetFormat2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>blue_0.png</key><dict>
    <key>frame</key><string>{{2,4},{10,12}}</string>
    <key>offset</key><string>{1,-1}</string>
    <key>rotated</key><false/>
    <key>sourceColorRect</key><string>{{4,2},{10,12}}</string>
    <key>sourceSize</key><string>{16,14}</string>
  </dict>
  <key>turned.png</key><dict>
    <key>frame</key><string>{{20,0},{8,4}}</string>
    <key>offset</key><string>{0,0}</string>
    <key>rotated</key><true/>
    <key>sourceColorRect</key><string>{{0,0},{8,4}}</string>
    <key>sourceSize</key><string>{8,4}</string>
  </dict>
  <key>broken.png</key><dict>
    <key>frame</key><string>{{1,2},{oops}}</string>
  </dict>
</dict>
<key>metadata</key><dict>
  <key>format</key><integer>2</integer>
  <key>textureFileName</key><string>sheet.png</string>
  <key>size</key><string>{32,32}</string>
</dict>
</dict></plist>)";

TEST_F(TexturesTest, SpriteSheetsGiveNamedFrames) {
    writePng(root + "altas/sheet.png", 32, 32);
    writeText(root + "altas/sheet.plist", kSheetFormat2);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("sheet.plist");  // texture from the metadata, next to the plist
    SpriteFrame* blue = frames->getSpriteFrameByName("blue_0.png");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->getRect(), Rect(2, 4, 10, 12));
    EXPECT_EQ(blue->getOffset(), Vec2(1, -1));
    EXPECT_EQ(blue->getOriginalSize(), Size(16, 14));
    EXPECT_TRUE(frames->getSpriteFrameByName("turned.png")->isRotated());
    // One malformed entry is left out with a log line; the frames before it in the same sheet stay
    // usable.
    EXPECT_EQ(frames->getSpriteFrameByName("broken.png"), nullptr);
    EXPECT_TRUE(h.logged("frame 'broken.png' is malformed"));
    EXPECT_EQ(blue->getTexture(), cache->getTextureForKey("sheet.png"));

    Sprite* s = Sprite::createWithSpriteFrameName("blue_0.png");
    ASSERT_NE(s, nullptr);
    // A sprite takes the untrimmed 16 x 14 as its size, so trimming does not move its anchor,
    // while the texture rectangle stays the 10 x 12 actually stored.
    EXPECT_EQ(s->getContentSize(), Size(16, 14));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getTextureRect(), Rect(2, 4, 10, 12));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_TRUE(h.logged("'nope.png'"));

    frames->removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(frames->getSpriteFrameByName("blue_0.png"), nullptr);
}

TEST_F(TexturesTest, Format3SheetsWithAnExplicitTexture) {
    writePng(root + "altas/other.png", 16, 16);
    // This format spells its keys differently, such as textureRect for frame and spriteSourceSize
    // for sourceSize. The metadata names no picture, so the texture must come from the second
    // argument of the call below.
    writeText(root + "altas/f3.plist", R"(<plist><dict>
<key>frames</key><dict>
  <key>a.png</key><dict>
    <key>textureRect</key><string>{{1,1},{4,5}}</string>
    <key>spriteOffset</key><string>{0,1}</string>
    <key>spriteSize</key><string>{4,5}</string>
    <key>spriteSourceSize</key><string>{6,7}</string>
    <key>textureRotated</key><false/>
  </dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>3</integer></dict>
</dict></plist>)");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("f3.plist", "other.png");
    SpriteFrame* a = SpriteFrameCache::getInstance()->getSpriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getRect(), Rect(1, 1, 4, 5));
    EXPECT_EQ(a->getOriginalSize(), Size(6, 7));
    EXPECT_EQ(a->getTexture(), cache->getTextureForKey("other.png"));
}

TEST_F(TexturesTest, SheetsWithoutTheirPictureAddNothing) {
    writeText(root + "altas/lonely.plist", kSheetFormat2);  // sheet.png does not exist here
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("lonely.plist");
    // Counts the whole cache, so the test relies on the cache being empty at the start. The plist
    // itself can be read; the missing texture alone keeps its frames out.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
    EXPECT_TRUE(h.logged("cannot load its texture"));
}

// Records the quads drawn.
struct QuadRecorder : Renderer {
    std::vector<QuadCommand> quads;
    // Goes up on push and down on pop, so it is 0 whenever each target begun has been ended.
    int targets = 0;
    // Keeps a copy of the command, so tests can look at it after the frame that produced it is
    // over.
    void drawQuad(const QuadCommand& q) override { quads.push_back(q); }
    void drawSolidRect(const Rect&, const AffineTransform&, const Color4B&) override {}
    void pushRenderTarget(Texture2D*, bool, const Color4F&) override { ++targets; }
    void popRenderTarget() override { --targets; }
};

TEST_F(TexturesTest, TrimmedFramesAreDrawnAtTheirOffset) {
    writePng(root + "altas/sheet.png", 32, 32);
    writeText(root + "altas/sheet.plist", kSheetFormat2);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    auto rec = std::make_shared<QuadRecorder>();
    Director::getInstance()->setRenderer(rec);
    Scene* scene = Scene::create();
    Sprite* s = Sprite::createWithSpriteFrameName("blue_0.png");
    s->setPosition(100, 100);
    s->setOpacity(128);
    scene->addChild(s);
    Director::getInstance()->runWithScene(scene);
    h.step(1);
    // One sprite and one frame give exactly one quad; a second step would append another, since
    // the recorder does not clear itself.
    ASSERT_EQ(rec->quads.size(), 1u);
    const QuadCommand& q = rec->quads[0];
    EXPECT_EQ(q.quad, Rect(4, 0, 10, 12));  // (16-10)/2 + 1, (14-12)/2 - 1
    Vec2 corner = q.transform.apply(q.quad.origin);
    // The sprite is anchored at the middle of its untrimmed size, so its lower left corner is at
    // (100 - 8, 100 - 7) = (92, 93). Adding the quad's origin (4, 0) gives (96, 93).
    EXPECT_EQ(corner, Vec2(96, 93));
    EXPECT_EQ(q.color.a, 128);
}

TEST_F(TexturesTest, RenderTexturesDrawThroughTheRenderer) {
    auto rec = std::make_shared<QuadRecorder>();
    Director::getInstance()->setRenderer(rec);
    RenderTexture* rt = RenderTexture::create(400, 640);
    ASSERT_NE(rt, nullptr);
    RefPtr<Sprite> content(Sprite::createWithTexture(Texture2D::create(4, 4)));
    // The target is pushed by begin() and popped by end() directly, without a frame in between, so
    // whatever is visited between the two is drawn into the texture.
    rt->begin();
    EXPECT_EQ(rec->targets, 1);
    content->visit();
    rt->end();
    EXPECT_EQ(rec->targets, 0);
    EXPECT_EQ(rec->quads.size(), 1u);
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(400, 640));
    EXPECT_TRUE(rt->getSprite()->isFlippedY());
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

}  // namespace

// A null renderer that does not walk the frames leaves the scene undrawn, and still decodes
// nothing; the ordinary one visits every frame.
TEST_F(TexturesTest, ANullRendererThatWantsNoFramesIsNeverDrawnInto) {
    // Lies outside the resource folders and is therefore loaded by its full path.
    writePng(h.writablePath() + "w.png", 4, 4);
    for (bool walk : {true, false}) {
        auto renderer = std::make_shared<NullRenderer>(walk);
        Director::getInstance()->setRenderer(renderer);
        Scene* scene = Scene::create();
        // The layer is there for the rectangle counter and the sprite for the quad counter, so
        // both have something to count when the scene is walked.
        scene->addChild(LayerColor::create(Color4B(10, 20, 30, 255)));
        Sprite* sprite = Sprite::create(h.writablePath() + "w.png");
        ASSERT_NE(sprite, nullptr);
        // The cache is not emptied between the rounds, so in the second one this would also notice
        // pixels decoded by the frames of the first.
        EXPECT_FALSE(sprite->getTexture()->hasPixels()) << walk;
        scene->addChild(sprite);
        Director::getInstance()->replaceScene(scene);
        h.step(3);
        EXPECT_EQ(renderer->frames > 0, walk) << walk;
        EXPECT_EQ(renderer->quads > 0, walk) << walk;
        EXPECT_EQ(renderer->rects > 0, walk) << walk;
    }
    Director::getInstance()->setRenderer(nullptr);
}
