// The level map's three sky pictures are held in 16 bits; every other picture stays RGBA.
#include <string>

#include "LevelsScene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "front_fixture.h"

using namespace engine;
using front_test::FrontTest;

namespace {

using PixelFormat = Texture2D::PixelFormat;

TEST_F(FrontTest, TheMapsSkiesAreHeldIn16BitsAndTheDefaultComesBack) {
    LevelsScene* map = openMap();
    ASSERT_NE(map, nullptr);
    // The default pixel format is shared by every texture loaded later, so it must read AUTO again
    // once the map is built, or later pictures would lose colour depth too.
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), PixelFormat::AUTO);
    ASSERT_EQ(map->m_map_bg->getChildren().size(), 3u);
    float y = 0;
    for (Node* child : map->m_map_bg->getChildren()) {
        auto* sky = dynamic_cast<Sprite*>(child);
        ASSERT_NE(sky, nullptr);
        ASSERT_NE(sky->getTexture(), nullptr);
        EXPECT_EQ(sky->getTexture()->getPixelFormat(), PixelFormat::RGB565) << sky->getTexture()->getPath();
        // RGB565 takes two bytes a pixel: 800 x 1280 x 2 = 2,048,000 bytes, half of what RGBA8888
        // would need.
        EXPECT_EQ(sky->getTexture()->getPixelsSize(), 800u * 1280 * 2);
        // y sums the heights of the skies already visited, so each sky must start exactly where
        // the one before it ends.
        EXPECT_EQ(sky->getPosition().y, y);
        y += sky->getContentSize().height;
    }
    for (Node* island : map->m_islands) {
        auto* sprite = dynamic_cast<Sprite*>(island);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTexture()->getPixelFormat(), PixelFormat::RGBA8888) << sprite->getTexture()->getPath();
    }
}

}  // namespace
