#include "LoadingScene.h"

#include "KernelGame.h"
#include "UserInfo.h"

engine::Scene* LoadingScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (!scene)
        return nullptr;
    if (LoadingScene* layer = LoadingScene::create())
        scene->addChild(layer);
    return scene;
}

// TEMPORARY: nothing to load yet; only the stored sound switches are taken over,
// as every later screen expects of the first one.
bool LoadingScene::init()
{
    if (!engine::Layer::init())
        return false;
    KernelGame::music_on = UserInfo::getMusic();
    KernelGame::sound_on = UserInfo::getSound();
    return true;
}
