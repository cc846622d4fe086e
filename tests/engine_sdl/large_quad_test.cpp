// A picture as large as the screen, drawn one texel a pixel by the software renderer,
// shows every part where it belongs (SDL 2.26 skewed the upper half of such quads).
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/sdl/Offscreen.h"
#include "engine/testing/Harness.h"
#include "SdlTestSupport.h"

namespace {

TEST(LargeQuad, AFullScreenPictureShowsEachQuarterInItsPlace) {
    engine::testkit::HarnessOptions options;
    options.frameSize = engine::Size(800, 1280);
    engine::testkit::Harness harness(options);
    engine::sdl::OffscreenRenderer offscreen(800, 1280);
    ASSERT_TRUE(offscreen.isValid());
    offscreen.attach();

    const engine::Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), yellow(255, 255, 0, 255);
    engine::Image image = sdltest::picture(800, 1280, yellow);
    sdltest::paint(image, 0, 0, 400, 640, red);
    sdltest::paint(image, 400, 0, 400, 640, green);
    sdltest::paint(image, 0, 640, 400, 640, blue);
    engine::RefPtr<engine::Texture2D> texture(sdltest::texture(std::move(image)));
    engine::Scene* scene = engine::Scene::create();
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
    sprite->setPosition(400, 640);
    scene->addChild(sprite);
    engine::Director::getInstance()->runWithScene(scene);
    harness.step();
    ASSERT_TRUE(offscreen.drawRunningScene());
    engine::Image shot;
    ASSERT_TRUE(offscreen.capture(shot));

    struct Probe {
        int x, y;
        engine::Color4B expect;
    };
    // the corners of each quarter, the diagonal of the quad running through two of them
    for (Probe p : {Probe{10, 10, red}, Probe{390, 630, red}, Probe{410, 10, green}, Probe{790, 630, green},
                    Probe{700, 100, green}, Probe{500, 300, green}, Probe{10, 650, blue}, Probe{390, 1270, blue},
                    Probe{100, 1200, blue}, Probe{410, 650, yellow}, Probe{790, 1270, yellow}}) {
        EXPECT_TRUE(sdltest::near(sdltest::pixel(shot, p.x, p.y), p.expect)) << p.x << "," << p.y;
    }
    offscreen.detach();
}

}  // namespace
