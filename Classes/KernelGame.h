#ifndef QUILL_KERNELGAME_H
#define QUILL_KERNELGAME_H

#include <vector>

#include "Box.h"
#include "BoxContainer.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace engine {
class TMXTiledMap;
}

// Round flow (KernelGame::status).
enum GAME_STATUS {
    GAME_STATUS_PLAYING = 10,
    GAME_STATUS_WAIT = 20,
    GAME_STATUS_HARVEST_DONE = 21,
    GAME_STATUS_PLAY_OVER = 22,
    GAME_STATUS_RESULT_NEXT = 23,
    GAME_STATUS_RESULT_SHOWN = 30,
};

// Object codes of a level's tile map (object group "object", the code in "name").
enum MAP_OBJECT_CODE {
    MAP_HOLE_PASS = 6,
    MAP_HOLE_BLOCK = 7,
    MAP_EGG = 8,
    MAP_BROKEN_EGG = 9,
    MAP_CHICK = 10,
    MAP_SUNFLOWER = 20,
    MAP_SEEDLING_1 = 21,
    MAP_SEEDLING_5 = 25,
    MAP_ICE = 26,
    MAP_GREENLAND_CLOSED = 27,
    MAP_GREENLAND_OPEN = 28,
    MAP_CAT = 29,
    MAP_WORM = 30,
    MAP_BLUE = 35,
    MAP_BAD_BLUE = 40,
    MAP_BOMB_BLUE = 45,
    MAP_BOMB_YELLOW = 49,
    MAP_STONE = 50,
    MAP_EGG_MARKER = 51,
    MAP_DRAGON_FRUIT = 52,
};

// Pre-level boosters (TopGame::m_init_tool).
enum INIT_TOOL_TYPE {
    INIT_TOOL_ADD_MOVES = 6,
    INIT_TOOL_POTION = 1017,
};

// The board engine: the board's drawing, the static board state of the round
// and every board rule. One per play screen.
class KernelGame : public engine::Node {
public:
    static constexpr int kMaxSide = 20;
    static constexpr int kCells = 400;
    static constexpr float kTile = 78.f;

    KernelGame();
    ~KernelGame() override;
    ENGINE_CREATE_FUNC(KernelGame)
    void update(float dt) override;
    bool init() override;
    void onExit() override;

    virtual float getRow() const { return Row; }
    virtual void setRow(float v) { Row = v; }
    virtual float getCol() const { return Col; }
    virtual void setCol(float v) { Col = v; }
    virtual float getZZorder() const { return ZZorder; }
    virtual void setZZorder(float v) { ZZorder = v; }

    static KernelGame* getKernelGame() { return game; }
    static void setKernelGame(KernelGame* board) { game = board; }

    // Geometry and lookups.
    engine::Vec2 getPoint(int row, int col) const;
    Box* getItem(int row, int col) const;
    BoxContainer* getBoxContainer(int row, int col) const;
    bool isFull(int row, int col) const;
    void initFrame();

    // Round start and board load.
    void start();
    void initUI();

    // Per-frame watch and booster highlight.
    bool needToGenerateDragonFruit();
    void selectToolBox(int row, int col, int tool);
    void clearSelectedBox();
    void menuAddGoldCallback(engine::Ref* sender);
    void updateFacial(float dt) {}

    // Fill and drop.
    bool findNeedToFill(int& row, int& col);
    int fill(int row, int col, bool apply);
    bool isExistDown(int row, int col);
    bool canLeftRight(int row, int col);
    int replare(int row, int col, int fromRow, int fromCol);
    int addNewBox(int row, int col);
    void runAllBoxAction();
    int getObstacleCount(int) { return 0; }
    int doDownBox(int row, int col, int dRow, int dCol);
    void downBox(Box* box, int row, int col, int n);
    void moveDownBox(int row, int col, int n);

    // The player's swap.
    bool swapBoxPos(Box* selected, Box* neighbour);
    void setSpecialBox(Box* from, Box* to, int effectType);

