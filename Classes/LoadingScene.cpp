#include "LoadingScene.h"

engine::Scene* LoadingScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (!scene)
        return nullptr;
    if (LoadingScene* layer = LoadingScene::create())
        scene->addChild(layer);
    return scene;
}

// TEMPORARY: nothing to load yet.
bool LoadingScene::init()
{
    return engine::Layer::init();
}
