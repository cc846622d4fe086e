#ifndef QUILL_BUYGOLDSCENE_H
#define QUILL_BUYGOLDSCENE_H

#include "engine/Layer.h"
#include "engine/Scene.h"

// TEMPORARY: the coin shop until it is built: an empty scene that pops itself on a tap.
class BuyGoldScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(BuyGoldScene)
    bool init() override;
};

#endif
