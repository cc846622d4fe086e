#ifndef QUILL_OVERSCENE_H
#define QUILL_OVERSCENE_H

#include "engine/Layer.h"
#include "engine/Scene.h"

// TEMPORARY: an empty result dialog until the dialogs are built; it logs the
// round it was opened for.
class OverScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(OverScene)
    bool init() override;
};

#endif
