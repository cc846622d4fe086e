#include "Box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Level.h"
#include "MyAnimation.h"
#include "engine/ActionInstant.h"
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
    case BOX_TYPE_FRUIT_1: case BOX_TYPE_FRUIT_2: case BOX_TYPE_FRUIT_3: case BOX_TYPE_FRUIT_4:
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

// The piece pool: blocks of one size, taken and given back last in, first out.
constexpr std::size_t kBlock = (sizeof(Box) + 63) / 64 * 64;

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every piece is its own allocation, so that a piece used
// after it is gone is still caught.
void* takeBlock() noexcept { return std::malloc(kBlock); }
void giveBack(void* block) noexcept { std::free(block); }
#else
constexpr std::size_t kBlocksPerSlab = 64;
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* g_free = nullptr;

void giveBack(void* block) noexcept {
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = g_free;
    g_free = freed;
}

void* takeBlock() noexcept {
    if (!g_free) {
        auto* slab = static_cast<unsigned char*>(std::aligned_alloc(64, kBlock * kBlocksPerSlab));
        if (!slab) return nullptr;
        for (std::size_t i = kBlocksPerSlab; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(slab + i * kBlock);
            block->next = g_free;
            g_free = block;
        }
    }
    FreeBlock* block = g_free;
    g_free = block->next;
    return block;
}
#endif

}  // namespace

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
    SpriteFrame* frame = name ? SpriteFrameCache::getInstance()->getSpriteFrameByName(name) : nullptr;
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
    int slots[100];
    int n = 0;
    for (int i = 0; show && i < showNum; ++i) {
        for (int w = 0; w < show[i].weight && n < 100; ++w) slots[n++] = show[i].type;
    }
    if (n == 0) {
        log("Box: no spawn weights to draw a piece from");
        return nullptr;
    }
    int type = slots[lrand48() % n];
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
    std::vector<FiniteTimeAction*> steps;
    steps.reserve(m_movePoints.size() + 9);
    steps.push_back(DelayTime::create(0.1f));
    steps.push_back(CallFunc::create([this] { setScale(0.8f, 1.2f); }));
    // the piece's row is already its destination: lower pieces fall a little faster
    float duration = static_cast<float>(getRow()) * 0.003f * 0.8f + 0.06f;
    for (const auto& p : m_movePoints) {
        steps.push_back(MoveBy::create(duration, Vec2(p.second * 78.f, p.first * 78.f)));
    }
    steps.push_back(CallFunc::create([this] {
        setAnchorPoint(Vec2(0.5f, 0.f));
        setPosition(getPosition() + Vec2(0, -38));
    }));
    steps.push_back(ScaleTo::create(0.12f, 1.3f, 0.7f));
    steps.push_back(ScaleTo::create(0.1f, 0.8f, 1.2f));
    steps.push_back(ScaleTo::create(0.1f, 1.2f, 0.8f));
    steps.push_back(ScaleTo::create(0.05f, 1.0f, 1.0f));
    steps.push_back(CallFunc::create([this] {
        setAnchorPoint(Vec2(0.5f, 0.5f));
        setPosition(getPosition() + Vec2(0, 38));
    }));
    if (callback) steps.push_back(CallFunc::create(callback));
    runAction(Sequence::create(steps));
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
