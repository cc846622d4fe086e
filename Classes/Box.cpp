#include "Box.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Level.h"
#include "MyAnimation.h"
#include "engine/ActionInstant.h"
#include "engine/AddressSanitizer.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {

const char* frameOfType(int type) {
    switch (type) {
        case BOX_TYPE_BLUE: return "blue_0.png";
        case BOX_TYPE_GREEN: return "green_0.png";
        case BOX_TYPE_RED: return "red_0.png";
        case BOX_TYPE_PURPLE: return "purple_0.png";
        case BOX_TYPE_YELLOW: return "yellow_0.png";
        case BOX_TYPE_COLOR: return "color.png";
        case BOX_TYPE_EGG: return "egg.png";
        case BOX_TYPE_NULL: return "null.png";
        case BOX_TYPE_BAD_BLUE: return "blue_2.png";
        case BOX_TYPE_BAD_GREEN: return "green_2.png";
        case BOX_TYPE_BAD_RED: return "red_2.png";
        case BOX_TYPE_BAD_PURPLE: return "purple_2.png";
        case BOX_TYPE_BAD_YELLOW: return "yellow_2.png";
        case BOX_TYPE_BROKEN_EGG: return "broken_egg.png";
        case BOX_TYPE_CHICK: return "little_chick.png";
        case BOX_TYPE_SUNFLOWER: return "seed_status_3.png";
        case BOX_TYPE_FRUIT_1:
        case BOX_TYPE_FRUIT_2:
        case BOX_TYPE_FRUIT_3:
        case BOX_TYPE_FRUIT_4:
        case BOX_TYPE_FRUIT_5: return "fruit_status_1.png";
        case BOX_TYPE_BOMB_BLUE: return "fruit_bomb_1.png";
        case BOX_TYPE_BOMB_GREEN: return "fruit_bomb_2.png";
        // red and purple bomb fruits are drawn crossed over on purpose
        case BOX_TYPE_BOMB_RED: return "fruit_bomb_4.png";
        case BOX_TYPE_BOMB_PURPLE: return "fruit_bomb_3.png";
        case BOX_TYPE_BOMB_YELLOW: return "fruit_bomb_5.png";
        case BOX_TYPE_POTION: return "potion.png";
        case BOX_TYPE_STONE: return "stone.png";
        case BOX_TYPE_DRAGON_FRUIT: return "dragon_fruit.png";
        case BOX_TYPE_RABBIT: return "rabbit_ear_1_3.png";
        case BOX_TYPE_BAD_RABBIT: return "rabbit_bad.png";
        default: return nullptr;
    }
}

// The frame of each piece type, looked up by name once while the sprite-frame cache
// holds the same frames: a refill makes hundreds of pieces in one step.
SpriteFrame* frameNamed(int type, const char* name) {
    constexpr int kTypes = 35;
    struct Known {
        SpriteFrame* frame = nullptr;  // the cache holds it while the generation stays
        unsigned long long generation = 0;
        bool looked = false;
    };
    static Known known[kTypes];
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (type < 0 || type >= kTypes) return cache->getSpriteFrameByName(name);
    Known& k = known[type];
    if (!k.looked || k.generation != cache->getGeneration()) {
        k.frame = cache->getSpriteFrameByName(name);
        k.generation = cache->getGeneration();
        k.looked = true;
    }
    return k.frame;
}

#if ENGINE_POOLS
struct FreeBlock {
    FreeBlock* next;
};

// Blocks of one size cut from slabs that are kept for the process, taken and given back last
// in, first out. Main thread only.
struct BlockList {
    std::size_t block, perSlab, align;  // align 0: malloc's own
    FreeBlock* free = nullptr;

    void* take() noexcept {
        if (!free) {
            std::size_t bytes = block * perSlab;
            auto* slab = static_cast<unsigned char*>(align ? std::aligned_alloc(align, bytes) : std::malloc(bytes));
            if (!slab) return nullptr;
            for (std::size_t i = perSlab; i-- > 0;) {
                auto* b = reinterpret_cast<FreeBlock*>(slab + i * block);
                b->next = free;
                free = b;
            }
            engine::poisonFreeBlock(slab, bytes);
        }
        FreeBlock* b = free;
        engine::unpoisonBlock(b, block);
        free = b->next;
        return b;
    }
    void give(void* p) noexcept {
        auto* f = static_cast<FreeBlock*>(p);
        f->next = free;
        free = f;
        engine::poisonFreeBlock(f, block);
    }
};
#endif

