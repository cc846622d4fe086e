// The loading screen with the real texture cache and the stepped clock, and the home
// screen's way on to the map or out of the game.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "KernelGame.h"
#include "LevelsScene.h"
#include "LoadingScene.h"
#include "MainScene.h"
#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "engine/ui/LoadingBar.h"
#include "front_fixture.h"

using namespace engine;
using front_test::FrontTest;

namespace {

// Runs the loading screen on the stepped clock, from its first picture request to the switch to
// the home screen, and then the home screen on its way to the map or out of the game. The loading
// tests either deliver the completions by hand or let the real texture cache do it, with complete,
// incomplete or absent resources. open starts the screen and runs one frame, which is before the
// requests go out at 0.1 s, so a test can still step in. Screens that may be replaced during a
// test are usually held by a RefPtr, since they would otherwise go away with their scene.
struct FrontLoadingTest : FrontTest {
    LoadingScene* open() {
        Director::getInstance()->runWithScene(LoadingScene::createScene());
        step();
        return runningLayer<LoadingScene>();
    }
};

TEST_F(FrontLoadingTest, EveryPictureIsRequestedOnceAndInOrder) {
    // The list is two longer than the 200 completions that trigger the switch, so the last two
    // arrive when the screen is already leaving.
    EXPECT_EQ(LoadingScene::kPreloadCount, 202);
    EXPECT_STREQ(LoadingScene::kPreloads[0], "animation_1.png");
    EXPECT_STREQ(LoadingScene::kPreloads[13], "home_page.jpg");
    EXPECT_STREQ(LoadingScene::kPreloads[201], "water.png");
}

// Each completion counts, whatever it brought; the bar moves in whole percent; the
// sheets come at the fifth; the home screen at the 200th and not before, once.
TEST_F(FrontLoadingTest, CompletionsFillTheBarRegisterTheSheetsAndSwitchOnce) {
    LoadingScene* loading = open();
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->m_loading_bar, nullptr);
    EXPECT_FLOAT_EQ(loading->m_loading_bar->getPercent(), 0) << "the scene file's value until the first";
    // The layer is still read after the home screen has replaced it, so the test needs a reference
    // of its own.
    RefPtr<LoadingScene> keep(loading);
    // Must happen before 0.1 s have passed, or the real requests would add their completions to
    // those made here.
    loading->unschedule("loadCache");  // the completions come from here instead
    for (int n = 1; n <= 202; ++n) {
        loading->loadingCallBack(nullptr);
        // The division is done in integers, so the bar moves on every second completion: 5 gives
        // 2, 199 gives 99 and 202 gives 101.
        EXPECT_FLOAT_EQ(loading->m_loading_bar->getPercent(), static_cast<float>(n * 100 / 200)) << n;
        // This frame comes from one of the sheets, so finding it shows that they are registered.
        bool sheets = SpriteFrameCache::getInstance()->getSpriteFrameByName("level_map_btn1.png") != nullptr;
        EXPECT_EQ(sheets, n >= 5) << n;
        // The clock only moves at these two counts. A replaced scene takes over with the next
        // frame, so 199 must leave the loading screen running and 200 must bring in the
        // transition.
        if (n == 199 || n == 200) {
            step();
            EXPECT_EQ(dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()) != nullptr, n == 200)
                << n;
        }
    }
    EXPECT_EQ(harness->countLogged("################## currentNum="), 202u);
    advance(0.3f);
    EXPECT_EQ(runningName(), "MainScene");
    EXPECT_FLOAT_EQ(loading->m_loading_bar->getPercent(), 101) << "two late ones after the switch";
}

TEST_F(FrontLoadingTest, TheStoredSwitchesReachTheGameBeforeAnyMusic) {
    UserInfo::setMusic(false);
    UserInfo::setSound(false);
    open();
    EXPECT_FALSE(KernelGame::music_on);
    EXPECT_FALSE(KernelGame::sound_on);
    UserInfo::setMusic(true);
    // Ends the first run so the screen can start again. The stored sound switch was not changed,
    // so it has to come back as off.
    Director::getInstance()->reset();
    open();
    EXPECT_TRUE(KernelGame::music_on);
    EXPECT_FALSE(KernelGame::sound_on);
}

