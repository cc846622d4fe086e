// A tall board drawn offscreen into a PNG (the build's screens/ folder, for people to look
// at), with colours probed where the layout puts a cell, the display and the booster bar:
// a board or a picture that moves or goes missing fails.
#include <cstdint>
#include <ostream>
#include <string>

#include "play_fixture.h"
#include "screens/render_support.h"

using namespace engine;
using namespace playtest;

namespace {

struct Rgb {
    int r, g, b;
};

std::string show(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool red(const Rgb& c) { return c.r > 170 && c.r > c.g + 80 && c.r > c.b + 80; }
bool blue(const Rgb& c) { return c.b > 150 && c.r < 120 && c.b > c.g; }
// The planks of the display and of the booster bar.
bool wood(const Rgb& c) { return c.r > 90 && c.r > c.g + 25 && c.g > c.b + 15 && c.b < 110; }
// The pause button.
bool orange(const Rgb& c) { return c.r > 200 && c.g > 100 && c.g < 210 && c.r > c.b + 100; }

struct TallBoard {
    int level;
    int width;    // visible width
    float scale;  // the board's scale: the room it has over its 78-unit cells
    float top;    // the board's top edge, where the display stands
};

const TallBoard kBoards[] = {
    // eleven rows under a display at 1050, centred at 660: 390 / (11 x 39)
    {46, 800, 390.0f / 429, 1050},
    // ten columns on a 720 screen less 8 at each side: 352 / (10 x 39)
    {100, 720, 352.0f / 390, 660 + 11 * 39 * 352.0f / 390},
};

void PrintTo(const TallBoard& b, std::ostream* out) { *out << "level " << b.level << " at width " << b.width; }

class PlayRenderTest : public PlayScreenTest, public ::testing::WithParamInterface<TallBoard> {
protected:
    void SetUp() override {
        frame = Size(GetParam().width / 2.0f, 640);
        PlayScreenTest::SetUp();
    }
    // The pixel under a design point (the frame is half the design size).
    Rgb at(float x, float y) const {
        int px = static_cast<int>(x / 2), py = static_cast<int>((1280 - y) / 2);
        const uint8_t* p = &picture.rgba[(static_cast<size_t>(py) * picture.width + px) * 4];
        return {p[0], p[1], p[2]};
    }
    // Where the layout puts a cell's centre.
    Vec2 cell(int row, int col) const {
        const TallBoard& b = GetParam();
        float pitch = KernelGame::kTile * b.scale;
        return Vec2(b.width / 2.0f + (col - (board->getCol() - 1) / 2) * pitch,
                    660 + (row - (board->getRow() - 1) / 2) * pitch);
    }
    Image picture;
};

}  // namespace

TEST_P(PlayRenderTest, TheTallBoardIsWholeBetweenTheDisplayAndTheBoosterBar) {
    const TallBoard& b = GetParam();
    openLevel(b.level);
    ASSERT_EQ(board->getRow(), 11);
    EXPECT_NEAR(board->getScale(), b.scale, 1e-4);
    advance(4.2f);  // past the target overview
    int top = static_cast<int>(board->getRow()) - 1, right = static_cast<int>(board->getCol()) - 2;
    put(top, 1, BOX_TYPE_RED);
    put(0, right, BOX_TYPE_BLUE);
    step();
    sdl::OffscreenRenderer renderer(static_cast<int>(frame.width), static_cast<int>(frame.height));
    ASSERT_TRUE(renderer.isValid());
    renderer.attach();
    screens_render::drawAndSave(
        renderer,
        screens_render::pictureDir() + "play_level" + std::to_string(b.level) + "_" + std::to_string(b.width) + ".png",
        picture);
    renderer.detach();
    ASSERT_FALSE(picture.rgba.empty());

    float s = b.width / 800.0f;
    struct Probe {
        const char* what;
        Vec2 where;
        bool (*looks)(const Rgb&);
    };
    const Probe probes[] = {
        {"the top row's red piece", cell(top, 1), red},
        {"the bottom row's blue piece", cell(0, right), blue},
        {"the display's plank just above the board", Vec2(b.width / 2.0f + 345 * s, b.top + 20 * s), wood},
        {"the display's pause button", Vec2(b.width / 2.0f + 348 * s, b.top + 188 * s), orange},
        {"the booster bar's plank", Vec2(b.width / 2.0f, 40 * s), wood},
    };
    for (const Probe& p : probes) {
        Rgb c = at(p.where.x, p.where.y);
        EXPECT_TRUE(p.looks(c)) << p.what << " at (" << p.where.x << ", " << p.where.y << ") shows " << show(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayRenderTest, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<TallBoard>& info) {
                             return "Level" + std::to_string(info.param.level) + "Width" +
                                    std::to_string(info.param.width);
                         });
