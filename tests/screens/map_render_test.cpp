// The level map with its heads-up display and each of its windows drawn offscreen to
// pictures (written beside the build for people to look at), with nothing missing.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Director.h"
#include "engine/Image.h"
#include "norrim/SDK.h"
#include "screens/map_fixture.h"
#include "screens/render_support.h"

using namespace engine;
using maptest::MapTest;

namespace {

// One picture: how to bring the map to the wanted state, and the names of nodes that must then be
// visible. With an empty list, only the drawing and the log are checked.
struct WindowCase {
    const char* picture;
    std::function<void(LevelsScene*)> open;
    std::vector<const char*> shown;
};

TEST_F(MapTest, TheMapAndItsWindowsDrawWithNothingMissing) {
    const WindowCase cases[] = {
        {"map_hud.png", [](LevelsScene*) {}, {"btn_corona", "btn_report", "btn_more", "txt_gold", "btn_setting"}},
        {"map_settings_panel.png",
         [](LevelsScene* map) { map->menuClickSettingCallback(nullptr); },
         {"btn_music", "btn_sound", "btn_exit"}},
        {"map_daily.png", [](LevelsScene* map) { map->showDailyReword(); }, {"btn_get", "btn_close"}},
        {"map_wheel.png", [](LevelsScene* map) { map->showCorona(); }, {"btn_close", "corona_items"}},
        {"map_more_games.png", [](LevelsScene* map) { map->showAdScene(); }, {"btn_close", "txt_moregame"}},
        {"map_unlock.png", [](LevelsScene* map) { map->showUnlock(); }, {}},
        {"map_drawer.png",
         [](LevelsScene* map) {
             // The drawer is set up first because the next call takes the arrow from the map's own
             // member.
             map->setupSettingWin();
             map->menuClickSettingArrow(map->m_setting_arrow);
         },
         {}},
    };
    const std::string dir = screens_render::pictureDir();
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.picture);
        // The framework has already called SetUp once and will call TearDown after the last case,
        // so this order keeps the pairs matched. Each window thus gets a fresh map, with nothing
        // left from the window before.
        TearDown();
        SetUp();
        openMap();
        harness->advance(0.3f);
        // the daily window opens by itself on a new day; it is a case of its own
        if (map()->m_daily_win) {
            map()->menuClickCloseCallback(nullptr);
            harness->advance(0.5f);
        }
        // Clears what was logged while the map loaded, so the messages checked below come from
        // opening and drawing this window.
        harness->clearLogs();
        c.open(map());
        // Long enough for the window's entrance to end before the picture is taken.
        harness->advance(1.6f);
        Image image;
        ASSERT_NO_FATAL_FAILURE(screens_render::drawAndSaveOnce(dir + c.picture, image));
        // A missing frame or node does not have to stop the drawing, so the picture alone would
        // not give it away. The log lines are searched for it instead.
        for (const std::string& line : harness->logs()) {
            EXPECT_EQ(line.find("no sprite frame"), std::string::npos) << line;
            EXPECT_EQ(line.find("not found"), std::string::npos) << line;
            EXPECT_EQ(line.find("has no node"), std::string::npos) << line;
        }
        for (const char* name : c.shown) {
            Node* node = find(name);
            ASSERT_NE(node, nullptr) << name;
            EXPECT_TRUE(node->isVisible()) << name;
        }
    }
    // The fixture's TearDown does not touch the SDK's single instance, so the test ends it here,
    // once for all the cases.
    norrim::SDK::destroyInstance();
}

}  // namespace
