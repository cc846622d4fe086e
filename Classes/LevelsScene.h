#pragma once

#include <string>
#include <vector>

#include "engine/Layer.h"
#include "SpinWheel.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/scenefile/SceneFile.h"

namespace engine {
class LayerColor;
class Sprite;
}  // namespace engine

// Where the current single touch on the map began.
extern engine::Vec2 begin_pos;

// The level map: five islands of twenty levels (and one above them) in a vertical
// carousel over a scrolling sky, the progress marker and its walk to a newly won
// level, and the start of a level by a tap. The heads-up display and the map's
// windows live in their own source file.
class LevelsScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    // The pictures the map shows as it opens: its skies, islands, clouds, buttons and
    // marker, and those of its heads-up display and daily-reward window.
    static engine::SceneFile::Pictures pictures();
    ENGINE_CREATE_FUNC(LevelsScene)
    LevelsScene();
    ~LevelsScene() override;
    bool init() override;
    void update(float dt) override;
    void onExit() override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    // The map itself.
    void setupBgRunningCloud();
    void updateFly(float dt);
    // Unused: kept because the game's interface names it.
    void startLevel(int level);

    // The carousel.
    void adjustIslandPosition();
    void updateMapBgPos();
    void updateScale();
    void moveIsland(float distance);
    void moveToFront(int island);
    void enlargeCurrentIsland();
    void enlargeIsland(int island);
    void restrictMapPosition();
    void locateAtLevel(int level);
    // Unused: kept because the game's interface names it.
    void stopIslandMoving();

    // The heads-up display and its settings panel.
    void setupCSBwin();
    void menuClickCoronaCallback(engine::Ref* sender);
    void menuClickReportCallback(engine::Ref* sender);
    void menuClickSettingCallback(engine::Ref* sender);
    void menuClickExitCallback(engine::Ref* sender);
    void menuAddLifeCallback(engine::Ref* sender);
    void menuAddGoldCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuMenuCallback(engine::Ref* sender);
    // Daily-reward window.
    // The spelling is kept: the game's interface names it so.
    void showDailyReword();
    void menuClickCloseCallback(engine::Ref* sender);
    void menuClickHarvestCallback(engine::Ref* sender);
    // Lucky-wheel window.
    void showCorona();
    void menuCloseCoronaCallback(engine::Ref* sender);
    void menuBeginCoronaCallback(engine::Ref* sender, int paid);
    void spinCoronaCallback(std::string name);
    // More-games page.
    void menuMoreGameCallback(engine::Ref* sender);
    void showAdScene();
    void menuClickAdCallback(engine::Ref* sender, int index);
    void closeAdScene(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuMoreCallback(engine::Ref* sender);
    // Unlock-level window.
    // Unused: kept because the game's interface names it.
    void showUnlock();
    void menuUnlockLevelCallback(engine::Ref* sender);
    void menuCancelUnlockCallback(engine::Ref* sender);
    // The spelling is kept: the game's interface names it so.
    void disapperUnlock();
    void UnlockLevel();
    // Settings handlers and the settings drawer.
    void menuClickMusic(engine::Ref* sender);
    void menuClickSound(engine::Ref* sender);
    void menuClickFacebook(engine::Ref* sender);
    void menuClickNotification(engine::Ref* sender);
    void menuClickSettingArrow(engine::Ref* sender);
    void menuClickTwitter(engine::Ref* sender);
    void menuClickGooglePlus(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuClickShareToFacebook(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuClickShareToTwitter(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void setupSettingWin();

    static constexpr int kIslands = 6;
    static constexpr int kCloudsPerIsland = 7;

    engine::Node* m_map_bg = nullptr;
    engine::Node* m_islands[kIslands] = {};
    engine::Node* m_clouds[kIslands][kCloudsPerIsland] = {};
    int m_island_space = 0;
    float m_tilt = 0;
    int m_front_y = 0;
    engine::Node* m_lab_life_num = nullptr;
    engine::Node* m_nolimit_icon = nullptr;
    engine::Node* m_txt_time = nullptr;
    engine::Node* m_txt_full = nullptr;
    engine::Node* m_map_node = nullptr;
    engine::Node* m_txt_gold = nullptr;
    engine::Node* m_unlock_btn = nullptr;
    engine::Node* m_unlock_mask = nullptr;
    engine::Node* m_unlock_win = nullptr;
    engine::Node* m_unlock_figure = nullptr;
    engine::Node* m_setting_win = nullptr;
    engine::Node* m_setting_arrow = nullptr;
    engine::Size m_visible_size;
    engine::Vec2 m_visible_origin;
    unsigned int m_step_sound = 0;
    float m_max_scale = 0;
    engine::Node* m_csb_root = nullptr;
    engine::Node* m_daily_win = nullptr;
    engine::Node* m_corona_win = nullptr;
    engine::LayerColor* m_mask_layer = nullptr;
    engine::Vec2 m_pending_move;
    int m_cur_island = -1;
    engine::Node* m_ad_root = nullptr;

    // What the map shows as the current and the marker level: the stored values
    // clamped to the table's 1..100 (the stored ones are left as they are).
    static int shownCurrentLevel();
    static int shownClickLevel();

private:
    void setupLevelButtons();
    void setupMarker();
    // The tap case of the touches-ended handler.
    void tapLevel(const engine::Vec2& location);
    engine::Sprite* addStar(engine::Node* button, int k, int z);
    void makeGlow(engine::Node* island, const engine::Vec2& at);
    // The heads-up display's counters, every frame.
    void refreshHud();
    void stopWalkSound();

    int m_cur = 1;
    int m_click = 1;
    engine::Node* m_marker_button = nullptr;
    // The looping step sound of the marker's walk while it plays (0: none).
    unsigned int m_walk_sound = 0;
    // A level tap or the back key has started the scene change; later ones are ignored.
    bool m_leaving = false;

    // The map windows: a dark layer, a drop-in, an exit downwards; one at a time.
    void openMapWindow(engine::Node* root, engine::Vec2 rest);
    void enterMapWindow(engine::Node* root, engine::Vec2 rest);
    void leaveMapWindow(engine::Node* root, float delay);
    void closeMapWindow();
    void startWheel();
    // Pays the prize of a spin that has started and not been paid yet, once.
    void settleWheelPrize();
    bool m_window_leaving = false;
    bool m_daily_paid = false;
    engine::RefPtr<SpinWheel> m_wheel;
    std::string m_wheel_prize;  // owed from the spin's start until it is paid
    bool m_ad_leaving = false;
    bool m_unlock_paid = false;
    bool m_unlock_closing = false;
};
