// The loading screen, the home screen and each island of the map drawn offscreen into
// pictures under <build>/renders/, for looking at; each must show a full picture.
#include <sys/stat.h>

#include <set>
#include <string>

#include "LevelsScene.h"
#include "LoadingScene.h"
#include "MainScene.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/sdl/Offscreen.h"
#include "front_fixture.h"
#include "screens/render_support.h"

using namespace engine;
using front_test::FrontTest;

namespace {

struct FrontRenderTest : FrontTest {
    std::unique_ptr<sdl::OffscreenRenderer> offscreen;
    void SetUp() override {
        FrontTest::SetUp();
        // one design point a pixel, as on a phone of 800 x 1280
        Director::getInstance()->getOpenGLView()->setFrameSize(800, 1280);
        offscreen = std::make_unique<sdl::OffscreenRenderer>(800, 1280);
        ASSERT_TRUE(offscreen->isValid());
        // attached before any picture loads, so every texture keeps its pixels
        offscreen->attach();
    }
    void TearDown() override {
        offscreen.reset();
        FrontTest::TearDown();
    }
    // Saves what the screen shows and checks it is a whole picture, not a blank one.
    void shoot(const std::string& name) {
        std::string dir = engine::testkit::Harness::resourcesDir() + "../renders/";
        mkdir(dir.c_str(), 0755);
        Image image;
        ASSERT_NO_FATAL_FAILURE(screens_render::drawAndSave(*offscreen, dir + name, image));
        std::set<uint32_t> colours;
        int black = 0;
        const unsigned char* px = image.rgba.data();
        int n = image.width * image.height;
        for (int i = 0; i < n; i += 7) {
            const unsigned char* p = px + i * 4;
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
            black += p[0] < 8 && p[1] < 8 && p[2] < 8;
        }
        EXPECT_GT(colours.size(), 200u) << name << " looks flat";
        EXPECT_LT(black, n / 7 / 20) << name << " has black holes";
    }
};

TEST_F(FrontRenderTest, TheLoadingScreenHalfWay) {
    Director::getInstance()->runWithScene(LoadingScene::createScene());
    step();
    LoadingScene* loading = runningLayer<LoadingScene>();
    ASSERT_NE(loading, nullptr);
    loading->unschedule("loadCache");  // held half way
    for (int i = 0; i < 110; ++i) loading->loadingCallBack(nullptr);
    advance(0.2f);
    shoot("front_loading.png");
}

TEST_F(FrontRenderTest, TheHomeScreen) {
    loadSheets();
    Director::getInstance()->runWithScene(MainScene::createScene());
    advance(0.5f);
    shoot("front_home.png");
}

TEST_F(FrontRenderTest, EachIslandOfTheMap) {
    storeProgress(45, 45);
    for (int level = 1; level < 45; ++level) storeStars(level, level % 3 + 1);
    LevelsScene* map = openMap();
    ASSERT_NE(map, nullptr);
    advance(0.5f);  // the buttons' pop
    for (int island = 0; island < 5; ++island) {
        map->locateAtLevel(island * 20 + 1);
        advance(0.35f);  // the pop of the island put in front
        shoot("front_island_" + std::to_string(island + 1) + ".png");
    }
}

}  // namespace
