#ifndef QUILL_PAUSESCENE_H
#define QUILL_PAUSESCENE_H

#include "engine/Layer.h"
#include "engine/Scene.h"

namespace engine {
class RenderTexture;
}

// TEMPORARY: the pause dialog until the dialogs are built: the snapshot of the
// play screen, popped by a tap.
class PauseScene : public engine::Layer {
public:
    static engine::Scene* scene(engine::RenderTexture* snapshot, bool flip);
    ENGINE_CREATE_FUNC(PauseScene)
    bool init() override;
};

#endif
