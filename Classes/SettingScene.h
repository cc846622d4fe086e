#ifndef QUILL_SETTINGSCENE_H
#define QUILL_SETTINGSCENE_H

#include "engine/Layer.h"
#include "engine/Scene.h"

namespace engine {
class RenderTexture;
}

// TEMPORARY: the settings dialog until it is built: the snapshot beneath it,
// popped by a tap.
class SettingScene : public engine::Layer {
public:
    static engine::Scene* scene(engine::RenderTexture* snapshot, bool flip);
    ENGINE_CREATE_FUNC(SettingScene)
    bool init() override;
};

#endif