// A resource root like the build's, with one picture of the list missing.
struct FrontMissingPictureTest : FrontLoadingTest {
    // Ends with a slash, as the folder names are appended directly.
    std::string root;
    void SetUp() override {
        FrontLoadingTest::SetUp();
        root = harness->writablePath() + "res/";
        std::string real = engine::testkit::Harness::resourcesDir();
        mkdir(root.c_str(), 0755);
        // Folders that stay complete are linked as a whole. Only ui_small2 becomes a real folder
        // with one link for each picture, so that a single one can be left out.
        for (const char* folder : {"altas", "bg", "data", "font", "map", "mp3", "scenes"})
            symlink((real + folder).c_str(), (root + folder).c_str());
        std::string pics = root + "ui_small2/";
        mkdir(pics.c_str(), 0755);
        for (int i = 0; i < LoadingScene::kPreloadCount; ++i) {
            std::string name = LoadingScene::kPreloads[i];
            if (name != "water.png") symlink((real + "ui_small2/" + name).c_str(), (pics + name).c_str());
        }
        FileUtils::getInstance()->setDefaultResourceRootPath(root);
        // Paths that were already resolved still point into the real resources; with them kept,
        // water.png could be found after all.
        FileUtils::getInstance()->purgeCachedEntries();
    }
};

TEST_F(FrontMissingPictureTest, TheRealCacheRunCountsAMissingPictureAndReachesTheMap) {
    RefPtr<LoadingScene> loading(open());
    ASSERT_NE(loading.get(), nullptr);
    advance(0.05f);
    EXPECT_EQ(loading->m_current_num, 0) << "requests go out 0.1 s after creation";
    bool sawSheetsEarly = false;
    // The limit of 600 frames, 10 s at 60 a second, makes a screen that never switches fail the
    // test instead of hanging it.
    for (int frame = 0; frame < 600 && runningName() != "MainScene"; ++frame) {
        step();
        // The running layer is checked first, so the sheets only count as early while the loading
        // screen itself is in front and short of the switch.
        if (runningLayer<LoadingScene>() && loading->m_current_num >= 5 && loading->m_current_num < 200)
            sawSheetsEarly |= SpriteFrameCache::getInstance()->getSpriteFrameByName("level_tip.png") != nullptr;
        if (runningLayer<LoadingScene>()) {
            EXPECT_LT(loading->m_current_num, 200) << "switching starts at the 200th";
        }
    }
    // The count may jump past 200 within one frame, and then no frame with a count from 5 to 199
    // was ever seen. The second half allows for that.
    EXPECT_TRUE(sawSheetsEarly || loading->m_current_num >= 200);
    EXPECT_EQ(runningName(), "MainScene");
    EXPECT_TRUE(harness->logged("cannot load image 'water.png'"));
    advance(0.5f);
    EXPECT_TRUE(harness->logged("################## currentNum=202")) << "the missing one counted too";
    // The 200th completion may pass only once; a second one would start the switch to the home
    // screen again.
    EXPECT_EQ(harness->countLogged("################## currentNum=200"), 1u);
    // Together with the 0.5 s above this gives 2.1 s on the home screen, just past its two
    // seconds.
    advance(1.6f);
    EXPECT_EQ(runningName(), "LevelsScene") << "the home screen hands on after its 2 s";
}

// Draws nothing but wants pixels, as a window's renderer does, and notes each picture
// that had to be decoded for a frame.
struct DecodeWatchingRenderer : NullRenderer {
    // Stands in for a renderer that needs real picture data, so the run behaves as it would with a
    // window.
    bool needsPixels() const override { return true; }
    void drawQuad(const QuadCommand& command) override {
        NullRenderer::drawQuad(command);
        // Asks hasPixels and never getPixels, since the latter would decode the picture and hide
        // what is being looked for.
        if (command.texture && !command.texture->hasPixels()) undecoded.insert(command.texture->getPath());
    }
    // A set, so a picture drawn in many frames is reported once.
    std::set<std::string> undecoded;
};

