#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Box.h"
#include "BoxContainer.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace engine {
class ParticleSystem;
class TMXTiledMap;
}  // namespace engine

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
    // Unused: kept because the game's interface names it.
    virtual float getZZorder() const { return ZZorder; }
    // Unused: kept because the game's interface names it.
    virtual void setZZorder(float v) { ZZorder = v; }

    static KernelGame* getKernelGame() { return game; }
    static void setKernelGame(KernelGame* board) { game = board; }

    // Geometry and lookups.
    // Slot of a cell in m_boxArr and m_obsArr; the caller keeps row and col on the board.
    static constexpr int cellIndex(int row, int col) { return row * kMaxSide + col; }
    static engine::RefPtr<Box>& boxAt(int row, int col) { return m_boxArr[cellIndex(row, col)]; }
    static BoxContainer*& cellAt(int row, int col) { return m_obsArr[cellIndex(row, col)]; }
    engine::Vec2 getPoint(int row, int col) const;
    // Inline: the match and dead-board scans call these for every cell they look at.
    Box* getItem(int row, int col) const { return inBoard(row, col) ? boxAt(row, col).get() : nullptr; }
    BoxContainer* getBoxContainer(int row, int col) const { return inBoard(row, col) ? cellAt(row, col) : nullptr; }
    bool isFull(int row, int col) const;
    // Unused: kept because the game's interface names it.
    void initFrame();

    // Round start and board load.
    void start();
    void initUI();

    // Per-frame watch and booster highlight.
    bool needToGenerateDragonFruit();
    // The same for a board holding n dragon fruits.
    bool dragonFruitWanted(int n);
    void selectToolBox(int row, int col, int tool);
    void clearSelectedBox();
    // Unused: kept because the game's interface names it.
    void menuAddGoldCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void updateFacial(float dt) {}

    // Fill and drop. refill(): one pass over the emptied board (every cell that can be
    // filled is, new pieces queued), then every piece's fall starts.
    void refill();
    bool findNeedToFill(int& row, int& col);
    int fill(int row, int col, bool apply);
    bool isExistDown(int row, int col);
    bool canLeftRight(int row, int col);
    // The spelling is kept: the game's interface names it so.
    int replare(int row, int col, int fromRow, int fromCol);
    int addNewBox(int row, int col);
    void runAllBoxAction();
    // Unused: kept because the game's interface names it.
    int getObstacleCount(int) { return 0; }
    // Unused: kept because the game's interface names it.
    int doDownBox(int row, int col, int dRow, int dCol);
    // Unused: kept because the game's interface names it.
    void downBox(Box* box, int row, int col, int n);
    // Unused: kept because the game's interface names it.
    void moveDownBox(int row, int col, int n);

    // The player's swap.
    bool swapBoxPos(Box* selected, Box* neighbour);
    // Puts two pieces into each other's cells, not moving them on screen; twice restores them.
    // A piece only its cell holds is kept alive while the cells change hands.
    static void exchange(Box* a, Box* b);
    // Unused: kept because the game's interface names it.
    void setSpecialBox(Box* from, Box* to, int effectType);
    // A sun effect tinted for a piece type, removing itself when done.
    // Unused: kept because the game's interface names it.
    engine::ParticleSystem* setupParticular(int type);

    // Match detection and scoring.
    Box* getBox2ByDirection(Box* box, char direction);
    int validationX(Box* box, int* columns);
    int validationY(Box* box, int* rows);
    bool validationItem(int row, int col, bool apply);
    void addEffectBonus(BoxContainer* cell);
    bool checkTargetType(int type);
    // The first target at or after `from` that asks for a piece type, or -1.
    static int targetAsking(int type, int from = 0);
    // Unused: kept because the game's interface names it.
    void addScore(engine::Vec2 position, int points);

    // Dead board, reshuffle and idle hint.
    bool isNotRestartBox(Box* moved, Box* target, int type, bool show);
    bool isNotRestart(int type, int row, int col, int dRow, int dCol, bool show);
    // The spelling is kept: the game's interface names it so.
    bool validationBoxs();
    void restart();
    void updateTip(float dt);
    void updateIsRestart(float dt);

    // The clear cascade.
    void doClear(bool, bool revalidate);
    void updateClear(float dt);
    bool isBusy();
    bool canShowResult();
    bool validationAll(bool& hatch);
    // Unused: kept because the game's interface names it.
    void updateRemoveSpecialBox(float dt);
    // True while a move is still being resolved although the cascade may look idle:
    // a step pending, worms crawling or eating, booster or colour effects under way,
    // or a cascade timer about to pick up fresh marks. The round controller waits for it.
    bool isMoveResolving();
    // Target credits of cleared pieces still on their way (each a child of this name).
    static constexpr const char* kPendingCreditName = "pending_target_credit";
    bool hasPendingCredits() const;

    // Clearing a piece, marked cells and obstacle hits.
    void clearBox(int row, int col);
    void clearAllBox();
    void openGreenLand(int n);
    // Unused: kept because the game's interface names it.
    void clearObstacle(int row, int col, int kind);

    // Special pieces.
    void handleEffectBox();
    void doBoxAction(Box* box);
    void doBoxEffects(Box* box);
    void clearEffectActionWhenFinish(Box* box);

    // Bonus sweep of a won level.
    void overClearBox();
    void clearEffectBoxWhenWin();
    void showHeroTime();

    // Rules after a move.
    // The spellings are kept: the game's interface names them so.
    bool hasClearItemAroud(int row, int col);
    void checkGreedLand(bool revalidate);
    void checkGreenLandBonus();
    void checkBombFruit();
    bool collectEgg();
    void setAroundStoneClear(int row, int col);
    void AddGameScore(int points);
    void LockScreen();
    void UnLockScreen();
    // Unused: kept because the game's interface names it.
    void resetPowerBarVal() { powerbar_score_cnt = 0; }
    // Unused: kept because the game's interface names it.
    bool PowerBarFull() { return powerbar_score_cnt > 49; }
    // Unused: kept because the game's interface names it.
    void showSunBonusEffect();

    // Worms.
    void moveWorm();
    void HandleMoveSingleWorm(BoxContainer* cell);

    // Tutorial hand.
    void help();
    void clearHelp();
    int getH1BgZorder();
    void setToolZorder(int step, int row, int col);
    void setBoxZorder(int code, int row, int col);
    void initHelpRole(int tip);
    // Unused: kept because the game's interface names it.
    engine::Node* getToolById(int tag) { return getChildByTag(tag); }
    // Unused: kept because the game's interface names it.
    void initTool(int, engine::Vec2, std::string, int) {}

    // Boosters, potion, fertilizer and extra moves.
    void doTool(int tool, int row, int col);
    void usePotion(int row, int col);
    void useAdd2Moves();
    // Unused: kept because the game's interface names it.
    void useFertilizer();

    // True once the board met something it cannot play (no map, no pieces to draw,
    // a draw that found nothing); the reason is in the log.
    bool isUnplayable() const { return m_unplayable; }

    // Board state of the round (one board at a time), slot cellIndex(row, col), row 0 at the bottom.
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

    // Target piece of each harvest fruit in flight, by launch index (grows with the harvests of a pass).
    std::vector<engine::RefPtr<Box>> m_fruit_targets;
    int m_effect_running = 0;
    std::vector<engine::RefPtr<engine::Sprite>> m_hit_worms;
    engine::TMXTiledMap* m_map = nullptr;
    int m_help_step = 0;
    engine::RefPtr<engine::Node> m_help_role;
    engine::RefPtr<engine::Node> m_help_layer;
    engine::RefPtr<engine::Node> m_help_finger;
    bool m_revalidate = false;
    int m_spawn_count[kMaxSide] = {};
    bool m_worm_move = false;
    // Candidate cells of each worm that starts moving in the current worm move (a row per worm).
    std::vector<std::array<BoxContainer*, 4>> m_worm_candidates;
    int moving_worm_count = 0;
    // the action that ends a worm's meal (wormAte) carries this tag
    static constexpr int kWormMealTag = 2801;
    int m_flying_fruit = 0;
    bool m_worm_ate = false;
    std::vector<engine::RefPtr<Box>> m_worm_targets;
    bool m_has_moved = false;
    // Nest, kettle and fertilizer effects still running, over all uses (each use also counts its own).
    int m_tool_effects = 0;

