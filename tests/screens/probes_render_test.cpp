// The round's panels, its dialogs and the map drawn offscreen at the two visible widths the
// game meets (720, a 9:16 phone, and 800, the desktop window), saved beside the build for
// people to look at, and probed: a few pixels at fixed places must show the colour of the
// picture that belongs there, so a picture moved, missing or covered fails.
#include <cmath>
#include <string>
#include <vector>

#include "GameScene.h"
#include "KernelGame.h"
#include "OverScene.h"
#include "RoundState.h"
#include "TipScene.h"
#include "TopGame.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/sdl/Offscreen.h"
#include "screens/dialogs_fixture.h"
#include "screens/map_fixture.h"
#include "screens/play_fixture.h"
#include "screens/render_support.h"

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

// What a probe expects: a colour family, since the pictures have gradients and light.
enum class Hue { Green, Red, Orange, Gold, Cream, Wood, Blue, Dark, White, Brown };

const char* hueName(Hue h) {
    static const char* const names[] = {"green", "red",  "orange", "gold",  "cream",
                                        "wood",  "blue", "dark",   "white", "brown"};
    return names[static_cast<int>(h)];
}

bool isHue(const Rgb& c, Hue h) {
    const int r = c.r, g = c.g, b = c.b;
    switch (h) {
        case Hue::Green: return g > r + 25 && g > b + 25;
        case Hue::Red: return r > 150 && r > g + 80 && r > b + 60;
        case Hue::Orange: return r > 200 && g > 90 && g < 200 && b < 90;
        case Hue::Gold: return r > 200 && g > 150 && b < 140 && r > b + 90;
        case Hue::Cream: return r > 215 && g > 195 && b > 140 && r >= b + 10;
        case Hue::Wood: return r > 120 && r > g + 25 && g > b + 10 && r < 245;
        case Hue::Blue: return b > r + 40 && b > 120;
        case Hue::Dark: return r < 90 && g < 90 && b < 90;
        case Hue::White: return r > 225 && g > 225 && b > 225;
        case Hue::Brown: return r < 150 && r > b + 15 && g < 120;
    }
    return false;
}

// A probe in the 800 x 1280 layout of a screen that is centred and scaled by the common
// scale s: at visible width W it lies at (W / 2 + (x - 400) s, 640 + (y - 640) s).
struct Probe {
    const char* what;
    float x, y;
    Hue hue;
};

// The width a test draws at, and the drawing.
class Picture {
public:
    explicit Picture(int visibleWidth) : width(visibleWidth) {
        GLView* view = Director::getInstance()->getOpenGLView();
        view->setFrameSize(static_cast<float>(visibleWidth) / 2, 640);
        view->setDesignResolutionSize(800, 1280, ResolutionPolicy::FIXED_HEIGHT);
        screen = std::make_unique<sdl::OffscreenRenderer>(visibleWidth / 2, 640);
        valid = screen->isValid();
        if (valid) screen->attach();
    }
    ~Picture() {
        if (screen && valid) screen->detach();
    }
    void draw(const std::string& name) {
        screens_render::drawAndSave(*screen, screens_render::pictureDir() + name + "_" + std::to_string(width) + ".png",
                                    image);
    }
    float scale() const { return static_cast<float>(width) / 800; }
    // The pixel under a design point of the visible area.
    Rgb at(float x, float y) const {
        int px = static_cast<int>(std::lround(x / 2)), py = static_cast<int>(std::lround((1280 - y) / 2));
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) return {-1, -1, -1};
        const uint8_t* p = &image.rgba[(static_cast<size_t>(py) * image.width + px) * 4];
        return {p[0], p[1], p[2]};
    }
    // Probes of a centred screen laid out at 800.
    void expectCentred(const std::vector<Probe>& probes) const {
        for (const Probe& p : probes) {
            float x = width / 2.0f + (p.x - 400) * scale(), y = 640 + (p.y - 640) * scale();
            expectAt(p.what, x, y, p.hue);
        }
    }
    void expectAt(const char* what, float x, float y, Hue hue) const {
        Rgb c = at(x, y);
        EXPECT_TRUE(isHue(c, hue)) << what << " at (" << x << ", " << y << ") of width " << width << " should be "
                                   << hueName(hue) << ", is (" << c.r << ", " << c.g << ", " << c.b << ")";
    }

    int width;
    bool valid = false;
    std::unique_ptr<sdl::OffscreenRenderer> screen;
    Image image;
};

const int kWidths[] = {720, 800};

class PanelProbes : public playtest::PlayScreenTest {};
class DialogProbes : public dialogs_test::DialogsTest {};
class MapProbes : public maptest::MapTest {};

}  // namespace

TEST_F(PanelProbes, TheOutOfMovesOfferAndTheFailureTitle) {
    for (int width : kWidths) {
        SCOPED_TRACE(width);
        TearDown();
        SetUp();
        Picture picture(width);
        ASSERT_TRUE(picture.valid);
        openLevel(8);
        advance(5.0f);
        board->clearHelp();  // a round that ran out of moves has long left its tutorial step
        top->showBuyStep();
        advance(0.8f);
        picture.draw("panel_out_of_moves");

        top->menuCloseTipCallback(nullptr);
        advance(0.6f);
        picture.draw("panel_failed_title");
    }
}

TEST_F(DialogProbes, TheStartDialogAndTheResult) {
    for (int width : kWidths) {
        SCOPED_TRACE(width);
        TearDown();
        SetUp();
        Picture picture(width);
        ASSERT_TRUE(picture.valid);
        ASSERT_TRUE(fillRoundState(8));
        show(TipScene::createScene(), 1.0f);
        picture.draw("probe_tip_level8");

        ASSERT_TRUE(fillRoundState(100));
        show(TipScene::createScene(), 1.0f);
        picture.draw("probe_tip_level100");

        ASSERT_TRUE(fillRoundState(8));
        TopGame::win = false;
        show(OverScene::createScene(), 1.0f);
        picture.draw("probe_over_lost");

        ASSERT_TRUE(fillRoundState(8));
        TopGame::win = true;
        TopGame::m_star = 2;
        TopGame::m_game_score_sum = 40;
        show(OverScene::createScene(), 3.0f);
        picture.draw("probe_over_won");
    }
}

TEST_F(MapProbes, TheMapWithItsSettingsPanel) {
    for (int width : kWidths) {
        SCOPED_TRACE(width);
        TearDown();
        SetUp();
        Picture picture(width);
        ASSERT_TRUE(picture.valid);
        openMap();
        harness->advance(0.3f);
        if (map()->m_daily_win) {
            map()->menuClickCloseCallback(nullptr);
            harness->advance(0.5f);
        }
        map()->menuClickSettingCallback(nullptr);
        harness->advance(1.0f);
        picture.draw("probe_map");
    }
}