// The loading screen decodes what the home screen and the map show as they open; later
// screens' pictures enter the cache with their sizes only and decode when first asked.
TEST_F(FrontLoadingTest, TheFirstScreensFindTheirPicturesDecodedAndLaterOnesOnlySized) {
    auto renderer = std::make_shared<DecodeWatchingRenderer>();
    // Set before the screen opens, so the frames of the loading screen are watched too.
    Director::getInstance()->setRenderer(renderer);
    open();
    for (int frame = 0; frame < 600 && runningName() != "LevelsScene"; ++frame) step();
    ASSERT_EQ(runningName(), "LevelsScene");
    // Some more frames, so the map itself has been drawn and not just become the running scene.
    step(10);
    EXPECT_EQ(harness->countLogged("################## currentNum="), 202u);
    // With nothing drawn the set would be empty and the check below would pass without meaning
    // anything.
    EXPECT_GT(renderer->quads, 0u);
    for (const std::string& path : renderer->undecoded) ADD_FAILURE() << "decoded for a frame: " << path;

    TextureCache* cache = Director::getInstance()->getTextureCache();
    for (const char* later : {"bg_m1.jpg", "game_bg_1.jpg", "animation_1.png", "flowers.png", "shop_bg.png"}) {
        Texture2D* texture = cache->getTextureForKey(later);
        ASSERT_NE(texture, nullptr) << later;
        // The picture is in the cache with its size known, but its pixels were not decoded ahead.
        // Decoding all of them here would cost time and memory for screens that may not open.
        EXPECT_FALSE(texture->hasPixels()) << later;
        EXPECT_GT(texture->getPixelsWide(), 0) << later;
    }
    for (const char* shown :
         {"home_page.jpg", "island_1.png", "map_bg1.png", "UiSmall1.png", "animation_3.png", "btn_setting.png"})
        EXPECT_TRUE(cache->getTextureForKey(shown)->hasPixels()) << shown;
    EXPECT_EQ(LoadingScene::decodedAhead().count("bg_m1.jpg"), 0u);

    Texture2D* sky = cache->getTextureForKey("bg_m1.jpg");
    // getPixels decodes on demand, so this call changes the state: the same texture had no pixels
    // in the loop above and has them afterwards.
    EXPECT_EQ(sky->getPixels().size(), sky->getPixelsSize()) << "decoded when asked";
    EXPECT_TRUE(sky->hasPixels());
    // The Director outlives this test, so the watching renderer must not stay in it.
    Director::getInstance()->setRenderer(nullptr);
}

TEST_F(FrontLoadingTest, WithoutItsSceneFileTheScreenStillLoadsAndMovesOn) {
    // The folder does not exist, so the scene file and every picture are missing.
    FileUtils::getInstance()->setDefaultResourceRootPath(harness->writablePath() + "nowhere/");
    FileUtils::getInstance()->purgeCachedEntries();
    LoadingScene* loading = open();
    ASSERT_NE(loading, nullptr);
    // Completions must therefore cope without a bar. They still count, and the count is what moves
    // the screen on.
    EXPECT_EQ(loading->m_loading_bar, nullptr);
    EXPECT_TRUE(harness->logged("LoadingScene.csb"));
    advance(0.3f);
    EXPECT_EQ(loading->m_current_num, 202) << "every missing picture completes";
    advance(0.3f);
    EXPECT_EQ(runningName(), "MainScene");
}

struct FrontHomeTest : FrontTest {};

TEST_F(FrontHomeTest, AfterTwoSecondsTheMapReplacesItWithoutAFade) {
    // The loading screen is skipped here, so its sprite sheets have to be registered by hand.
    loadSheets();
    Director::getInstance()->runWithScene(MainScene::createScene());
    advance(1.9f);
    EXPECT_EQ(runningName(), "MainScene");
    // A tap and the back key shortly before the switch must neither speed it up nor end the game.
    harness->tap(Vec2(400, 640));
    harness->key(EventKeyboard::KeyCode::KEY_BACK);
    // At 2.05 s the map is already the running scene. With a fade, a transition would still be in
    // that place.
    advance(0.15f);
    EXPECT_EQ(runningName(), "LevelsScene");
    EXPECT_FALSE(Director::getInstance()->isEnded()) << "the home screen ignores input";
}