private:
    float Row = 0;
    float Col = 0;
    float ZZorder = 0;

    // Drops every piece, cell and piece list of the round from the statics.
    static void clearBoardState();
    // The z counter's value for a node added now; the counter then grows by 1.
    int nextZ(int plus = 0);
    bool inBoard(int row, int col) const {
        return row >= 0 && col >= 0 && static_cast<float>(row) <= Row - 1 && static_cast<float>(col) <= Col - 1;
    }
    void playEffect(const char* file) const;
    void markUnplayable(const char* reason);
    // A draw in [0, 1) from lrand48: a cell drawn with it always lies on the board.
    static double fraction();

    void loadObjects();
    void placeLayers();
    Box* drawFreshBox(int row, int col, const char* where);
    void onSwapStood(int sr, int sc, bool foundS, int tr, int tc, bool foundT);
    void onPotionSwapped(int sr, int sc, int tr, int tc);
    void startHatch(Box* box, bool chick, float delay, bool fromSwap);
    void wobble(Box* s, Box* t, const engine::Vec2& sp, const engine::Vec2& tp);
    // Puts the piece at (row, col), in the board and in its own row and column.
    void placeBox(Box* box, int row, int col);
    void hintJump(Box* box);
    void showNoMoreMoves();

    // Clearing (KernelGame_Clear*.cpp, KernelGame_Obstacle*.cpp).
    bool anyMarked() const;
    bool creditDestination(int target, engine::Vec2* world, engine::Sprite** icon) const;
    void flyCopyToTarget(int type, const engine::Vec2& boardPoint, const engine::Vec2& world, engine::Sprite* icon,
                         int clearNum);
    void dropPlaceholder(int row, int col);
    void hitSunflower(BoxContainer* cell);
    void hitSeedling(BoxContainer* cell);
    void harvest(BoxContainer* cell, int colour);
    void hitIce(BoxContainer* cell);
    void hitCat(BoxContainer* cell);
    void hitWorm(BoxContainer* cell);
    void removeHitWorm(BoxContainer* cell, engine::Sprite* worm);
    bool isHitWorm(engine::Sprite* worm) const;

    // Special pieces (KernelGame_Special*.cpp).
    bool lineCanHit(Box* box) const;
    void fireLine(Box* box, int effect);
    void fireColour(Box* box);
    void landColourFlyer(int row, int col, const std::vector<engine::RefPtr<Box>>& chained);
    void sweepStep(Box* box, int kind);

    // Worms (KernelGame_Worm.cpp).
    void wormArrived(int tr, int tc, int wr, int wc, engine::Sprite* moved);
    void wormAte(int tr, int tc, engine::Sprite* eating);

    // Boosters and tutorial (KernelGame_Tool.cpp, KernelGame_Potion.cpp).
    void markToolPiece(Box* box);
    void markToolCell(BoxContainer* cell);
    // One booster use's own count of running effects; its last effect starts the cascade.
    void toolEffectDone(const std::shared_ptr<int>& own);
    void nestEggStep(Box* egg, const std::shared_ptr<int>& own);
    void nestBrokenEggStep(Box* broken, const std::shared_ptr<int>& own);
    void useShovel(int row, int col);
    void useScissor(int row, int col);
    void useStar(int row, int col);
    void useNest();
    void useKettle();
    void useBird(int row, int col);
    void liftHelpCell(int row, int col, bool layers);

    bool m_unplayable = false;
    bool m_screen_locked = false;
    // Columns whose entry cell could not be given a new piece in this refill pass.
    bool m_spawn_blocked[kMaxSide] = {};
};
