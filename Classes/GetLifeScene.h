#pragma once

#include "engine/Layer.h"
#include "engine/Scene.h"

// The lives shop: a refill, an unlimited period and a larger maximum, paid with coins.
// A purchase the coins cover closes it at once; a shortfall opens the coin shop over it.
class GetLifeScene : public engine::Layer {
public:
    // Kind codes of the three offers.
    static constexpr int kFullLife = 3;
    static constexpr int kUnlimitedLife = 9;
    static constexpr int kMaxLife = 10;

    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(GetLifeScene)
    ~GetLifeScene() override;
    bool init() override;
    void onEnter() override;

    void menuBuyLifeCallback(engine::Ref* sender, int kind);
    void menuCloseCallback(engine::Ref* sender);
    // Wired to no control.
    // Unused: kept because the game's interface names it.
    void menuInviteFriendCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void inviteFriendResultHandle(bool ok);

private:
    void leave();
    // Set once the shop has started to close: further taps are ignored, so it pops once.
    bool m_closing = false;
    // Set while the coin shop it opened covers it (until the shop enters again).
    bool m_covered = false;
};
