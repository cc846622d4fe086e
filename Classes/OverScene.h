#pragma once

#include "NodeTags.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

// The result dialog at the end of every round: the success panel (score count-up and
// stars, next, ranking, share) or the failure panel (a life spent, the targets with
// ticks and crosses, replay given a life); close to the level map in both.
class OverScene : public engine::Layer {
public:
    static constexpr int kRootTag = tags::kDialogRoot;

    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(OverScene)
    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    void initSuccess(engine::Node* panel, int);
    void initFailure(engine::Node* panel, int);
    void updateScore(float dt);
    void setFacebookGroup();

    void menuCloseCallback(engine::Ref* sender);
    void menuNextCallback(engine::Ref* sender);
    void menuRankCallback(engine::Ref* sender);
    void menuFacebookCallback(engine::Ref* sender);
    void menuReplayCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuMenuCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuShareCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuRateCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuGoogleCallback(engine::Ref* sender);

    // Result dialogs opened since the program started; every third shows the full advert.
    static int dialogsOpened();

    int m_score_shown = 0;
    engine::Node* m_lab_score = nullptr;

private:
    // Replaces the dialog's scene once; a second tap while it fades changes nothing.
    void leaveTo(engine::Scene* next);

    bool m_leaving = false;
    // A lives shop is on its way over the dialog; taps before it shows open no second one.
    bool m_shop_pending = false;
};