// The piece pool.
constexpr std::size_t kBlock = (sizeof(Box) + 63) / 64 * 64;

#if !ENGINE_POOLS
// Under the address sanitizer every piece is its own allocation, so that a piece used
// after it is gone is still caught.
void* takeBlock() noexcept { return std::malloc(kBlock); }
void giveBack(void* block) noexcept { std::free(block); }
#else
BlockList g_pieces{kBlock, 64, 64};
void* takeBlock() noexcept { return g_pieces.take(); }
void giveBack(void* block) noexcept { g_pieces.give(block); }
#endif

// A piece's fall: a short wait, a stretch, one straight move per queued point, then a
// squash on its base. One action rather than a sequence of a dozen small ones, since a
// refill starts a hundred falls in one frame. It steps as that sequence would: the same
// positions and scales on the same frames, the callbacks in the same order.
class Fall final : public ActionInterval {
public:
    using Points = MovePoints;

    static Fall* create(Points points, float moveTime, std::function<void()> callback) {
        Fall* fall = new (std::nothrow) Fall();
        if (!fall) return nullptr;
        fall->_points = std::move(points);
        fall->_moveTime = moveTime;
        fall->_callback = std::move(callback);
        fall->_steps = fall->firstSquash() + kSquashes + 1 + (fall->_callback ? 1 : 0);
        // the steps' durations added in their order (the instant ones add nothing)
        double end = 0.1f;
        for (size_t i = 0; i < fall->_points.size(); ++i) end += moveTime;
        for (float squash : kSquashTime) end += squash;
        fall->initWithDuration(static_cast<float>(end));
        fall->autorelease();
        return fall;
    }
    Fall* clone() const override { return create(_points, _moveTime, _callback); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _current = 0;
        _currentStarted = false;
        _previousEnd = 0;
    }
    void stop() override {
        _currentStarted = false;
        ActionInterval::stop();
    }
    void update(float t) override {
        Node* target = _target;
        double now = static_cast<double>(t) * _duration;
        bool finishAll = t >= 1;
        while (_current < _steps && _target == target && target) {
            float duration = durationOf(_current);
            double end = _previousEnd + duration;
            double start = end - duration;
            if (!_currentStarted) {
                startStep(target);
                _currentStarted = true;
            }
            if (finishAll || now >= end - kTolerance) {
                updateStep(target, 1);
                // a callback may have stopped this fall (its piece's actions stopped)
                if (_target != target) return;
                ++_current;
                _currentStarted = false;
                _previousEnd = end;
                continue;
            }
            double d = end - start;
            updateStep(target, d > 0 ? static_cast<float>((now - start) / d) : 1.f);
            break;
        }
    }

private:
    static constexpr size_t kSquashes = 4;
    static constexpr float kSquashTime[kSquashes] = {0.12f, 0.1f, 0.1f, 0.05f};
    static constexpr float kSquashX[kSquashes] = {1.3f, 0.8f, 1.2f, 1.0f};
    static constexpr float kSquashY[kSquashes] = {0.7f, 1.2f, 0.8f, 1.0f};

    // Steps: 0 the wait, 1 the stretch, then the moves, the drop onto the base, the
    // squashes, the rise back to the centre and the caller's callback.
    size_t firstMove() const { return 2; }
    size_t landing() const { return firstMove() + _points.size(); }
    size_t firstSquash() const { return landing() + 1; }
    size_t rising() const { return firstSquash() + kSquashes; }

