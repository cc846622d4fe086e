// One copy of each picture: a window's renderer keeps the pictures it uploaded and the
// engine lets their pixels go; the offscreen renderer draws from the pixels and keeps
// them. And 16-bit pictures drawn by both, within the 5-6-5 format's error.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "SdlTestSupport.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/sdl/DesktopApp.h"
#include "engine/sdl/Offscreen.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/testing/Harness.h"

using engine::Color4B;
using engine::Director;
using engine::Image;
using engine::Texture2D;
using engine::sdl::SdlRenderer;
using PixelFormat = engine::Texture2D::PixelFormat;

namespace {

// A sky-like picture: every channel runs its own gradient, so no level of 5-6-5 is skipped.
Image gradient(int w, int h) {
    Image image = sdltest::picture(w, h, Color4B(0, 0, 0, 255));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<uint8_t>(255 - (x + y) * 255 / (w + h - 2));
        }
    }
    return image;
}

// A window's renderer as the desktop opens it (one that presents), drawing into a surface
// so that the test can read what it shows.
std::shared_ptr<SdlRenderer> windowLikeRenderer(int w, int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return nullptr;
    return std::make_shared<SdlRenderer>(renderer, true, surface);
}

struct PictureCopies : ::testing::Test {
    engine::testkit::Harness harness{[] {
        engine::testkit::HarnessOptions o;
        o.frameSize = engine::Size(64, 64);
        o.designSize = engine::Size(64, 64);
        return o;
    }()};
    std::string dir = harness.writablePath() + "pictures/";
    Image original = gradient(64, 64);  // drawn, within a few levels of the software renderer's sampling
    engine::TextureCache* cache = Director::getInstance()->getTextureCache();

