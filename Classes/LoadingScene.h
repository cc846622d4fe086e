#ifndef QUILL_LOADINGSCENE_H
#define QUILL_LOADINGSCENE_H

#include "engine/Layer.h"
#include "engine/Scene.h"

// TEMPORARY: the first scene is an empty layer until the loading screen is built.
class LoadingScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(LoadingScene)
    bool init() override;
};

#endif
