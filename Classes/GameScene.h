#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "PropType.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

namespace engine {
class ActionTimeline;
class LayerColor;
class Sprite;
namespace ui {
class TextBMFont;
}
}  // namespace engine

// The mascot's animations.
enum GIRL_ANIM_TYPE {
    GIRL_HAPPY = 0,
    GIRL_NICTATION = 1,
    GIRL_MOUTH = 2,
    GIRL_HAIR = 3,
    GIRL_SHAKE = 4,
    GIRL_BIRD = 5,
};

// The battle pet's animations.
enum BATTLE_ANIM_TYPE {
    BATTLE_NORMAL = 0,
    BATTLE_EAT = 1,
    BATTLE_SLEEP = 2,
    BATTLE_DAZY = 3,
};

// The play screen: hosts the board and the round controller under the heads-up display,
// turns touches into swaps and booster drops, runs the booster bar and shows the round's
// presentation (target overview, badges, stars, mascot, battle pet, clouds).
class KernelGame;
class TopGame;

class GameScene : public engine::Layer {
public:
    struct Cell {
        int row;
        int col;
    };

    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(GameScene)
    GameScene();
    ~GameScene() override;
    bool init() override;
    void update(float dt) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    static GameScene* getGameScene() { return m_gamescene; }
    static GameScene* m_gamescene;
    // Root node of "GameScene.csb" of the running play screen.
    static engine::Node* rootNode;
    // Booster slot held by the finger, 1 to 6 (PROP_TYPE + 1); 0 when none.
    static int m_tool_index;

    // Buttons.
    void menuAddGoldCallback(engine::Ref* sender);
    void menuPauseCallback(engine::Ref* sender);

    // Booster bar.
    void setupPropList();
    void checkUnopenPropBox();
    void openPropBox(int i);
    // Unused: kept because the game's interface names it.
    void shakePropList();
    // Unused: kept because the game's interface names it.
    int* getPropList(int* p) { return p; }

    // Round presentation.
    void showTargetTips();
    void targetWinObjsFlyToFrame();
    void showTargetsStatus(int status);
    void showTargetStars(int n);
    void ShakeBottle();
    void setSceneSpriteGray(bool gray);
    void showGirlAnimation(GIRL_ANIM_TYPE type);
    void showBattleAnimation(BATTLE_ANIM_TYPE type, bool stay);
    void updateGirl(float dt);
    void updateBattlePet(float dt);
    void updateFly(float dt);
    // Unused: kept because the game's interface names it.
    void targetFinishHandle();

    // The booster pop-up (a child tagged tags::kPopup) and the online-time bonus panel.
    // Unused: kept because the game's interface names it.
    void menuBuyCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuCloseTipCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuOnlineCloseCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuClickPropCallback(engine::Ref* sender);

    // Level background and sky pictures for a level and an hour ("" keeps the scene file's sky).
    static const char* levelBackground(int level);
    static const char* skyPicture(int hour);

    // Where the board may draw its cells, in the layer's space: the visible width less a
    // little room at the sides, between the booster bar and the display's design position.
    engine::Rect boardRoom();

    engine::Vec2 m_touch_begin;
    std::optional<Cell> m_select_cell;
    std::optional<Cell> m_swap_target;
    int m_child_z = 0;
    engine::Node* m_prop_icon[6] = {};
    engine::ui::TextBMFont* m_prop_price_label[6] = {};
    engine::ui::TextBMFont* m_prop_num_label[6] = {};
    engine::Vec2 m_prop_icon_home[6];
    engine::ui::TextBMFont* m_coin_label = nullptr;
    engine::Node* m_target_status[3] = {};
    engine::Node* m_target_star[3] = {};
    bool m_slot_open[6] = {};
    engine::Node* m_girl = nullptr;
    engine::RefPtr<engine::ActionTimeline> m_girl_timeline;
    engine::Node* m_target_layer = nullptr;
    engine::RefPtr<engine::ActionTimeline> m_pet_timeline;
    engine::RefPtr<engine::ActionTimeline> m_scene_timeline;
    engine::Node* m_online_panel = nullptr;
    engine::Node* m_targets_objs = nullptr;

private:
    // The set-up's steps, in the order init runs them.
    void resetHeldInput();
    void addLevelBackground(const engine::Vec2& centre);
    KernelGame* addBoard(const engine::Vec2& centre);
    engine::Node* addDisplay(const engine::Vec2& centre);
    TopGame* addRoundController(const engine::Vec2& origin);
    void listenToTouches();
    void findCounters(engine::Node* root);
    void addBattlePet(engine::Node* root);
    void hideBadgesAndStars(engine::Node* root);
    void wireButtons(engine::Node* root);
    void findBoosterSlots(engine::Node* root);
    void addMascot(engine::Node* root);
    void fitBoardToScreen(KernelGame* board);
    void lowerDisplayOntoBoard(KernelGame* board);
    void startSound();
    void startTimers();

    void touchBegan(engine::Touch* touch);
    void touchMoved(engine::Touch* touch);
    void touchEnded(engine::Touch* touch);
    bool pickUpBooster(const engine::Vec2& world, int z, bool* handled);
    void dropBooster(const engine::Vec2& world);
    void stopHint();
    void addAt(engine::Node* child);

    engine::RefPtr<engine::Node> m_root;
    engine::LayerColor* m_target_dark = nullptr;
    // The booster bar is set up every frame: its nodes are found once per scene tree, and what
    // it reads from the stored settings is kept until they or the open slots change.
    struct PropBarCache {
        engine::Node* root = nullptr;
        engine::RefPtr<engine::Node> slot[6], icon[6], box[6];
        bool valid = false;
        std::uint64_t generation = 0;
        bool slotOpen[6] = {};
        bool open[6] = {};
        int count[6] = {};
        int price[6] = {};
    } m_prop_bar;
};
