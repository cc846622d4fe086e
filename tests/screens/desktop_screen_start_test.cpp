// The desktop host's --screen option without a level: the shop or the settings open over the
// level map, and closing them lands there, where a player can go on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppDelegate.h"
#include "ScreenStart.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "foundation/HostRecorder.h"
#include "purchase/EconomyState.h"
#include "screens/screens_support.h"

namespace {

// Opens a screen directly after launch, taps its close button and checks that the level map is
// then the running scene. Nodes are looked up by name in the running scene only, so the map cannot
// be found while another screen lies over it. Each case builds its own harness, host and app
// between two resets of the economy state, so nothing carries over to the next.
engine::Node* inRunningScene(const std::string& name) {
    return Utils::seekNodeByName(engine::Director::getInstance()->getRunningScene(), name);
}

TEST(DesktopScreenStart, AScreenOpenedAtStartClosesOntoTheLevelMap) {
    const struct {
        const char* screen;
        const char* closeButton;
    } cases[] = {{"coins", "btn_close"}, {"settings", "bt_cancel"}, {"lives", "btn_close"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        purchase::resetEconomyState();
        engine::testkit::Harness harness(screens_support::gameResources());
        auto host = std::make_shared<HostRecorder>();
        engine::HostBridge::setHost(host);
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        ASSERT_TRUE(openScreenDirectly(c.screen, false));
        // Lets a second of game time pass, so the screen is in place before it is inspected and
        // tapped.
        harness.advance(1.0f);
        EXPECT_EQ(engine::Director::getInstance()->getSceneCount(), 2u) << "the screen over the map";
        engine::Node* close = inRunningScene(c.closeButton);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(inRunningScene("LevelsScene"), nullptr);

        const engine::Size& size = close->getContentSize();
        // The middle of the button in its own coordinates, turned into world coordinates for the
        // tap: a button of 80 by 40 is hit at its point (40, 20).
        harness.tap(close->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        harness.advance(1.0f);
        EXPECT_EQ(engine::Director::getInstance()->getSceneCount(), 1u);
        EXPECT_NE(inRunningScene("LevelsScene"), nullptr) << "closing lands on the level map";
        // Closing must leave the map running and not end the game along with the screen.
        EXPECT_FALSE(engine::Director::getInstance()->isEnded());

        engine::HostBridge::setHost(nullptr);
        purchase::resetEconomyState();
    }
}

}  // namespace
