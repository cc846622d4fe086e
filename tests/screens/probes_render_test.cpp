// The round's panels, its dialogs and the map drawn offscreen at the two visible widths the
// game meets (720, a 9:16 phone, and 800, the desktop window), saved beside the build for
// people to look at, and probed: a few pixels at fixed places must show the colour of the
// picture that belongs there, so a picture moved, missing or covered fails.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameScene.h"
#include "KernelGame.h"
#include "OverScene.h"
#include "RoundState.h"
#include "TipScene.h"
#include "TopGame.h"
#include "VisibleRect.h"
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
enum class Hue { Green, Red, Gold, Orange, Cream, Wood, Blue, Sky, Skin, Brown, Purple };

const char* hueName(Hue h) {
    static const char* const names[] = {"green", "red", "gold", "orange", "cream", "wood",
                                        "blue",  "sky", "skin", "brown",  "purple"};
    return names[static_cast<int>(h)];
}

bool isHue(const Rgb& c, Hue h) {
    const int r = c.r, g = c.g, b = c.b;
    switch (h) {
        case Hue::Green: return g > r + 25 && g > b + 25;
        case Hue::Red: return r > 150 && r > g + 80 && r > b + 60;
        case Hue::Gold: return r > 200 && g > 140 && b < 120 && r > b + 100;
        case Hue::Orange: return r > 200 && g > 90 && g < 190 && b < 90;
        case Hue::Cream: return r > 225 && g > 205 && b > 150 && b < r - 8 && g < r + 4;
        case Hue::Wood: return r > 110 && r > g + 25 && g > b + 15 && r < 240;
        case Hue::Blue: return b > r + 40 && b > 120;
        case Hue::Sky: return b > 200 && b >= r + 12 && g > 170;
        case Hue::Skin: return r > 225 && g > 160 && g < 230 && b > 120 && b < 210 && r > b + 35;
        case Hue::Brown: return r < 150 && r > b + 15 && g < 120;
        case Hue::Purple: return r > g + 40 && b > g + 60;
    }
    return false;
}

// A probe: a point of a picture in the coordinates of what the screen places (a panel, a
// dialog, a title), and the colour family it must show there.
struct Probe {
    const char* what;
    float x, y;
    Hue hue;
};

// Where a screen puts a laid-out thing at a visible width: its local (0, 0) at `origin`,
// scaled by `scale` (the common scale s of that width).
struct Placement {
    float ox, oy, scale;
};

