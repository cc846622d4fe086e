#pragma once

#include <string>

#include "engine/Layer.h"
#include "engine/Scene.h"

// The coin shop: five packs sold by the host's store. A pack tap asks the host to sell
// it and leaves the shop open; the coins arrive with the host's answer
// (MyJniHelper::responseBuyResult). Pushed over its opener, popped by its close button.
class BuyGoldScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(BuyGoldScene)
    ~BuyGoldScene() override;
    bool init() override;
    void update(float dt) override;

    void menuBuy0Callback(engine::Ref* sender);
    void menuBuy1Callback(engine::Ref* sender);
    void menuBuy2Callback(engine::Ref* sender);
    void menuBuy3Callback(engine::Ref* sender);
    void menuBuy4Callback(engine::Ref* sender);
    void menuCloseCallback(engine::Ref* sender);
    void buyGold(std::string productId);

    // Wired to no control: crediting here beside the host's answer would pay twice
    // (and by the other table, buyGoldNum).
    // The spelling is kept: the game's interface names it so.
    // Unused: kept because the game's interface names it.
    void seltResultHandle(bool ok);
    // Unused: kept because the game's interface names it.
    void menuClickFacebookCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuClickTwitterCallback(engine::Ref* sender);

    static constexpr int kPacks = 5;
    static int buyGoldIndex;
    static const char* const buyGoldId[kPacks];
    static const int buyGoldNum[kPacks];
    static const int buyGoldPrice[kPacks];

private:
    void buyPack(engine::Ref* sender, int index);
    // Once the close has started every further tap is ignored, so it pops only once.
    bool m_closing = false;
};
