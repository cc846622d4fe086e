#pragma once

#include "engine/Layer.h"
#include "engine/Scene.h"

namespace engine {
class RenderTexture;
namespace ui {
class Widget;
}
}  // namespace engine

// The settings dialog: music, sound-effect and notification switches and a cancel
// button, over a darkened snapshot of the screen that pushed it.
class SettingScene : public engine::Layer {
public:
    // The snapshot (flipped vertically when `flip`), then the dialog above it.
    static engine::Scene* scene(engine::RenderTexture* snapshot, bool flip);
    ENGINE_CREATE_FUNC(SettingScene)
    bool init() override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    void menuMusicMenuCallback(engine::Ref* sender);
    void menuSoundMenuCallback(engine::Ref* sender);
    void menuNotificationMenuCallback(engine::Ref* sender);
    void menuCloseCallback(engine::Ref* sender);

    // The level background of a level; levels outside 1 to 100 take the nearest island's.
    static const char* levelBackground(int level);

private:
    void close();

    // Point into the scene file's tree, which the layer owns.
    engine::ui::Widget* m_bt_sound_on = nullptr;
    engine::ui::Widget* m_bt_music_on = nullptr;
    engine::ui::Widget* m_bt_notification_on = nullptr;
    engine::ui::Widget* m_bt_sound_off = nullptr;
    engine::ui::Widget* m_bt_music_off = nullptr;
    engine::ui::Widget* m_bt_notification_off = nullptr;
    // Set once a close has started: further taps and keys are ignored, so it pops once.
    bool m_closing = false;
};
