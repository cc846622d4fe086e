// Each dialog drawn offscreen into a PNG (in the build's screens/ folder, for people to
// look at), with a few pixels checked where the dialog must show its own colours.
#include <sys/stat.h>

#include "GameScene.h"
#include "OverScene.h"
#include "TipScene.h"
#include "TopGame.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/sdl/Offscreen.h"
#include "screens/dialogs_fixture.h"
#include "screens/render_support.h"

using namespace engine;
using dialogs_test::DialogsTest;

namespace {

struct Rgb {
    int r, g, b;
};

// Draws into memory at half the design size. A test calls render first and then reads the kept
// picture with at(). Colours are compared with wide margins, so small changes of shading pass.
class RenderTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        // The size is tied to at(), which halves design coordinates; changing one means changing
        // the other.
        screen = std::make_unique<sdl::OffscreenRenderer>(400, 640);
        ASSERT_TRUE(screen->isValid());
        screen->attach();
    }
    void TearDown() override {
        // The renderer goes before the base fixture is taken down, the reverse of the order in
        // SetUp.
        screen.reset();
        DialogsTest::TearDown();
    }
    // Draws the running scene, saves it as screens/<name>.png and keeps the picture.
    void render(const std::string& name) {
        step();
        screens_render::drawAndSave(*screen, screens_render::pictureDir() + name + ".png", picture);
    }
    // The pixel under a point of the design (800 x 1280 on the 400 x 640 frame).
    Rgb at(float x, float y) const {
        // Design y runs upwards and picture rows run down from the top, hence the subtraction. The
        // point (375, 665) becomes column 187, row 307. It must lie inside the frame: x from 0 to
        // below 800, y above 0 and up to 1280.
        int px = static_cast<int>(x / 2), py = static_cast<int>((1280 - y) / 2);
        // Four bytes a pixel, row after row; the fourth, alpha, is left out of the result.
        const uint8_t* p = &picture.rgba[(static_cast<size_t>(py) * picture.width + px) * 4];
        return {p[0], p[1], p[2]};
    }
    Vec2 centreOf(const std::string& name) const {
        Node* node = find(name);
        if (!node) return Vec2(-1, -1);
        Size s = node->getContentSize();
        return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    bool greenAt(const std::string& name) const {
        Vec2 p = centreOf(name);
        // Read 20 design units below the centre, which is ten rows in the picture. Green has to
        // lead both red and blue by more than 30.
        Rgb c = at(p.x, p.y - 20);
        return c.g > c.r + 30 && c.g > c.b + 30;
    }

    std::unique_ptr<sdl::OffscreenRenderer> screen;
    // Replaced by each render; at() reads whichever picture was drawn last.
    Image picture;
};

}  // namespace

TEST_F(RenderTest, TheLevelStartDialog) {
    openStartDialog(3);
    TopGame::m_star = 2;
    // The dialog already open was built before the stars were set, so a new one is made to show
    // two of them.
    show(TipScene::createScene());
    render("dialogs_tip");
    EXPECT_TRUE(greenAt("btn_play"));
    // A lit star is yellow: strong red and green, little blue.
    Rgb star = at(centreOf("star1").x, centreOf("star1").y - 16);
    EXPECT_GT(star.r, 200);
    EXPECT_GT(star.g, 150);
    EXPECT_LT(star.b, 120);
}

TEST_F(RenderTest, TheStartPopUps) {
    openStartDialog(10);
    auto* dialog = dynamic_cast<TipScene*>(running()->getChildren().back());
    ASSERT_NE(dialog, nullptr);
    dialog->clickTool("dlg_btn_play.png", "dlg_btn_play.png", 0, 0, "dlg_coin_badge.png", "dlg_add_moves.png",
                      "dlg_prop_bomb.png");
    advance(0.5f);
    render("dialogs_popup_booster");
    // The booster offer is closed and given time to go, so the second picture holds the lives
    // pop-up alone.
    dialog->menuCloseTipCallback(nullptr);
    advance(0.5f);
    dialog->toolLives("bg_n.png", "dlg_btn_play.png", "dlg_btn_play.png", 0);
    advance(0.5f);
    render("dialogs_popup_lives");
    // A fixed design point, so moving the heart on the pop-up means changing these numbers too.
    Rgb heart = at(375, 665);
    EXPECT_GT(heart.r, 180);
    EXPECT_LT(heart.g, 120);
}

TEST_F(RenderTest, ThePauseDialogOverThePlayScreen) {
    openStartDialog(3);
    show(GameScene::createScene(), 1.5f);
    pause();
    ASSERT_EQ(top(), "PauseScene") << scenes();
    render("dialogs_pause");
    EXPECT_TRUE(greenAt("bt_resume"));
}

TEST_F(RenderTest, TheResultDialogWonAndLost) {
    // The last list goes with the targets in order: 12 of 12 and 20 of 20 here, while the lost
    // round below has 12 of 12, 11 of 20 and 0 of 5.
    setRound(3, {{3, 12}, {1, 20}}, {12, 20});
    TopGame::win = true;
    TopGame::m_star = 3;
    TopGame::m_game_score_sum = 150;
    show(OverScene::createScene(), 3.0f);
    render("dialogs_over_won");
    EXPECT_TRUE(greenAt("bt_next_level"));

    setRound(3, {{3, 12}, {1, 20}, {7, 5}}, {12, 11, 0});
    TopGame::win = false;
    show(OverScene::createScene(), 1.0f);
    render("dialogs_over_lost");
    EXPECT_TRUE(greenAt("btn_replay"));

    // The win flag is still false from the round above. This picture is saved for looking at, with
    // no pixel checked.
    setRound(10, {{1, 30}, {2, 30}}, {21, 30});
    show(OverScene::createScene(), 1.0f);
    render("dialogs_over_battle");
}
