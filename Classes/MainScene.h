#ifndef QUILL_MAINSCENE_H
#define QUILL_MAINSCENE_H

#include "engine/Layer.h"
#include "engine/Scene.h"

// TEMPORARY: the home screen until it is built: a tap opens the level map.
class MainScene : public engine::Layer {
public:
    static bool do_exit;
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(MainScene)
    bool init() override;
};

#endif
