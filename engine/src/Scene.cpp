/*
 * Sets up a scene root that takes the window size and whose centred anchor does not shift its
 * position.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

Scene* Scene::create() { return createObject<Scene>(); }

Scene::Scene() {
    _isSceneRoot = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
