#ifndef QUILL_LEVELSSCENE_H
#define QUILL_LEVELSSCENE_H

#include "engine/Layer.h"
#include "engine/Scene.h"

// TEMPORARY: the level map until it is built: a tap fills the round of level 1 and opens its start dialog.
class LevelsScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(LevelsScene)
    bool init() override;
};

#endif
