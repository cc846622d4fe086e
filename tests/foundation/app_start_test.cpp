// Start-up: the native entry, the launch hook, the life-cycle hooks, the lookup order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppDelegate.h"
#include "KernelGame.h"
#include "LoadingScene.h"
#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/HostBridge.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

// The order matters as much as the names: an earlier folder wins when two hold the same file. The
// names carry no trailing slash, so slashes are stripped before comparing.
const std::vector<std::string> kFolders = {"altas", "bg", "data", "font", "map", "mp3", "scenes", "ui_small2"};

// True only when the running scene has exactly one child and that child is a LoadingScene. The
// size is tested first because the child is then taken by index.
bool showsTheFirstScene() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().size() != 1) return false;
    return dynamic_cast<LoadingScene*>(scene->getChildren()[0]) != nullptr;
}

// The design size and policy both differ from what the launch should set, so a launch that left
// the view alone would fail the checks.
engine::testkit::HarnessOptions frame(float w, float h) {
    engine::testkit::HarnessOptions o;
    o.frameSize = engine::Size(w, h);
    o.designSize = engine::Size(300, 300);  // something the launch must replace
    o.policy = engine::ResolutionPolicy::SHOW_ALL;
    return o;
}

TEST(AppStart, LaunchKeepsAViewItFindsAndConfiguresIt) {
    engine::testkit::Harness harness(frame(720, 1280));
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* before = director->getOpenGLView();
    // Far from 1/60, so the interval read after the launch must have been set by it.
    director->setAnimationInterval(0.5);
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());

    engine::GLView* view = director->getOpenGLView();
    // The same pointer, so the view was configured in place and not swapped for a new one.
    EXPECT_EQ(view, before);
    EXPECT_EQ(view->getFrameSize().width, 720);
    EXPECT_EQ(view->getFrameSize().height, 1280);
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_EQ(view->getDesignResolutionSize().width, 720);  // the height fills, the width follows
    EXPECT_EQ(view->getDesignResolutionSize().height, 1280);
    std::vector<std::string> order;
    for (std::string folder : engine::FileUtils::getInstance()->getSearchResolutionsOrder())
        order.push_back(folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder);
    EXPECT_EQ(order, kFolders);
    EXPECT_TRUE(engine::FileUtils::getInstance()->getSearchPaths().empty());  // folders, not search paths
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(director->isDisplayStats());

    // One frame runs first, so that the director can make the scene it was given the running one.
    harness.step();
    EXPECT_TRUE(showsTheFirstScene());
}

TEST(AppStart, LaunchWithoutAViewMakesTheDesktopOne) {
    engine::testkit::Harness harness;
    // Takes away the view that the harness set up, which leads the launch to create its own.
    engine::Director::getInstance()->setOpenGLView(nullptr);
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "Quillonde");
    EXPECT_EQ(view->getFrameSize().width, 400);
    EXPECT_EQ(view->getFrameSize().height, 640);
    // The height is fixed at 1280 and the width follows the frame's shape: 1280 * 400 / 640 = 800.
    EXPECT_EQ(view->getDesignResolutionSize().width, 800);
    EXPECT_EQ(view->getDesignResolutionSize().height, 1280);
    harness.step();
    EXPECT_TRUE(showsTheFirstScene());
}

TEST(AppStart, ABareNameIsTakenFromTheEarliestFolder) {
    engine::testkit::Harness harness;
    std::string root = harness.writablePath() + "res/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const char* folder : {"bg", "scenes", "ui_small2"}) files->createDirectory(root + folder);
    // Each file holds the name of its folder, so reading it back shows which copy was found.
    // only.csb also lies in the root itself, to show that a listed folder is tried before the bare
    // root.
    files->writeStringToFile("bg", root + "bg/both.png");
    files->writeStringToFile("scenes", root + "scenes/both.png");
    files->writeStringToFile("ui", root + "ui_small2/only.csb");
    files->writeStringToFile("root", root + "only.csb");
    files->setDefaultResourceRootPath(root);

    AppDelegate app;
    app.applicationDidFinishLaunching();
    // bg is second in the list and scenes seventh, so the copy in bg wins.
    EXPECT_EQ(files->fullPathForFilename("both.png"), root + "bg/both.png");
    EXPECT_EQ(files->getStringFromFile("both.png"), "bg");
    EXPECT_EQ(files->fullPathForFilename("only.csb"), root + "ui_small2/only.csb");
    // A name found nowhere gives an empty path, not the name handed back.
    EXPECT_EQ(files->fullPathForFilename("nowhere.png"), "");
}

TEST(AppStart, BackgroundStopsTheFrameLoopAndForegroundRestartsIt) {
    engine::testkit::Harness harness;
    AppDelegate app;
    app.applicationDidFinishLaunching();
    harness.step(2);
    engine::Director* director = engine::Director::getInstance();
    // Taken after launch and two steps, as the base for both comparisons below.
    unsigned long long frames = director->getTotalFrames();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    // Steps taken in the background count no frames, and they are not made up later: after three
    // more steps the total is exactly three higher.
    harness.step(5);
    EXPECT_EQ(director->getTotalFrames(), frames);

    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    harness.step(3);
    EXPECT_EQ(director->getTotalFrames(), frames + 3);

    // Twice more each way: the economy is stored and rebuilt every time.
    for (int i = 0; i < 2; ++i) {
        app.applicationDidEnterBackground();
        app.applicationWillEnterForeground();
    }
    harness.step();
    EXPECT_TRUE(showsTheFirstScene());
}

TEST(AppStart, TheNativeEntryCreatesTheDelegateAndTheContextIsAsked) {
    engine::testkit::Harness harness;
    engine::GLContextAttrs odd;
    // A value the application would not choose, set beforehand. The result below contains no zero,
    // so the entry must have put its own attributes in place.
    odd.depthBits = 0;
    engine::GLView::setGLContextAttrs(odd);

    std::vector<int> attrs = engine::startHostApplication(&engine_android_app_init);
    EXPECT_TRUE(harness.logged("D/main: engine_android_app_init"));
    auto* app = dynamic_cast<AppDelegate*>(engine::Application::getInstance());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(attrs, (std::vector<int>{8, 8, 8, 8, 24, 8}));
    // The entry created this delegate and the test disposes of it, so it does not stay behind as
    // the application instance.
    delete app;
}

}  // namespace

TEST(AppStart, TheFirstSceneTakesOverTheStoredSoundSwitches) {
    struct Case {
        bool music, sound;
    };
    // The case with both switches on is left out: the flags start as true, so it would pass even
    // if nothing were taken over.
    for (Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        engine::testkit::Harness harness;
        UserInfo::setMusic(c.music);
        UserInfo::setSound(c.sound);
        // Set after the stored values, so that only createScene() can bring the flags into line
        // with them.
        KernelGame::music_on = KernelGame::sound_on = true;
        ASSERT_NE(LoadingScene::createScene(), nullptr);
        EXPECT_EQ(KernelGame::music_on, c.music);
        EXPECT_EQ(KernelGame::sound_on, c.sound);
    }
    // These flags are static and outlive the harness, so later tests get them back switched on.
    KernelGame::music_on = KernelGame::sound_on = true;
}
