#pragma once

#include <set>
#include <string>

#include "engine/Layer.h"
#include "engine/Scene.h"

namespace engine {
namespace ui {
class LoadingBar;
}
}  // namespace engine

// The first screen: preloads the game's pictures through the texture cache while a
// bar fills, registers the sprite sheets early, and fades to the home screen.
class LoadingScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(LoadingScene)
    LoadingScene();
    ~LoadingScene() override;
    bool init() override;

    // Issues every picture request in one pass (scheduled once, 0.1 s after creation).
    void loadCache(float dt);
    // One completion per request, on the main thread; the texture is not used.
    void loadingCallBack(engine::Ref* texture);

    // The pictures requested, in request order.
    static const char* const kPreloads[];
    static const int kPreloadCount;
    // The sprite sheets registered at the fifth completion (property list and picture:
    // the name with ".plist" and ".png").
    static const char* const kSheets[6];
    // The requested pictures that are decoded as they load: the sheets and what the home
    // screen and the map show as they open. The others enter the cache with their sizes
    // alone and are decoded when a later screen first draws them.
    static std::set<std::string> decodedAhead();

    engine::ui::LoadingBar* m_loading_bar = nullptr;
    int m_current_num = 0;
    int m_total_num = 200;
    std::string m_sheet_names[10];

private:
    std::set<std::string> m_decoded;  // decodedAhead(), worked out once at creation
};
