// The life cycle the desktop host drives: focus lost and regained, and the way out, also while
// the loading screen still loads.
#include <gtest/gtest.h>

#include <string>

#include "AppDelegate.h"
#include "LifeCycle.h"
#include "LoadingScene.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "purchase/EconomyState.h"
#include "purchase/LifeSystem.h"

namespace {

bool stillLoading() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return false;
    auto* loading = dynamic_cast<LoadingScene*>(scene->getChildren()[0]);
    return loading && loading->m_current_num < loading->m_total_num;
}

// Each way a player can leave the loading screen: at once, after the window lost its focus
// (once, or twice before the quit), or after it lost and regained it.
TEST(DesktopLife, QuittingWhileLoadingAssertsNothing) {
    const struct {
        const char* name;
        int backgrounds;
        bool foregroundAgain;
    } cases[] = {{"straight", 0, false},
                 {"from the background", 1, false},
                 {"background twice", 2, false},
                 {"background and back", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        purchase::resetEconomyState();
        engine::testkit::HarnessOptions options;
        options.resourceRoot = engine::testkit::Harness::resourcesDir();
        engine::testkit::Harness harness(options);
        AppDelegate app;
        LifeCycle life(&app);
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        harness.step(3);
        ASSERT_TRUE(stillLoading());
        ASSERT_NE(purchase::LifeSystem::getInstance(), nullptr);

        for (int i = 0; i < c.backgrounds; ++i) life.background();
        if (c.foregroundAgain) life.foreground();
        EXPECT_EQ(life.inBackground(), c.backgrounds > 0 && !c.foregroundAgain);
        life.quit();
        harness.step();
        EXPECT_TRUE(engine::Director::getInstance()->isEnded());
        EXPECT_FALSE(harness.logged("Assert failed"));
        EXPECT_FALSE(harness.logged("Purchase Life System, Null Point"));
        EXPECT_EQ(purchase::LifeSystem::getInstance(), nullptr) << "stored and stopped";
        purchase::resetEconomyState();
    }
}

}  // namespace