// The width a test draws at, and the drawing.
class Picture {
public:
    explicit Picture(int visibleWidth) : width(visibleWidth) {
        GLView* view = Director::getInstance()->getOpenGLView();
        view->setFrameSize(static_cast<float>(visibleWidth) / 2, 640);
        view->setDesignResolutionSize(800, 1280, ResolutionPolicy::FIXED_HEIGHT);
        VisibleRect::s_visibleRect = Rect();  // the common scale is read from the view once
        screen = std::make_unique<sdl::OffscreenRenderer>(visibleWidth / 2, 640);
        valid = screen->isValid();
        if (valid) screen->attach();
    }
    ~Picture() {
        if (screen && valid) screen->detach();
        VisibleRect::s_visibleRect = Rect();
    }
    void draw(const std::string& name) {
        screens_render::drawAndSave(*screen, screens_render::pictureDir() + name + "_" + std::to_string(width) + ".png",
                                    image);
    }
    float s() const { return static_cast<float>(width) / 800; }
    // A thing laid out at 800 around the visible centre and scaled by s about it (the dialogs).
    Placement centred() const { return {width / 2.0f - 400 * s(), 640 - 640 * s(), s()}; }
    Placement at(float x, float y) const { return {x, y, s()}; }
    // The pixel under a design point of the visible area.
    Rgb pixel(float x, float y) const {
        int px = static_cast<int>(std::lround(x / 2)), py = static_cast<int>(std::lround((1280 - y) / 2));
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) return {-1, -1, -1};
        const uint8_t* p = &image.rgba[(static_cast<size_t>(py) * image.width + px) * 4];
        return {p[0], p[1], p[2]};
    }
    void expect(const Placement& where, const std::vector<Probe>& probes) const {
        for (const Probe& p : probes) {
            float x = where.ox + p.x * where.scale, y = where.oy + p.y * where.scale;
            Rgb c = pixel(x, y);
            EXPECT_TRUE(isHue(c, p.hue)) << p.what << " at (" << x << ", " << y << ") of width " << width
                                         << " should be " << hueName(p.hue) << ", is (" << c.r << ", " << c.g << ", "
                                         << c.b << ")";
        }
    }
    // Some pixel of the box (local corners x0, y0 to x1, y1) shows the hue: text on a plate.
    void expectSomewhere(const Placement& where, const char* what, float x0, float y0, float x1, float y1,
                         Hue hue) const {
        int found = 0;
        for (float y = y0; y <= y1; y += 1)
            for (float x = x0; x <= x1; x += 1)
                found += isHue(pixel(where.ox + x * where.scale, where.oy + y * where.scale), hue);
        EXPECT_GT(found, 3) << what << " shows no " << hueName(hue) << " at width " << width;
    }

    // The widest run of whole columns of the box (local x0 to x1, y0 to y1) that show only the
    // hue, in local points: the space between two words on a plate.
    float clearRun(const Placement& where, float x0, float y0, float x1, float y1, Hue hue) const {
        float best = 0, run = 0;
        for (float x = x0; x <= x1; x += 0.5f) {
            bool clear = true;
            for (float y = y0; y <= y1 && clear; y += 0.5f)
                clear = isHue(pixel(where.ox + x * where.scale, where.oy + y * where.scale), hue);
            run = clear ? run + 0.5f : 0;
            best = std::max(best, run);
        }
        return best;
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
        // the panel (600 x 460) centred 300 above the visible centre in the round controller's
        // space (the play screen lowers the controller under its display), scaled by s
        const float s = picture.s();
        const Vec2 centre = top->convertToWorldSpace(Vec2(width / 2.0f, 640 + 300));
        const Placement panel = picture.at(centre.x - 300 * s, centre.y - 230 * s);
        picture.expect(panel, {
                                  {"the panel's paper", 80, 300, Hue::Cream},
                                  {"the panel's wooden frame", 12, 230, Hue::Wood},
                                  {"the +5 badge", 258, 318, Hue::Green},
                                  {"the coin bar", 380, 222, Hue::Brown},
                                  {"the plus of the coin shop", 422, 204, Hue::Green},
                                  {"the play-on button", 58, 98, Hue::Green},
                                  {"the coin of the price", 125, 81, Hue::Gold},
                                  {"the give-up button", 343, 98, Hue::Red},
                              });
        // the price is written on the play-on button (light text on its green)
        picture.expectSomewhere(panel, "the price", 158, 70, 200, 92, Hue::Gold);

        top->menuCloseTipCallback(nullptr);
        advance(0.6f);
        picture.draw("panel_failed_title");
        // the title, drawn around its origin, 200 above the visible centre in the controller's space
        const Vec2 t = top->convertToWorldSpace(Vec2(width / 2.0f, 640 + 200));
        const Placement title = picture.at(t.x, t.y);
        picture.expect(title, {
                                  {"the ribbon", -210, -55, Hue::Red},
                                  {"the mascot's cheek", 20, 60, Hue::Skin},
                                  {"the rain cloud", 60, 40, Hue::Sky},
                              });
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
        // the dialog, laid out around its centre, at the visible centre scaled by s
        const Placement dialog = picture.at(width / 2.0f, 640);
        picture.expect(dialog, {
                                   {"the play button", -110, -372, Hue::Green},
                                   {"the close button", 278, 402, Hue::Red},
                                   {"the ribbon", -200, 440, Hue::Green},
                                   {"the panel's paper", -280, -300, Hue::Cream},
                                   {"the ice target's icon", 0, 55, Hue::Blue},
                               });

        ASSERT_TRUE(fillRoundState(100));
        show(TipScene::createScene(), 1.0f);
        picture.draw("probe_tip_level100");
        // "LEVEL" and "100" a space apart: a band of the ribbon's green between them
        EXPECT_GE(picture.clearRun(dialog, -20, 418, 60, 446, Hue::Green), 12.0f) << "LEVEL100 at width " << width;

        ASSERT_TRUE(fillRoundState(8));
        TopGame::win = false;
        show(OverScene::createScene(), 1.0f);
        picture.draw("probe_over_lost");
        // the result is laid out at 800 x 1280 and scaled about the visible centre
        picture.expect(picture.centred(), {
                                              {"the replay button", 290, 330, Hue::Green},
                                              {"the failure ribbon", 190, 1030, Hue::Red},
                                              {"the panel's paper", 150, 450, Hue::Cream},
                                              {"the ice target's icon", 400, 570, Hue::Blue},
                                              {"the crying mascot's cheek", 420, 771, Hue::Skin},
                                          });

        ASSERT_TRUE(fillRoundState(8));
        TopGame::win = true;
        TopGame::m_star = 2;
        TopGame::m_game_score_sum = 40;
        show(OverScene::createScene(), 3.0f);
        picture.draw("probe_over_won");
        picture.expect(picture.centred(), {
                                              {"the next button", 290, 330, Hue::Green},
                                              {"the first star", 265, 805, Hue::Gold},
                                              {"the second star", 400, 840, Hue::Gold},
                                              {"the success ribbon", 190, 1030, Hue::Green},
                                          });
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
        const float s = picture.s();
        // the settings node sits at (W / 8, H / 10); its panel (140 x 380) stands on it, 46 up
        const Placement panel = picture.at(width / 8.0f - 70 * s, 128 + 46 * s);
        picture.expect(panel, {
                                  {"the panel's cream", 22, 200, Hue::Cream},
                                  {"the panel's rim", 12, 200, Hue::Wood},
                                  {"the music button", 70, 290, Hue::Orange},
                              });
        // the labels are dark on the cream, and the rim beside them is not written over
        picture.expectSomewhere(panel, "Music On", 30, 255, 110, 270, Hue::Brown);
        picture.expectSomewhere(panel, "Sound On", 30, 133, 110, 148, Hue::Brown);
        picture.expect(panel, {{"the rim left of Music On", 12, 262, Hue::Wood},
                               {"the rim right of Music On", 128, 262, Hue::Wood},
                               {"the rim left of Sound On", 12, 140, Hue::Wood},
                               {"the rim right of Sound On", 128, 140, Hue::Wood}});
        picture.expect(picture.at(width / 8.0f, 128), {{"the settings button", 0, -40, Hue::Blue}});
        picture.expect(picture.at(width / 2.0f + 300, 128), {{"the more-games button", -30, -30, Hue::Purple}});
    }
}
