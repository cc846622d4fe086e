#pragma once

#include "engine/Layer.h"
#include "engine/Scene.h"

namespace engine {
class RenderTexture;
}

// The pause dialog, pushed over a snapshot of the play screen: resume, retry and exit
// (each of those two spends a life), and the music and sound switches.
class PauseScene : public engine::Layer {
public:
    // The snapshot (flipped when it is a render target's picture) under a new pause layer.
    static engine::Scene* scene(engine::RenderTexture* snapshot, bool flip);
    ENGINE_CREATE_FUNC(PauseScene)
    bool init() override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    void menuCloseCallback(engine::Ref* sender);
    void menuReplay(engine::Ref* sender);
    void menuMenuCallback(engine::Ref* sender);
    void menuClickMusic(engine::Ref* sender);
    void menuClickSound(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuMoreGameCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuNextCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuFacebookCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuSettingCallback(engine::Ref* sender);

    engine::Node* m_close_music = nullptr;
    engine::Node* m_close_sound = nullptr;
    engine::Node* m_lab_music = nullptr;
    engine::Node* m_lab_sound = nullptr;

private:
    // Pops the dialog once; a second tap or key in the same frame changes nothing.
    void closeDialog();
    // Gives the round up: a life, the dialog popped and the play screen replaced by `next`.
    void abandonRound(engine::Scene* next);
    void showMusic(bool on);
    void showSound(bool on);

    // The scene the dialog covers (the play screen), so giving up can clean it away.
    engine::RefPtr<engine::Scene> m_covered;
    bool m_leaving = false;
};
