/*
 * Changes the sprites a board cell carries. effectsBox builds a special's sprite and records its
 * type, leaving placement to the caller; clear detaches one obstacle layer and drops the cell's
 * reference, but leaves that layer's status fields as they were.
 */
#include "BoxContainer.h"

#include "MyAnimation.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"

using namespace engine;

void BoxContainer::effectsBox(int effectType, int /*pieceType*/) {
    if (m_effect) {
        // the old holder stays on the board, emptied
        m_effect->removeAllChildren();
        m_effect = nullptr;
    }
    Sprite* effect = Sprite::createWithSpriteFrameName("null.png");
    // An empty sprite replaces a missing frame, so the size and addChild calls below have an
    // object to work on.
    if (!effect) effect = Sprite::create();
    m_effect = effect;
    m_effectType = effectType;
    const Size& size = effect->getContentSize();
    // -1 means no looping animation: a pending type such as 1002 matches no case and leaves the
    // sprite without children.
    int anim = -1;
    if (effectType == EFFECT_CROSS_ARMED) anim = ANIM_GAME_CROSS;
    if (effectType == EFFECT_ROW_ARMED) anim = ANIM_GAME_FLASH_X;
    if (effectType == EFFECT_COL_ARMED) anim = ANIM_GAME_FLASH_Y;
    if (anim >= 0) {
        Sprite* holder = Sprite::create();
        holder->setPosition(size.width / 2, size.height / 2);
        effect->addChild(holder);
        holder->runAction(RepeatForever::create(MyAnimation::getAnim(static_cast<ANIM_TYPE>(anim))));
    } else if (effectType == EFFECT_COLOR_ARMED) {
        if (Sprite* line = Sprite::createWithSpriteFrameName("line_3.png")) {
            line->setPosition(size.width / 2, size.height / 2);
            effect->addChild(line);
        }
    }
}

void BoxContainer::clear(int kind) {
    auto drop = [](RefPtr<Sprite>& layer) {
        // Detached first: dropping the reference alone would leave the sprite on the board.
        if (layer) layer->removeFromParent();
        layer = nullptr;
    };
    switch (kind) {
        case 6: drop(m_ice); break;
        case 7: drop(m_greenLand); break;
        case 8: drop(m_sunFlower); break;
        case 9: drop(m_seedLing); break;
        case 14: drop(m_cat); break;  // the eyes stay
        default: break;
    }
}
