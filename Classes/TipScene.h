#ifndef QUILL_TIPSCENE_H
#define QUILL_TIPSCENE_H

#include "engine/Layer.h"
#include "engine/Scene.h"

// TEMPORARY: the level-start dialog until it is built: a tap starts the round.
class TipScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(TipScene)
    bool init() override;
};

#endif