    float durationOf(size_t i) const {
        if (i == 0) return 0.1f;
        if (i >= firstMove() && i < landing()) return _moveTime;
        if (i >= firstSquash() && i < rising()) return kSquashTime[i - firstSquash()];
        return 0;
    }
    void startStep(Node* target) {
        if (_current >= firstMove() && _current < landing()) {
            _moveStart = _movePrevious = target->getPosition();
        } else if (_current >= firstSquash() && _current < rising()) {
            size_t k = _current - firstSquash();
            _scaleStartX = target->getScaleX();
            _scaleStartY = target->getScaleY();
            _scaleDeltaX = kSquashX[k] - _scaleStartX;
            _scaleDeltaY = kSquashY[k] - _scaleStartY;
        }
    }
    void updateStep(Node* target, float t) {
        if (_current == 1) {
            target->setScale(0.8f, 1.2f);
        } else if (_current >= firstMove() && _current < landing()) {
            const auto& p = _points[_current - firstMove()];
            Vec2 delta(p.second * 78.f, p.first * 78.f);
            // whatever else moves the piece meanwhile adds to the fall
            _moveStart += target->getPosition() - _movePrevious;
            Vec2 next = _moveStart + delta * t;
            target->setPosition(next);
            _movePrevious = next;
        } else if (_current == landing()) {
            target->setAnchorPoint(Vec2(0.5f, 0.f));
            target->setPosition(target->getPosition() + Vec2(0, -38));
        } else if (_current >= firstSquash() && _current < rising()) {
            size_t k = _current - firstSquash();
            if (t >= 1) {
                target->setScale(kSquashX[k], kSquashY[k]);
            } else {
                target->setScale(_scaleStartX + _scaleDeltaX * t, _scaleStartY + _scaleDeltaY * t);
            }
        } else if (_current == rising()) {
            target->setAnchorPoint(Vec2(0.5f, 0.5f));
            target->setPosition(target->getPosition() + Vec2(0, 38));
        } else if (_current > rising() && _callback) {
            _callback();
        }
    }

    Points _points;
    std::function<void()> _callback;
    float _moveTime = 0;
    size_t _steps = 0;
    size_t _current = 0;
    bool _currentStarted = false;
    double _previousEnd = 0;
    Vec2 _moveStart, _movePrevious;
    float _scaleStartX = 1, _scaleStartY = 1, _scaleDeltaX = 0, _scaleDeltaY = 0;
};

#if ENGINE_POOLS
// Blocks of move points: one size (a board's height and a few more).
constexpr std::size_t kPointBlock = 24 * sizeof(std::pair<float, float>);
BlockList g_points{kPointBlock, 64, 0};
#endif

}  // namespace

void* MovePointRoom::take(std::size_t bytes) {
#if ENGINE_POOLS
    if (bytes <= kPointBlock) {
        void* block = g_points.take();
        if (!block) throw std::bad_alloc();
        return block;
    }
#endif
    // under the address sanitizer every block is its own allocation, so its checks stay whole
    return ::operator new(bytes);
}

void MovePointRoom::give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
#if ENGINE_POOLS
    if (bytes <= kPointBlock) {
        g_points.give(block);
        return;
    }
#endif
    ::operator delete(block);
}

void* Box::operator new(std::size_t size) {
    void* block = size <= kBlock ? takeBlock() : nullptr;
    if (!block) throw std::bad_alloc();
    return block;
}

void* Box::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return size <= kBlock ? takeBlock() : nullptr;
}

void Box::operator delete(void* block) noexcept {
    if (block) giveBack(block);
}

void Box::operator delete(void* block, const std::nothrow_t&) noexcept { Box::operator delete(block); }

Box::Box() = default;
Box::~Box() = default;

bool Box::init() { return Sprite::init(); }

void Box::GetBoxSpName(int type, char* buffer) {
    const char* name = frameOfType(type);
    if (name && buffer) std::strcpy(buffer, name);
}

Box* Box::createBox(int row, int col, int type) {
    Box* box = new (std::nothrow) Box();
    if (!box) return nullptr;
    const char* name = frameOfType(type == BOX_TYPE_POTION ? BOX_TYPE_NULL : type);
    SpriteFrame* frame = name ? frameNamed(type == BOX_TYPE_POTION ? BOX_TYPE_NULL : type, name) : nullptr;
    if (!frame || !box->initWithSpriteFrame(frame)) {
        log("Box: cannot make a piece of type %d (frame '%s')", type, name ? name : "none");
        delete box;
        return nullptr;
    }
    box->setRow(row);
    box->setCol(col);
    box->setBoxType(type);
    box->setActionType(BOX_ACTION_NONE);
    box->setEffectClear(false);
    box->setGreenLandBonus(false);
    box->setIgnore(false);
    box->setBonusSprite(nullptr);
    box->setBonusLabel(nullptr);
    box->setBonus(0);
    box->setClearUpgrade(false);
    box->autorelease();

    if (type == BOX_TYPE_POTION) {
        if (Sprite* potion = Sprite::createWithSpriteFrameName("potion.png")) {
            const Size& size = box->getContentSize();
            potion->setPosition(size.width / 2, size.height / 2);
            potion->setScale(0.6f);
            box->addChild(potion);
        }
    }
    return box;
}

