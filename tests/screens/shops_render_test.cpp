// The coin shop, the lives shop and the settings dialog drawn offscreen to pictures
// (written beside the build for people to look at): every picture they name is found,
// and their panels and buttons stand out from the darkened background.
#include <gtest/gtest.h>

#include <functional>

#include "BuyGoldScene.h"
#include "GetLifeScene.h"
#include "SettingScene.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "screens/render_support.h"
#include "screens/shops_fixture.h"

using namespace engine;

namespace shopstest {
namespace {

struct RenderCase {
    const char* picture;
    std::function<Scene*()> make;
    std::vector<const char*> widgets;
};

class ShopsRenderTest : public ShopsTest {};

Color4B pixelAt(const Image& image, Vec2 design) {
    // 400 x 640 frame for the 800 x 1280 design; the picture's top row first.
    const int x = static_cast<int>(design.x / 2);
    const int y = image.height - 1 - static_cast<int>(design.y / 2);
    const uint8_t* p = image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

int brightness(const Color4B& c) { return c.r + c.g + c.b; }

TEST_F(ShopsRenderTest, EachScreenDrawsItsPanelAndButtonsWithNothingMissing) {
    startEconomy();
    const RenderCase cases[] = {
        {"shops_coin.png",
         [] { return BuyGoldScene::createScene(); },
         {"bt_cion_01", "bt_cion_02", "bt_cion_03", "bt_cion_04", "bt_cion_05", "btn_close"}},
        {"shops_lives.png",
         [] { return GetLifeScene::createScene(); },
         {"btn_buy_max", "btn_buy_nolimit", "btn_buy_10life", "btn_close", "life_10life"}},
        {"settings_dialog.png",
         [] { return SettingScene::scene(nullptr, true); },
         {"bt_setting_on_00", "bt_setting_on_01", "bt_setting_on_02", "bt_cancel"}},
    };
    const std::string dir = screens_render::pictureDir();
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.picture);
        harness->clearLogs();
        open(c.make());
        Image image;
        ASSERT_NO_FATAL_FAILURE(screens_render::drawAndSaveOnce(dir + c.picture, image));

        for (const std::string& line : harness->logs()) {
            EXPECT_EQ(line.find("no sprite frame"), std::string::npos) << line;
            EXPECT_EQ(line.find("not found"), std::string::npos) << line;
            EXPECT_EQ(line.find("did not load"), std::string::npos) << line;
            EXPECT_EQ(line.find("has no button"), std::string::npos) << line;
        }
        // The darkened background at a corner, the bright panel and buttons in the middle.
        const int corner = brightness(pixelAt(image, Vec2(6, 6)));
        EXPECT_LT(corner, 3 * 110) << "the background is darkened";
        for (const char* name : c.widgets) {
            Node* node = find(name);
            ASSERT_NE(node, nullptr);
            ASSERT_TRUE(node->isVisible()) << name;
            const Color4B px = pixelAt(image, centreOf(node) + Vec2(0, -node->getContentSize().height / 4));
            EXPECT_GT(brightness(px), corner + 120) << name << " stands out from the background";
        }
        Director::getInstance()->popScene();
        harness->step(2);
    }
}

}  // namespace
}  // namespace shopstest
