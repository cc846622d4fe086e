#pragma once

#include <string>

#include "Level.h"
#include "engine/Node.h"

namespace engine {
class ActionTimeline;
class LayerColor;
class Sprite;
namespace ui {
class LoadingBar;
class TextBMFont;
}  // namespace ui
}  // namespace engine

// The round controller of the play screen: the round state (static), the heads-up
// display, a move spent per swap, target progress and stars, and the end of the round.
class TopGame : public engine::Node {
public:
    static constexpr int kSlots = 4;

    TopGame();
    ~TopGame() override;
    ENGINE_CREATE_FUNC(TopGame)
    bool init() override;

    static void setTopGame(TopGame* top) { m_topGame = top; }
    static TopGame* getTopGame() { return m_topGame; }

    void start();
    void updateScore();
    void updateWhere();
    bool checkWin();

    // End of round.
    void updateTimes(float dt);
    void showHeroTime();
    void showBuyStep();
    void showFail();
    // Unused: kept because the game's interface names it.
    void showWin();
    void toOverScene();
    void menuBuy5StepsCallback(engine::Ref* sender);
    void menuCloseTipCallback(engine::Ref* sender);
    void menuBuyGoldCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuCloseBuy5MovesCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuPauseCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void updatePowerBar(float dt) {}

    // Round state, filled by the level map and the level-start dialog.
    static int m_level;
    static int m_last_play_level;
    static bool m_battle;
    static int m_moves;
    static int m_init_moves;
    static _Target* m_targets;
    static int m_target_num;
    static int* m_scores;
    static int m_last_scores[20];
    static _Show* m_show;
    static int m_show_num;
    static int m_star;
    static bool win;
    static int m_game_score_sum;
    static int m_init_tool[3];
    static engine::ui::TextBMFont* lab_moves_times;
    static engine::ui::TextBMFont* lab_score;
    static engine::Sprite* m_target_sp[kSlots];
    static engine::ui::TextBMFont* m_target_lab[kSlots];
    static engine::Node* m_target_tick[kSlots];
    static TopGame* m_topGame;

    engine::ui::LoadingBar* m_pet_bar = nullptr;
    engine::Node* m_sun_bonus_node = nullptr;
    int m_stars_shown = 0;
    engine::Node* m_buy_panel = nullptr;
    engine::Node* m_buy5_panel = nullptr;
    engine::LayerColor* m_dark_layer = nullptr;
    bool m_targets_done = false;
    bool m_has_sunflower = false;
    bool m_has_egg = false;
    int m_dragon_fruit_count = 0;
    bool m_spawn_dragon_fruit = false;

private:
    // Targets the display has slots for.
    static int shownTargets();
    static void setText(engine::ui::TextBMFont* label, int value);
    engine::Vec2 overlayCentre() const;
    engine::LayerColor* makeDarkLayer(uint8_t opacity);
    // The dark layer and a title that drops in, waits and leaves, then hands over to the result;
    // the title, with its timeline (null without one) running on it.
    engine::Node* showTitle(const char* file, engine::ActionTimeline** timeline);
    void pulseMoves(float scale);

    // The offer panel is taken once: a second press while it slides out does nothing.
    bool m_offer_answered = false;
};
