#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "BoxType.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

struct _Show;
namespace engine {
class Animate;
}

// Room for a piece's queued move points, in blocks kept for the process: a refill
// queues the falls of hundreds of pieces in one step. Main thread only, as every node.
struct MovePointRoom {
    static void* take(std::size_t bytes);
    static void give(void* block, std::size_t bytes) noexcept;
};

template <typename T>
struct MovePointAllocator {
    using value_type = T;
    MovePointAllocator() = default;
    template <typename U>
    MovePointAllocator(const MovePointAllocator<U>&) {}  // NOLINT: converts as allocators do
    T* allocate(std::size_t n) { return static_cast<T*>(MovePointRoom::take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { MovePointRoom::give(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const MovePointAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const MovePointAllocator<U>&) const {
        return false;
    }
};

using MovePoints = std::vector<std::pair<float, float>, MovePointAllocator<std::pair<float, float>>>;

// One piece on the board. It never knows its board; the board keeps it in
// KernelGame::m_boxArr and moves it through queued move points.
class Box final : public engine::Sprite {
public:
    Box();
    ~Box() override;
    bool init() override;

    // Pieces come from a pool of cache-aligned blocks kept for the process: a refill
    // makes many at once, and the board's watch and draw walk read them side by side.
    // Main thread only, as every node.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

    static Box* createBox(int row, int col, int type);
    // Type drawn with lrand48 from the spawn weights; null when nothing can be drawn.
    static Box* createRandomBox(int row, int col, _Show* show, int showNum);
    // Frame name of a type into buffer (19 bytes or more); nothing written for a type without one.
    static void GetBoxSpName(int type, char* buffer);
    // Whether two piece types line up: the same type (not stones, not dragon fruits),
    // or the same colour family (plain, spoiled and bomb fruit; the two rabbits).
    static bool canMatch(int typeA, int typeB) {
        if (typeA == typeB) return typeA != BOX_TYPE_STONE && typeA != BOX_TYPE_DRAGON_FRUIT;
        int fa = colourFamily(typeA);
        return fa != 0 && fa == colourFamily(typeB);
    }
    // Colour family of a type for lining up; 0 when it lines up only with itself.
    static int colourFamily(int type) {
        static constexpr unsigned char kFamily[35] = {0, 1, 2, 3, 4, 5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0,  0, 0,
                                                      0, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 33, 33};
        return type >= 0 && type < 35 ? kFamily[type] : 0;
    }

    virtual int getRow() const { return m_row; }
    virtual void setRow(int row) { m_row = row; }
    virtual int getCol() const { return m_col; }
    virtual void setCol(int col) { m_col = col; }
    virtual int getBoxType() const { return m_boxType; }
    virtual void setBoxType(int type) { m_boxType = type; }
    virtual bool getEffectClear() const { return m_effectClear; }
    virtual void setEffectClear(bool v) { m_effectClear = v; }
    virtual bool getGreenLandBonus() const { return m_greenLandBonus; }
    virtual void setGreenLandBonus(bool v) { m_greenLandBonus = v; }
    virtual bool getIgnore() const { return m_ignore; }
    virtual void setIgnore(bool v) { m_ignore = v; }
    virtual int getActionType() const { return m_actionType; }
    virtual void setActionType(int t) { m_actionType = t; }
    // Unused: kept because the game's interface names it.
    virtual engine::Sprite* getBonusSprite() const { return m_bonusSprite; }
    virtual void setBonusSprite(engine::Sprite* s) { m_bonusSprite = s; }
    // Unused: kept because the game's interface names it.
    virtual engine::Label* getBonusLabel() const { return m_bonusLabel; }
    virtual void setBonusLabel(engine::Label* l) { m_bonusLabel = l; }
    virtual bool getClearUpgrade() const { return m_clearUpgrade; }
    virtual void setClearUpgrade(bool v) { m_clearUpgrade = v; }
    // Unused: kept because the game's interface names it.
    virtual int getFacialStatus() const { return m_facialStatus; }
    // Unused: kept because the game's interface names it.
    virtual void setFacialStatus(int v) { m_facialStatus = v; }
    virtual int getClearNum() const { return m_clearNum; }
    virtual void setClearNum(int v) { m_clearNum = v; }

    // The clear animation of the current type (an empty one for most types).
    engine::Animate* getClearBox();
    void addMovePoint(std::pair<float, float> point) {
        if (m_movePoints.capacity() == 0) m_movePoints.reserve(24);  // a fall: up to a board's height and a few more
        m_movePoints.push_back(point);
    }
    int getMovePointsSize() const { return static_cast<int>(m_movePoints.size()); }
    // Turns the queued move points into one fall-and-squash sequence and empties the queue.
    void move(std::function<void()> callback = nullptr);
    engine::Rect getBoxRect() const;

    int getBonus() const { return m_bonus; }
    void setBonus(int n);
    int getBombLeftMoves() const { return m_bonus; }
    void setBombLeftMoves(int n);

    // Unused: kept because the game's interface names it.
    bool canClear() const { return m_boxType != BOX_TYPE_EGG; }
    // Unused: kept because the game's interface names it.
    bool isRunningGameEffect() const { return false; }

    // The badge and its number are children: forget them whenever they leave.
    void removeChild(engine::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

private:
    int m_row = 0;
    int m_col = 0;
    int m_boxType = 0;
    bool m_effectClear = false;
    bool m_greenLandBonus = false;
    bool m_ignore = false;
    int m_actionType = BOX_ACTION_NONE;
    engine::Sprite* m_bonusSprite = nullptr;
    engine::Label* m_bonusLabel = nullptr;
    bool m_clearUpgrade = false;
    int m_facialStatus = 0;
    int m_clearNum = 0;
    MovePoints m_movePoints;
    int m_bonus = 0;
};
