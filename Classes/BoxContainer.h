#pragma once

#include "BoxType.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

// Specials belong to cells: pending ones are made by a match, armed ones (+10) fire.
enum EFFECT_TYPE {
    EFFECT_NONE = 1001,
    EFFECT_CROSS = 1002,
    EFFECT_ROW = 1003,
    EFFECT_COL = 1004,
    EFFECT_COLOR = 1005,
    EFFECT_CROSS_ARMED = 1012,
    EFFECT_ROW_ARMED = 1013,
    EFFECT_COL_ARMED = 1014,
    EFFECT_COLOR_ARMED = 1015,
};

// A special made by a match, still waiting to be armed.
constexpr bool isPendingSpecial(int effect) { return effect >= EFFECT_CROSS && effect <= EFFECT_COLOR; }
constexpr bool isArmedSpecial(int effect) { return effect >= EFFECT_CROSS_ARMED && effect <= EFFECT_COLOR_ARMED; }
// An armed special that fires along lines (the cross, a row, a column).
constexpr bool isArmedLine(int effect) {
    return effect == EFFECT_CROSS_ARMED || effect == EFFECT_ROW_ARMED || effect == EFFECT_COL_ARMED;
}
constexpr int armedOf(int pending) { return pending + (EFFECT_CROSS_ARMED - EFFECT_CROSS); }

enum SUNFLOWER_STATUS { SUNFLOWER_SEED = 0, SUNFLOWER_GROWING = 1, SUNFLOWER_BLOOM = 2 };
enum SEEDLING_STATUS { SEEDLING_0 = 0, SEEDLING_1 = 1, SEEDLING_2 = 2 };
enum GREENLAND_STATUS { GREENLAND_CLOSED = 0, GREENLAND_OPEN = 1 };
enum CAT_STATUS { CAT_0 = 0, CAT_1 = 1, CAT_2 = 2 };
enum WORM_STATUS { WORM_IDLE = 0, WORM_DIZZY = 2, WORM_DEAD = 3 };

// One cell of the board: its obstacle layers with their states, whether it is a
// hole, its own action type and the special that sits on it. A plain record; the
// board keeps one per position in KernelGame::m_obsArr. The layer sprites are
// children of the board node; the cell keeps its own reference so that a layer
// that is never shown (the hole marker) stays valid too.
class BoxContainer final {
public:
    BoxContainer() = default;
    BoxContainer(const BoxContainer&) = delete;
    BoxContainer& operator=(const BoxContainer&) = delete;

    virtual int getActionType() const { return m_actionType; }
    virtual void setActionType(int v) { m_actionType = v; }
    virtual bool getCanPass() const { return m_canPass; }
    virtual void setCanPass(bool v) { m_canPass = v; }
    virtual engine::Sprite* getEgg() const { return m_egg; }
    virtual void setEgg(engine::Sprite* s) { m_egg = s; }
    virtual engine::Sprite* getNone() const { return m_none; }
    virtual void setNone(engine::Sprite* s) { m_none = s; }
    virtual engine::Sprite* getSunFlower() const { return m_sunFlower; }
    virtual void setSunFlower(engine::Sprite* s) { m_sunFlower = s; }
    virtual int getSunFlowerStatus() const { return m_sunFlowerStatus; }
    virtual void setSunFlowerStatus(int v) { m_sunFlowerStatus = v; }
    virtual engine::Sprite* getSeedLing() const { return m_seedLing; }
    virtual void setSeedLing(engine::Sprite* s) { m_seedLing = s; }
    virtual int getSeedLingType() const { return m_seedLingType; }
    virtual void setSeedLingType(int v) { m_seedLingType = v; }
    virtual int getSeedLingStatus() const { return m_seedLingStatus; }
    virtual void setSeedLingStatus(int v) { m_seedLingStatus = v; }
    virtual engine::Sprite* getIce() const { return m_ice; }
    virtual void setIce(engine::Sprite* s) { m_ice = s; }
    virtual engine::Sprite* getGreenLand() const { return m_greenLand; }
    virtual void setGreenLand(engine::Sprite* s) { m_greenLand = s; }
    virtual int getGreenlandStatus() const { return m_greenlandStatus; }
    virtual void setGreenlandStatus(int v) { m_greenlandStatus = v; }
    virtual engine::Sprite* getCat() const { return m_cat; }
    virtual void setCat(engine::Sprite* s) { m_cat = s; }
    virtual engine::Sprite* getCatAnim() const { return m_catAnim; }
    virtual void setCatAnim(engine::Sprite* s) { m_catAnim = s; }
    virtual int getCatStatus() const { return m_catStatus; }
    virtual void setCatStatus(int v) { m_catStatus = v; }
    virtual engine::Sprite* getWorm() const { return m_worm; }
    virtual void setWorm(engine::Sprite* s) { m_worm = s; }
    virtual int getWormStatus() const { return m_wormStatus; }
    virtual void setWormStatus(int v) { m_wormStatus = v; }
    virtual bool getWormFirstSetStatus() const { return m_wormFirstSetStatus; }
    virtual void setWormFirstSetStatus(bool v) { m_wormFirstSetStatus = v; }
    virtual engine::Sprite* getEffect() const { return m_effect; }
    virtual void setEffect(engine::Sprite* s) { m_effect = s; }
    virtual int getEffectType() const { return m_effectType; }
    virtual void setEffectType(int v) { m_effectType = v; }
    virtual int getRow() const { return m_row; }
    virtual void setRow(int v) { m_row = v; }
    virtual int getCol() const { return m_col; }
    virtual void setCol(int v) { m_col = v; }

    // No layer that holds its piece (sunflower, seedling, ice, cat, hole, worm).
    bool canMove() const { return !m_sunFlower && !m_seedLing && !m_ice && !m_cat && !m_none && !m_worm; }
    // The same without ice: the cell may hold a real piece.
    bool canExist() const { return !m_sunFlower && !m_seedLing && !m_cat && !m_none && !m_worm; }
    // Any obstacle layer (green land too, closed or open); holes and the egg marker do not count.
    bool isExist() const { return m_sunFlower || m_seedLing || m_ice || m_greenLand || m_cat || m_worm; }
    // Replaces the effect sprite and sets the effect type; the caller places and adds the sprite.
    void effectsBox(int effectType, int pieceType);
    // Removes one layer by kind: 6 ice, 7 green land, 8 sunflower, 9 seedling, 14 cat.
    void clear(int kind);

private:
    int m_actionType = BOX_ACTION_NONE;
    bool m_canPass = false;
    engine::RefPtr<engine::Sprite> m_egg;
    engine::RefPtr<engine::Sprite> m_none;
    engine::RefPtr<engine::Sprite> m_sunFlower;
    int m_sunFlowerStatus = 0;
    engine::RefPtr<engine::Sprite> m_seedLing;
    int m_seedLingType = 0;
    int m_seedLingStatus = 0;
    engine::RefPtr<engine::Sprite> m_ice;
    engine::RefPtr<engine::Sprite> m_greenLand;
    int m_greenlandStatus = 0;
    engine::RefPtr<engine::Sprite> m_cat;
    engine::RefPtr<engine::Sprite> m_catAnim;
    int m_catStatus = 0;
    engine::RefPtr<engine::Sprite> m_worm;
    int m_wormStatus = 0;
    bool m_wormFirstSetStatus = false;
    engine::RefPtr<engine::Sprite> m_effect;
    int m_effectType = EFFECT_NONE;
    int m_row = 0;
    int m_col = 0;
};