Box* Box::createRandomBox(int row, int col, _Show* show, int showNum) {
    // The weights fill a table of a hundred slots, in order, and a slot is drawn; the
    // table itself is not needed: walk the weights to the drawn slot.
    constexpr int kSlots = 100;
    int n = 0;
    for (int i = 0; show && i < showNum && n < kSlots; ++i) {
        if (show[i].weight > 0) n += std::min(show[i].weight, kSlots - n);
    }
    if (n == 0) {
        log("Box: no spawn weights to draw a piece from");
        return nullptr;
    }
    int slot = static_cast<int>(lrand48() % n);
    int type = 0;
    for (int i = 0, end = 0; i < showNum; ++i) {
        if (show[i].weight <= 0) continue;
        end += show[i].weight;
        if (slot < end) {
            type = show[i].type;
            break;
        }
    }
    Box* box = createBox(row, col, type);
    if (box && isSpoiled(type)) {
        // a spoiled piece that falls in carries its picture twice (the board's own look)
        const char* name = frameOfType(type);
        if (Sprite* overlay = Sprite::createWithSpriteFrameName(name)) {
            const Size& size = box->getContentSize();
            overlay->setPosition(size.width / 2, size.height / 2);
            box->addChild(overlay, 1);
        }
    }
    return box;
}

Animate* Box::getClearBox() {
    int type = getBoxType();
    if (isPlainPiece(type) || isSpoiled(type)) {
        return MyAnimation::getAnim(ANIM_FLOWER_DISMISS_EF);
    }
    if (type == BOX_TYPE_STONE) return MyAnimation::getAnim(ANIM_GAME_EFF_SHITOU);
    return Animate::create(Animation::create());
}

void Box::move(std::function<void()> callback) {
    if (m_movePoints.empty()) return;
    // the piece's row is already its destination: lower pieces fall a little faster
    float duration = static_cast<float>(getRow()) * 0.003f * 0.8f + 0.06f;
    runAction(Fall::create(std::move(m_movePoints), duration, std::move(callback)));
    m_movePoints.clear();
}

Rect Box::getBoxRect() const {
    const Vec2& p = getPosition();
    return Rect(p.x - 39, p.y - 39, 78, 78);
}

void Box::setBonus(int n) {
    m_bonus = n;
    if (n < 1) {
        if (m_bonusSprite) {
            m_bonusSprite->removeFromParent();
            m_bonusSprite = nullptr;
        }
        if (m_bonusLabel) {
            m_bonusLabel->removeFromParent();
            m_bonusLabel = nullptr;
        }
        return;
    }
    if (!m_bonusSprite) {
        if (Sprite* badge = Sprite::createWithSpriteFrameName("game_bonus_point1.png")) {
            badge->setPosition(60, 16);
            addChild(badge, getLocalZOrder() + 1);
            m_bonusSprite = badge;
        }
    }
    if (!m_bonusLabel) {
        if (Label* label = Label::createWithBMFont("num3.fnt", "")) {
            label->setScale(0.4f);
            label->setPosition(60, 15);
            addChild(label, getLocalZOrder() + 2);
            m_bonusLabel = label;
        }
    }
    if (m_bonusLabel) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", n + 1);
        m_bonusLabel->setString(text);
    }
}

void Box::setBombLeftMoves(int n) {
    m_bonus = n;
    if (!m_bonusLabel) {
        if (Label* label = Label::createWithBMFont("num3.fnt", "")) {
            const Size& size = getContentSize();
            label->setPosition(size.width / 2, size.height / 2);
            addChild(label, getLocalZOrder() + 2);
            label->runAction(Sequence::create(ScaleTo::create(0.1f, 1.3f), ScaleTo::create(0.1f, 1.0f)));
            m_bonusLabel = label;
        }
    }
    if (m_bonusLabel) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", n + 1);
        m_bonusLabel->setString(text);
    }
}

void Box::removeChild(Node* child, bool cleanup) {
    if (child && child == m_bonusSprite) m_bonusSprite = nullptr;
    if (child && child == m_bonusLabel) m_bonusLabel = nullptr;
    Sprite::removeChild(child, cleanup);
}

void Box::removeAllChildrenWithCleanup(bool cleanup) {
    m_bonusSprite = nullptr;
    m_bonusLabel = nullptr;
    Sprite::removeAllChildrenWithCleanup(cleanup);
}