    // Match detection and scoring.
    Box* getBox2ByDirection(Box* box, char direction);
    int validationX(Box* box, int* columns);
    int validationY(Box* box, int* rows);
    bool validationItem(int row, int col, bool apply);
    void addEffectBonus(BoxContainer* cell);
    bool checkTargetType(int type);
    void addScore(engine::Vec2 position, int points);

    // Dead board, reshuffle and idle hint.
    bool isNotRestartBox(Box* moved, Box* target, int type, bool show);
    bool isNotRestart(int type, int row, int col, int dRow, int dCol, bool show);
    bool validationBoxs();
    void restart();
    void updateTip(float dt);
    void updateIsRestart(float dt);

    // The clear cascade and the rules after a move (KernelGame_Pending.cpp until they are built).
    void doClear(bool, bool revalidate);
    void updateClear(float dt);
    bool isBusy();
    bool canShowResult();
    bool validationAll(bool& hatch);
    void handleEffectBox();
    void clearAllBox();
    void clearBox(int row, int col);
    bool hasClearItemAroud(int row, int col);
    void checkGreedLand(bool revalidate);
    void checkGreenLandBonus();
    void checkBombFruit();
    bool collectEgg();
    void setAroundStoneClear(int row, int col);
    void AddGameScore(int points);
    void LockScreen();
    void UnLockScreen();
    void moveWorm();
    void help();
    void clearHelp();
    int getH1BgZorder();
    void usePotion(int row, int col);
    void useAdd2Moves();
    void showHeroTime();
    void overClearBox();

    // True once the board met something it cannot play (no map, no pieces to draw,
    // a draw that found nothing); the reason is in the log.
    bool isUnplayable() const { return m_unplayable; }

    // Board state of the round (one board at a time), index row * 20 + column, row 0 at the bottom.
    static KernelGame* game;
    static engine::RefPtr<Box> m_boxArr[kCells];
    static BoxContainer* m_obsArr[kCells];
    static int status;
    static int do_clear_status;
    static bool m_busy;
    static bool m_clear;
    static int tip_time;
    static int powerbar_score_cnt;
    static std::vector<engine::RefPtr<Box>> m_bonus_box;
    static engine::RefPtr<Box> m_last_select_box;
    static std::vector<engine::RefPtr<engine::Sprite>> m_selected_sp;
    static bool sound_on;
    static bool music_on;

    engine::RefPtr<Box> m_fruit_targets[9];
    int m_effect_running = 0;
    std::vector<engine::RefPtr<engine::Sprite>> m_hit_worms;
    engine::TMXTiledMap* m_map = nullptr;
    int m_help_step = 0;
    engine::Node* m_help_role = nullptr;
    engine::Node* m_help_layer = nullptr;
    engine::Node* m_help_finger = nullptr;
    bool m_revalidate = false;
    int m_spawn_count[kMaxSide] = {};
    bool m_worm_move = false;
    BoxContainer* m_worm_candidates[10][4] = {};
    int moving_worm_count = 0;
    int m_flying_fruit = 0;
    bool m_worm_ate = false;
    std::vector<engine::RefPtr<Box>> m_worm_targets;
    bool m_has_moved = false;
    int m_tool_effects = 0;

private:
    float Row = 0;
    float Col = 0;
    float ZZorder = 0;

    // Drops every piece, cell and piece list of the round from the statics.
    static void clearBoardState();
    // The z counter's value for a node added now; the counter then grows by 1.
    int nextZ(int plus = 0);
    bool inBoard(int row, int col) const;
    void playEffect(const char* file) const;
    void markUnplayable(const char* reason);

    void loadObjects();
    void placeLayers();
    Box* drawFreshBox(int row, int col, const char* where);
    void onSwapStood(int sr, int sc, bool foundS, int tr, int tc, bool foundT);
    void onPotionSwapped(int sr, int sc, int tr, int tc);
    void startHatch(Box* box, bool chick, float delay, bool fromSwap);
    void wobble(Box* s, Box* t, const engine::Vec2& sp, const engine::Vec2& tp);
    void hintJump(Box* box);
    void showNoMoreMoves();

    bool m_unplayable = false;
    bool m_screen_locked = false;
    // Columns whose entry cell could not be given a new piece in this refill pass.
    bool m_spawn_blocked[kMaxSide] = {};
};

#endif
