/*
 * Looks up the running scene's first child and casts it, so a wrong screen yields null, not a
 * crash.
 */
#pragma once
#include "engine/Director.h"
#include "engine/Scene.h"

namespace front_test {

template <typename T>
T* FrontTest::runningLayer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front());
}

}  // namespace front_test