TEST_F(FrontHomeTest, OnceTheMapAskedToQuitItEndsTheGameAndStoresTheEconomy) {
    loadSheets();
    // A static flag, set before the scene is created: the home screen then ends the game after its
    // two seconds instead of opening the map.
    MainScene::do_exit = true;
    Director::getInstance()->runWithScene(MainScene::createScene());
    advance(1.9f);
    EXPECT_FALSE(Director::getInstance()->isEnded());
    // Leaves only what is logged from 1.9 s on, so the date stamp found below belongs to the exit.
    harness->clearLogs();
    advance(0.2f);
    EXPECT_TRUE(Director::getInstance()->isEnded());
    EXPECT_TRUE(harness->logged("Call gettimeofday")) << "the date stamp is stored on the way out";
}

TEST_F(FrontHomeTest, TheParticleEffectComesFromItsFileAndGoesByItself) {
    loadSheets();
    Director::getInstance()->runWithScene(MainScene::createScene());
    step();
    MainScene* home = runningLayer<MainScene>();
    ASSERT_NE(home, nullptr);
    home->setupParticular();
    ASSERT_NE(home->m_particle, nullptr);
    // The effect removes itself from its parent, and without this reference the object would be
    // gone when its parent is read at the end.
    RefPtr<Node> particle(home->m_particle);
    EXPECT_EQ(particle->getParent(), home);
    EXPECT_EQ(particle->getPosition(), Vec2(400, 640));
    advance(0.3f);
    EXPECT_GT(home->m_particle->getParticleCount(), 0);
    advance(1.9f);
    EXPECT_EQ(particle->getParent(), nullptr) << "removed itself when its stars were gone";
}

// The home screen's handlers are reached by no control; kept whole, they must still not
// act on the objects nothing made (the play node, the switches, the stored window).
TEST_F(FrontHomeTest, ItsUnreachedHandlersStaySafe) {
    loadSheets();
    Director::getInstance()->runWithScene(MainScene::createScene());
    step();
    RefPtr<MainScene> home(runningLayer<MainScene>());
    ASSERT_NE(home.get(), nullptr);
    // A null sender stands for a call that comes from no control. The music starts switched on, so
    // one call turns it off.
    home->menuMusicCallback(nullptr);
    EXPECT_FALSE(KernelGame::music_on);
    home->menuSoundCallback(nullptr);
    EXPECT_FALSE(KernelGame::sound_on);
    // An empty list of touches, so the handler must not reach for a first one.
    home->onTouchesEnded({}, nullptr);
    home->menuCloseDailyRewardCallback(nullptr);
    home->showDailyReword();
    ASSERT_NE(home->m_mask_layer, nullptr);
    // Just short of the two seconds after which the map would take over.
    advance(1.9f);
    // The waiting switch is an action of this layer, so stopping its actions cancels it. The
    // window still closes by itself, so its timing does not hang on those actions.
    home->stopAllActions();  // stay on the home screen
    advance(1.1f);
    EXPECT_EQ(home->m_mask_layer, nullptr) << "the window went by itself";
}

// The board's sun effect takes the piece's own frame and colour and ends by itself.
TEST_F(FrontHomeTest, TheBoardsSunEffectIsTintedForItsPiece) {
    loadSheets();
    RefPtr<KernelGame> board(KernelGame::create());
    struct Case {
        int type;
        const char* frame;
        float r, g, b;
    };
    // Two pieces with a frame and colour of their own, and type 99, which gets the star and
    // yellow.
    for (Case c :
         {Case{3, "red_0.png", 1, 0, 0}, Case{33, "purple_0.png", 1, 0, 1}, Case{99, "level_star.png", 1, 1, 0}}) {
        RefPtr<ParticleSystem> sun(board->setupParticular(c.type));
        ASSERT_NE(sun.get(), nullptr) << c.type;
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(c.frame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(sun->getTexture(), frame->getTexture()) << c.type;
        EXPECT_EQ(sun->getStartColor().r, c.r);
        EXPECT_EQ(sun->getStartColor().g, c.g);
        EXPECT_EQ(sun->getStartColor().b, c.b);
        // The end colour has no opacity, so the particles fade out while they shrink from 30 to
        // 20.
        EXPECT_EQ(sun->getEndColor().a, 0);
        EXPECT_EQ(sun->getStartSize(), 30);
        EXPECT_EQ(sun->getEndSize(), 20);
        EXPECT_FLOAT_EQ(sun->getLife(), 0.3f);
        // The effect leaves the scene by itself when it is over; nothing else has to remove it.
        EXPECT_TRUE(sun->isAutoRemoveOnFinish());
    }
}

}  // namespace
