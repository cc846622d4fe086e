// The promotions drawn offscreen with the desktop renderer: each shows its own
// picture where it belongs. The pictures land in <build>/ads/ for looking at.
#include <filesystem>

#include "ads/AdFixture.h"
#include "engine/Image.h"
#include "engine/Layer.h"
#include "engine/sdl/Offscreen.h"

namespace adtest {
namespace {

using norrim::SDK;

struct RenderTest : AdTest {
    std::string outDir;

    void SetUp() override {
        AdTest::SetUp();
        const char* build = std::getenv("QUILL_BINARY_DIR");
        outDir = std::string(build && *build ? build : ".") + "/ads/";
        std::filesystem::create_directories(outDir);
    }

    // One app whose pictures have the sizes the views are made for, each in its own colour.
    void serveShapedPictures() {
        struct Shape {
            int kind, w, h;
            uint32_t colour;
        };
        const Shape shapes[] = {{0, 600, 700, 0x3a7bd5ff}, {1, 400, 640, 0x8e44adff}, {2, 640, 100, 0xe67e22ff},
                                {3, 500, 120, 0x16a085ff}, {4, 110, 110, 0xc0392bff}, {5, 240, 120, 0xf1c40fff},
                                {6, 300, 150, 0x2c3e50ff}};
        Entry e{"farm", "com.example.farm", {}, {}};
        for (const Shape& s : shapes) e.pictures[s.kind] = 1;
        server.setAnswer(configPath(), HttpAnswer::text(200, config(1, {e})));
        for (const Shape& s : shapes)
            server.setAnswer(picturePath("farm", s.kind), HttpAnswer::text(200, pngBytes(s.w, s.h, s.colour)));
    }

    static uint32_t pixel(const engine::Image& image, float designX, float designY) {
        // 800 x 1280 design points on a 400 x 640 frame, y down.
        int x = static_cast<int>(designX / 2), y = static_cast<int>(640 - designY / 2);
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | 0xff;
    }
};

TEST_F(RenderTest, ThePlacedPromotionsShowTheirPictures) {
    serveShapedPictures();
    run();
    ASSERT_TRUE(sdk()->isLoaded());
    run();  // a second run, so that the loading view has a cached table
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    scene->addChild(engine::LayerColor::create(engine::Color4B(96, 160, 72, 255)), -1);
    sdk()->showBanner(scene);
    sdk()->showIconAd(scene, engine::Vec2(120, 1150));
    sdk()->showPauseAd(scene, engine::Vec2(400, 800));
    sdk()->showFailAd(scene, engine::Vec2(400, 560));
    sdk()->showLoadingAd(scene, engine::Vec2(400, 320));
    stepSeconds(4.1f);

    engine::sdl::OffscreenRenderer offscreen;
    ASSERT_TRUE(offscreen.isValid());
    ASSERT_TRUE(offscreen.drawRunningScene());
    ASSERT_TRUE(offscreen.savePng(outDir + "views.png"));
    engine::Image image;
    ASSERT_TRUE(offscreen.capture(image));
    EXPECT_EQ(pixel(image, 400, 40), 0xe67e22ffu);  // banner along the bottom, full width
    EXPECT_EQ(pixel(image, 10, 40), 0xe67e22ffu);
    EXPECT_EQ(pixel(image, 120, 1150), 0xc0392bffu);  // icon on its shadow
    EXPECT_EQ(pixel(image, 400, 800), 0xf1c40fffu);   // pause
    EXPECT_EQ(pixel(image, 400, 560), 0x2c3e50ffu);   // fail
    EXPECT_EQ(pixel(image, 400, 320), 0x16a085ffu);   // loading
    EXPECT_EQ(pixel(image, 700, 1000), 0x60a048ffu);  // the screen under them
}

TEST_F(RenderTest, ExitDialogAndFullScreenPromotion) {
    serveShapedPictures();
    run();
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    scene->addChild(engine::LayerColor::create(engine::Color4B(96, 160, 72, 255)), -1);
    sdk()->showExit(scene);
    h->step(1);
    engine::sdl::OffscreenRenderer offscreen;
    ASSERT_TRUE(offscreen.drawRunningScene());
    ASSERT_TRUE(offscreen.savePng(outDir + "exit.png"));
    engine::Image image;
    ASSERT_TRUE(offscreen.capture(image));
    // The picture spans the width at the centre; the buttons sit on its lower part.
    EXPECT_EQ(pixel(image, 20, 900), 0x3a7bd5ffu);
    EXPECT_NE(pixel(image, 300, 640 - 700 * 800 / 600 / 2 + 30), 0x3a7bd5ffu);

    scene->removeChildByTag(1000001);
    sdk()->showAd();
    h->advance(1);
    ASSERT_TRUE(offscreen.drawRunningScene());
    ASSERT_TRUE(offscreen.savePng(outDir + "full.png"));
    ASSERT_TRUE(offscreen.capture(image));
    EXPECT_EQ(pixel(image, 20, 20), 0x8e44adffu);     // the whole screen
    EXPECT_NE(pixel(image, 750, 1230), 0x8e44adffu);  // under the close button
}

}  // namespace
}  // namespace adtest
