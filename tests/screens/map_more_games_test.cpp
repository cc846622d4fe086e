// The level map's more-games page with the five games shipped in the game's data: each
// with its icon, each opening its store page, and drawn where the page puts it at both
// visible widths the game meets (colours probed at known places, so a moved or missing
// picture fails).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "LevelsScene.h"
#include "MoreGames.h"
#include "VisibleRect.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "norrim/SDK.h"
#include "screens/map_fixture.h"
#include "screens/render_support.h"

using namespace engine;
using maptest::MapTest;

namespace {

struct Rgb {
    int r, g, b;
};

class MoreGamesPageTest : public MapTest {
protected:
    // The map on a frame of `width` x 1280 pixels: one pixel a design unit, `width` units visible.
    void openMapAt(float width) {
        GLView* view = Director::getInstance()->getOpenGLView();
        view->setFrameSize(width, 1280);
        view->setDesignResolutionSize(800, 1280, ResolutionPolicy::FIXED_HEIGHT);
        VisibleRect::s_visibleRect = Rect();
        norrim::SDK::ad_length = 0;
        openMap();
        harness->advance(0.3f);
        if (map()->m_daily_win) {  // it opens by itself on a new day
            map()->menuClickCloseCallback(nullptr);
            harness->advance(0.5f);
        }
    }
    void openPage() {
        tap("btn_more");
        harness->advance(0.5f);
        ASSERT_NE(map()->m_ad_root, nullptr);
    }
    Node* entry(int k) { return findIn(map()->m_ad_root, "btn_ad_" + std::to_string(k)); }
    Node* partOf(int k, const char* name) { return entry(k) ? entry(k)->getChildByName(name) : nullptr; }