    void SetUp() override {
        engine::FileUtils::getInstance()->createDirectory(dir);
        std::string error;
        ASSERT_TRUE(engine::sdl::writePng(dir + "sky.png", original, &error)) << error;
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(dir);
    }
    void TearDown() override {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
        Director::getInstance()->setRenderer(nullptr);
    }
    // The picture as a full-frame sprite of the running scene.
    engine::Sprite* show(const char* file) {
        engine::Scene* scene = engine::Scene::create();
        engine::Sprite* sprite = engine::Sprite::create(file);
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return nullptr;
        sprite->setAnchorPoint(engine::Vec2::ZERO);
        scene->addChild(sprite);
        Director::getInstance()->runWithScene(scene);
        return sprite;
    }
    static Image shown(const SdlRenderer& renderer) {
        Image image;
        EXPECT_TRUE(renderer.readPixels(image));
        return image;
    }
    // Every pixel of `a` within (r, g, b) of `b`.
    static ::testing::AssertionResult within(const Image& a, const Image& b, int r, int g, int bl) {
        if (a.width != b.width || a.height != b.height) return ::testing::AssertionFailure() << "sizes differ";
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                Color4B p = sdltest::pixel(a, x, y), q = sdltest::pixel(b, x, y);
                if (std::abs(p.r - q.r) > r || std::abs(p.g - q.g) > g || std::abs(p.b - q.b) > bl) {
                    return ::testing::AssertionFailure() << "at (" << x << ", " << y << "): " << sdltest::describe(p)
                                                         << " against " << sdltest::describe(q);
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(PictureCopies, AWindowKeepsTheOnlyCopyAndThePixelsComeBackWhenNeeded) {
    auto renderer = windowLikeRenderer(64, 64);
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->dropsUploadedPixels());
    Director::getInstance()->setRenderer(renderer);
    engine::Sprite* sprite = show("sky.png");
    ASSERT_NE(sprite, nullptr);
    Texture2D* texture = sprite->getTexture();
    EXPECT_TRUE(texture->hasPixels()) << "decoded as it loads, for the upload";

    harness.step();
    EXPECT_EQ(renderer->getUploadCount(), 1u);
    EXPECT_FALSE(texture->hasPixels()) << "uploaded: the window's copy is the one kept";
    EXPECT_EQ(cache->getHeldPixelBytes(), 0u);
    // sizes stay without the pixels
    EXPECT_EQ(texture->getPixelsWide(), 64);
    EXPECT_EQ(texture->getPixelsHigh(), 64);
    EXPECT_EQ(texture->getContentSize(), engine::Size(64, 64));
    EXPECT_EQ(sprite->getContentSize(), engine::Size(64, 64));
    EXPECT_TRUE(within(shown(*renderer), original, 6, 6, 6));

    harness.step(3);
    EXPECT_EQ(renderer->getUploadCount(), 1u) << "later frames draw the kept copy";
    EXPECT_FALSE(texture->hasPixels());

    // a read of the pixels decodes the picture again
    const Texture2D& read = *texture;
    EXPECT_EQ(read.getPixels(), original.rgba);
    EXPECT_TRUE(texture->hasPixels());

    // a lost device: uploaded again from the pictures on the next draw, and dropped again
    texture->dropPixels();
    renderer->texturesLost(true);
    harness.step();
    EXPECT_EQ(renderer->getUploadCount(), 2u);
    EXPECT_FALSE(texture->hasPixels());
    EXPECT_TRUE(within(shown(*renderer), original, 6, 6, 6));
}

// The window hears of a lost device from SDL: its pictures are uploaded again, decoded
// from their files for it, and dropped again.
TEST_F(PictureCopies, AWindowUploadsItsPicturesAgainAfterSdlResetsItsDevice) {
    sdltest::useDummyDrivers();
    engine::sdl::SdlWindowBackend window;
    ASSERT_TRUE(window.open());
    std::shared_ptr<SdlRenderer> renderer = window.getRenderer();
    engine::Sprite* sprite = show("sky.png");
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(window.step(1.0f / 60));
    unsigned long uploads = renderer->getUploadCount();
    EXPECT_GE(uploads, 1u);
    EXPECT_FALSE(sprite->getTexture()->hasPixels());
    for (Uint32 type : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
        SDL_Event event{};
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(renderer->getUploadCount(), uploads + 1);
    EXPECT_FALSE(sprite->getTexture()->hasPixels());
    EXPECT_EQ(cache->getHeldPixelBytes(), 0u);
    window.close();
}

TEST_F(PictureCopies, PicturesThatNoFileGivesAgainKeepTheirPixelsInAWindow) {
    auto renderer = windowLikeRenderer(64, 64);
    ASSERT_NE(renderer, nullptr);
    Director::getInstance()->setRenderer(renderer);
    engine::Scene* scene = engine::Scene::create();
    Texture2D* made = Texture2D::create(gradient(64, 64));  // e.g. a downloaded promotion
    scene->addChild(engine::Sprite::createWithTexture(made));
    engine::Sprite* fromFile = engine::Sprite::create("sky.png");
    scene->addChild(fromFile);
    fromFile->getTexture()->getPixels()[0] = 7;  // written to: now the texture's own
    Director::getInstance()->runWithScene(scene);
    harness.step();
    EXPECT_EQ(renderer->getUploadCount(), 2u);
    EXPECT_TRUE(made->hasPixels());
    EXPECT_TRUE(fromFile->getTexture()->hasPixels());
    EXPECT_EQ(static_cast<const Texture2D*>(fromFile->getTexture())->getPixels()[0], 7);
}

TEST_F(PictureCopies, TheOffscreenRendererDrawsFromThePixelsAndKeepsThem) {
    engine::sdl::OffscreenRenderer offscreen(64, 64);
    ASSERT_TRUE(offscreen.isValid());
    EXPECT_FALSE(offscreen.getRenderer()->dropsUploadedPixels());
    offscreen.attach();
    engine::Sprite* sprite = show("sky.png");
    ASSERT_NE(sprite, nullptr);
    harness.step(2);
    EXPECT_TRUE(sprite->getTexture()->hasPixels());
    EXPECT_EQ(cache->getHeldPixelBytes(), 64u * 64 * 4);
    Image image;
    ASSERT_TRUE(offscreen.capture(image));
    EXPECT_TRUE(within(image, original, 6, 6, 6));
    offscreen.detach();
}

// The same sky as RGBA and as 16 bits, drawn by a window's renderer and offscreen: within
// what five, six and five bits can tell apart (8, 4 and 8 levels of 255, filtering aside).
TEST_F(PictureCopies, SixteenBitPicturesDrawWithinTheirFormatsError) {
    std::string error;
    ASSERT_TRUE(engine::sdl::writePng(dir + "sky16.png", original, &error)) << error;
    struct Case {
        const char* what;
        bool window;
    };
    for (const Case& c : {Case{"window", true}, Case{"offscreen", false}}) {
        cache->removeAll();
        std::unique_ptr<engine::sdl::OffscreenRenderer> offscreen;
        std::shared_ptr<SdlRenderer> renderer;
        if (c.window) {
            renderer = windowLikeRenderer(64, 64);
            ASSERT_NE(renderer, nullptr);
            Director::getInstance()->setRenderer(renderer);
        } else {
            offscreen = std::make_unique<engine::sdl::OffscreenRenderer>(64, 64);
            offscreen->attach();
            renderer = offscreen->getRenderer();
        }
        show("sky.png");
        harness.step();
        Image full = shown(*renderer);

        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGB565);
        engine::Sprite* sky = show("sky16.png");
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->getTexture()->getPixelFormat(), PixelFormat::RGB565) << c.what;
        if (!c.window) {
            EXPECT_EQ(sky->getTexture()->getPixels().size(), 64u * 64 * 2) << c.what;
        }
        harness.step();
        Image half = shown(*renderer);
        EXPECT_TRUE(within(half, full, 8, 4, 8)) << c.what;
        EXPECT_FALSE(within(half, full, 0, 0, 0)) << c.what << ": the 16-bit sky must really be 16 bits";
        if (offscreen) offscreen->detach();
        Director::getInstance()->setRenderer(nullptr);
    }
}

}  // namespace
