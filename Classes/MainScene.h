#pragma once

#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/scenefile/SceneFile.h"

namespace engine {
class LayerColor;
class ParticleSystem;
}  // namespace engine

// The home screen: the home picture for 2 s, then the level map, or the end of the
// game once the map asked for it. It takes no input; its handlers are kept whole
// although no control of the game reaches them. When the stored settings cannot keep
// the player's progress (a folder that takes no file, a file that cannot be read, a
// damaged file moved aside), it shows a notice that says so and waits for its OK.
class MainScene : public engine::Layer {
public:
    // Set by the map's back key and exit button; never reset.
    static bool do_exit;

    static engine::Scene* createScene();
    // The pictures the home screen shows.
    static engine::SceneFile::Pictures pictures();
    ENGINE_CREATE_FUNC(MainScene)
    ~MainScene() override;
    bool init() override;
    void update(float dt) override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    // Unused: kept because the game's interface names it.
    void menuPlayCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuMoreCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuRankCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuRateCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuFacebookCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuMusicCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuSoundCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuHelpCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuLoginCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuLogoutCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuClickVelkoCallback(engine::Ref* sender);

    // Unused: kept because the game's interface names it.
    void setupParticular();
    // The spelling is kept: the game's interface names it so.
    // Unused: kept because the game's interface names it.
    void showDailyReword();
    // Unused: kept because the game's interface names it.
    void menuCloseDailyRewardCallback(engine::Ref* sender);
    // Closes the notice; the map follows once the 2 s are over.
    void menuNoticeOkCallback(engine::Ref* sender);
    // The notice's words for what the store found; false when there is nothing to tell.
    static bool noticeText(const engine::StoreStatus& status, std::string& title, std::string& text);

    engine::Node* m_daily_win = nullptr;
    engine::LayerColor* m_mask_layer = nullptr;
    engine::Node* m_play_node = nullptr;
    engine::Size m_visible_size;
    engine::Vec2 m_visible_origin;
    engine::ParticleSystem* m_particle = nullptr;
    // The open notice ("home_notice"), null when none is shown.
    engine::Node* m_notice = nullptr;

private:
    void click();
    void showNotice(engine::Node* root);
    void leave();
    bool m_waited = false;  // the 2 s are over
};
