#include "KernelGame.h"

#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

ParticleSystem* KernelGame::setupParticular(int type) {
    struct Tint {
        int type;
        const char* image;
        Color4F colour;
    };
    static const Tint tints[] = {
        {1, "blue_0.png", {0, 0, 1, 1}},   {2, "green_0.png", {0, 1, 0, 1}},  {3, "red_0.png", {1, 0, 0, 1}},
        {4, "purple_0.png", {1, 0, 1, 1}}, {5, "yellow_0.png", {1, 1, 0, 1}}, {33, "purple_0.png", {1, 0, 1, 1}},
    };
    Tint chosen{0, "level_star.png", {1, 1, 0, 1}};
    for (const Tint& t : tints) {
        if (t.type == type) chosen = t;
    }
    ParticleSun* sun = ParticleSun::create();
    if (!sun) return nullptr;
    // The pieces are sheet frames, not files: take the frame's region when the sheet holds it.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(chosen.image))
        sun->setTextureWithRect(frame->getTexture(), frame->getRect());
    else if (Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(chosen.image))
        sun->setTexture(texture);
    sun->setStartColor(chosen.colour);
    sun->setEndColor(Color4F(1, 1, 1, 0));
    sun->setStartSize(30);
    sun->setEndSize(20);
    sun->setLife(0.3f);
    // the preset runs for ever: give it an end so it can go by itself
    sun->setDuration(0.3f);
    sun->setAutoRemoveOnFinish(true);
    return sun;
}