    static Rgb at(const Image& image, const Vec2& design) {
        const int x = static_cast<int>(design.x), y = static_cast<int>(1280 - design.y);
        EXPECT_TRUE(x >= 0 && x < image.width && y >= 0 && y < image.height) << x << "," << y;
        if (x < 0 || x >= image.width || y < 0 || y >= image.height) return {-1, -1, -1};
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // The colour of a picture file at (x, y) from its top left, as the art tool drew it; the middle by default.
    static Rgb pixelOf(const std::string& file, int x = -1, int y = -1) {
        Image image;
        std::string error;
        EXPECT_TRUE(image.load(FileUtils::getInstance()->fullPathForFilename(file), error)) << file << " " << error;
        if (image.width == 0) return {-1, -1, -1};
        if (x < 0) x = image.width / 2;
        if (y < 0) y = image.height / 2;
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

::testing::AssertionResult sameColour(const char*, const char*, const Rgb& a, const Rgb& b) {
    if (std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << "," << a.g << "," << a.b << ") is not (" << b.r << "," << b.g
                                         << "," << b.b << ")";
}

TEST_F(MapTest, TheFiveShippedGamesAndTheirIconsAreThere) {
    const std::vector<MoreGame>& games = MoreGames::shipped();
    ASSERT_EQ(games.size(), 5u);
    std::set<std::string> packages, icons;
    for (const MoreGame& g : games) {
        SCOPED_TRACE(g.name);
        EXPECT_FALSE(g.name.empty());
        EXPECT_EQ(g.package.rfind("com.velko.", 0), 0u) << "a game of the same maker";
        EXPECT_EQ(g.link, "market://details?id=" + g.package);
        packages.insert(g.package);
        icons.insert(g.icon);
        Image icon;
        std::string error;
        const std::string path = FileUtils::getInstance()->fullPathForFilename(g.icon);
        ASSERT_FALSE(path.empty()) << g.icon << " is not built";
        ASSERT_TRUE(icon.load(path, error)) << error;
        EXPECT_GE(icon.width, 100);
    }
    EXPECT_EQ(packages.size(), 5u);
    EXPECT_EQ(icons.size(), 5u);
}

TEST(MoreGamesTable, OnlyWholeEntriesAreTaken) {
    std::vector<MoreGame> games;
    std::string why;
    ASSERT_TRUE(MoreGames::parse(R"({"games":[
        {"name":"A","package":"com.a","link":"market://details?id=com.a","icon":"a.png"},
        {"name":"B","package":"com.b&x=1","link":"l","icon":"b.png"},
        {"name":"C","package":"com.c","icon":"c.png"},
        7,
        {"name":"D","package":"com.d","link":"l","icon":"d.png"},
        {"name":"E","package":"com.e","link":"l","icon":"e.png"},
        {"name":"F","package":"com.f","link":"l","icon":"f.png"},
        {"name":"G","package":"com.g","link":"l","icon":"g.png"},
        {"name":"H","package":"com.h","link":"l","icon":"h.png"}]})",
                                 games, why));
    ASSERT_EQ(games.size(), 5u);
    EXPECT_EQ(games[0].name, "A");
    EXPECT_EQ(games[1].name, "D");
    EXPECT_EQ(games[4].name, "G");
    EXPECT_FALSE(MoreGames::parse("[1]", games, why));
    EXPECT_FALSE(MoreGames::parse("{\"games\":{}}", games, why));
}

TEST_F(MoreGamesPageTest, ThePageShowsTheFiveAndEachOpensItsGame) {
    openMapAt(800);
    openPage();
    const std::vector<MoreGame>& games = MoreGames::shipped();
    ASSERT_EQ(games.size(), 5u);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(entry(k), nullptr);
        EXPECT_TRUE(entry(k)->isVisible());
        EXPECT_NE(partOf(k, "more_game_icon"), nullptr);
        EXPECT_NE(partOf(k, "more_game_name"), nullptr);
    }
    for (int k = 1; k <= 5; ++k) {
        tap(entry(k));
        harness->advance(0.3f);
    }
    std::vector<std::string> links, values;
    for (const RecordedCall& c : callsTo("jumpToUrl")) links.push_back(c.args[0].s);
    for (const RecordedCall& c : callsTo("sendEvent"))
        if (c.args.size() == 2 && c.args[0].s == "click_more_id") values.push_back(c.args[1].s);
    ASSERT_EQ(links.size(), 5u);
    ASSERT_EQ(values.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(links[k], games[k].link);
        EXPECT_EQ(values[k], games[k].package);
    }
}

// Colours at known places of the page: each game's icon, the close button, an entry's panel.
TEST_F(MoreGamesPageTest, ThePageDrawsItsGamesWhereItPutsThemAtBothWidths) {
    for (float width : {720.0f, 800.0f}) {
        SCOPED_TRACE(width);
        TearDown();
        SetUp();
        openMapAt(width);
        openPage();
        harness->advance(0.5f);
        Image image;
        sdl::OffscreenRenderer screen(static_cast<int>(width), 1280);
        ASSERT_TRUE(screen.isValid());
        screen.attach();
        ASSERT_NO_FATAL_FAILURE(screens_render::drawAndSave(
            screen, screens_render::pictureDir() + "map_more_games_" + std::to_string(int(width)) + ".png", image));
        screen.detach();
        ASSERT_EQ(image.width, static_cast<int>(width));

        // Where the page puts things, in screen points: entry k centred at (w / 2, 1170 - 210 (k - 1) s),
        // its icon's ground 263 s left of that, the close button 60 in from the right edge.
        const float s = VisibleRect::getScale();
        const std::vector<MoreGame>& games = MoreGames::shipped();
        ASSERT_EQ(games.size(), 5u);
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE(k);
            const Vec2 middle(width / 2, 1170 - 210 * (k - 1) * s);
            EXPECT_PRED_FORMAT2(sameColour, at(image, middle + Vec2(-263 * s, 0)), pixelOf(games[k - 1].icon, 14, 62));
            // the entry's panel above its name: the panel's cream
            EXPECT_PRED_FORMAT2(sameColour, at(image, middle + Vec2(0, 35 * s)), pixelOf("more_game_bg.png"));
        }
        EXPECT_PRED_FORMAT2(sameColour, at(image, Vec2(std::min(width / 2 + 340, width - 60), 1240)),
                            pixelOf("close.png"));
    }
}

}  // namespace
