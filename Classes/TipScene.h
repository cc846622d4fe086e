#pragma once

#include "NodeTags.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

// The level-start dialog: the level, its targets and stars, the extra-moves booster,
// play (given a life), close and the share buttons; and two pop-ups of its own that
// nothing opens yet (a booster offer and the lives timer).
class TipScene : public engine::Layer {
public:
    static constexpr int kPopupTag = tags::kPopup;

    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(TipScene)
    ~TipScene() override;
    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    void menuPlayCallback(engine::Ref* sender);
    void menuCloseCallback(engine::Ref* sender);
    void menuToolCallback(engine::Ref* sender, int slot);
    void menuFacebookCallback(engine::Ref* sender);
    void menuGoogleCallback(engine::Ref* sender);

    // True when one of the level's targets is a chick or a sunflower bloom.
    // Unused: kept because the game's interface names it.
    static bool canUseFertilizer();
    // Unused: kept because the game's interface names it.
    void setFacebookGroup();

    // The booster offer: buy button pictures, two numbers it does not use, and the
    // pictures of the banner, the turning halo and the plate.
    // Unused: kept because the game's interface names it.
    void clickTool(const char* buyNormal, const char* buyPressed, int, int, const char* banner, const char* booster,
                   const char* plate);
    // The lives pop-up: its panel, the buy button pictures, and a number it does not use.
    // Unused: kept because the game's interface names it.
    void toolLives(const char* panel, const char* buyNormal, const char* buyPressed, float);
    void menuBuyCallback(engine::Ref* sender);
    void menuBuyLivesCallback(engine::Ref* sender);
    void menuCloseTipCallback(engine::Ref* sender);

    // Tool number the booster offer's buy button records.
    int m_tool_type = 0;
    // Z-order of the next node a pop-up adds; above the scene file's root at 0.
    int m_zorder = 1;
    // The ticks of the three booster slots; the first one's visibility is the choice.
    engine::Node* m_prop_tick[3] = {nullptr, nullptr, nullptr};

private:
    bool popupOpen() const { return getChildByTag(kPopupTag) != nullptr; }
    // Shrinks the open pop-up away and removes it.
    void closePopup();
    // Replaces the dialog's scene once; a second tap while it fades changes nothing.
    bool leave();
    // Pushes a shop over the dialog once; taps before it shows open no second one.
    void openShop(engine::Scene* shop);

    bool m_leaving = false;
    bool m_shop_pending = false;
};
