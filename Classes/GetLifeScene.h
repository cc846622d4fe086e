#ifndef QUILL_GETLIFESCENE_H
#define QUILL_GETLIFESCENE_H

#include "engine/Layer.h"
#include "engine/Scene.h"

// TEMPORARY: the lives shop until it is built: an empty scene that pops itself on a tap.
class GetLifeScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(GetLifeScene)
    bool init() override;
};

#endif
