#pragma once

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Scene.h"

namespace norrim {

// The full-screen promotion: the picture's menu under a close button.
class AdScene : public engine::Layer {
public:
    ENGINE_CREATE_FUNC(AdScene);
    static engine::Scene* scene(engine::Menu* menu);

    bool init() override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void menuCloseCallback(engine::Ref* sender);
};

}  // namespace norrim
