// Step 2 of the cascade: marked pieces leave, marked cells lose their special and
// every obstacle layer on them takes one hit.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "KernelGame.h"
#include "DialogKit.h"
#include "MyAnimation.h"
#include "NodeTags.h"
#include "TopGame.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// Accepts a null sprite, so the growth steps can change a picture without checking first.
void setFrame(Sprite* sp, const char* frame) {
    if (sp) sp->setSpriteFrame(frame);
}

}  // namespace

// Works in two passes, first over marked pieces and then over marked cells. An iced piece in a
// match has its mark on the cell alone, so it survives the first pass and only its ice is hit in
// the second.
void KernelGame::clearAllBox() {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            if (box && box->getActionType() == BOX_ACTION_CLEAR) clearBox(r, c);
        }
    }
    // Must be reset before the second pass, because a harvest there numbers its flying fruits from
    // this counter.
    m_flying_fruit = 0;
    m_fruit_targets.clear();
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            BoxContainer* cell = cellAt(r, c);
            if (!cell || cell->getActionType() != BOX_ACTION_CLEAR) continue;
            if (Sprite* effect = cell->getEffect()) {
                trace("##################m_obsArr remove effect i=%d, j=%d", r, c);
                effect->removeFromParent();
                cell->setEffect(nullptr);
            }
            cell->setEffectType(EFFECT_NONE);
            // The mark is removed before the layers are hit, so one mark costs each layer exactly
            // one hit.
            cell->setActionType(BOX_ACTION_NONE);
            // The layers are tested independently: a cell with both a seedling and ice advances
            // the seedling and loses the ice in the same pass.
            if (cell->getSunFlower()) hitSunflower(cell);
            if (cell->getSeedLing()) hitSeedling(cell);
            if (cell->getIce()) hitIce(cell);
            if (cell->getCat()) hitCat(cell);
            if (cell->getWorm()) hitWorm(cell);
        }
    }
}

// Frees a cell for a new piece once its obstacle is gone. Real pieces are left alone. The local
// reference keeps the placeholder alive while it leaves the scene and the board.
void KernelGame::dropPlaceholder(int row, int col) {
    RefPtr<Box> holder = boxAt(row, col);
    if (!holder || holder->getBoxType() != BOX_TYPE_NULL) return;
    holder->removeAllChildren();
    holder->removeFromParent();
    boxAt(row, col) = nullptr;
}

// Two hits let the flower grow and return early; the third collects it, frees the cell and credits
// the targets.
void KernelGame::hitSunflower(BoxContainer* cell) {
    int row = cell->getRow(), col = cell->getCol();
    switch (cell->getSunFlowerStatus()) {
        case SUNFLOWER_SEED:
            cell->setSunFlowerStatus(SUNFLOWER_GROWING);
            setFrame(cell->getSunFlower(), "seed_status_2.png");
            return;
        case SUNFLOWER_GROWING:
            cell->setSunFlowerStatus(SUNFLOWER_BLOOM);
            setFrame(cell->getSunFlower(), "seed_status_3.png");
            return;
        default: break;
    }
    // the bloom: the flower is collected and its cell opens for the refill
    cell->getSunFlower()->removeFromParent();
    cell->setSunFlower(nullptr);
    dropPlaceholder(row, col);
    AddGameScore(10);
    bool credited = false, flies = false;
    Vec2 destination;
    Sprite* icon = nullptr;
    // All entries asking for sunflowers are credited, but only one copy flies, to the destination
    // found for the last of them.
    for (int j = targetAsking(BOX_TYPE_SUNFLOWER); j >= 0; j = targetAsking(BOX_TYPE_SUNFLOWER, j + 1)) {
        if (TopGame::m_scores) TopGame::m_scores[j] += 1;
        credited = true;
        flies = creditDestination(j, &destination, &icon);
    }
    TopGame* hud = TopGame::getTopGame();
    if (hud) hud->updateScore();
    // The count is already updated here, so leaving early costs only the flight.
    if (!credited || !flies || !hud) return;
    char frame[32] = {};
    Box::GetBoxSpName(BOX_TYPE_SUNFLOWER, frame);
    Sprite* flower = Sprite::createWithSpriteFrameName(frame);
    if (!flower) return;
    // The flying copy belongs to the HUD, not the board, so the cell's point goes through world
    // space into the HUD's own coordinates.
    Vec2 start = hud->convertToNodeSpace(convertToWorldSpace(getPoint(row, col)));
    Vec2 to = hud->convertToNodeSpace(destination);
    flower->setPosition(start);
    hud->addChild(flower, zorder::kFlyingCopy);
    BezierConfig path;
    path.controlPoint_1 = start + Vec2(-200, -200);
    path.controlPoint_2 = to + Vec2(-200, 200);
    path.endPosition = to;
    // The sound and the removal come after the 0.8 second flight, when the copy reaches its
    // target.
    flower->runAction(Sequence::create(BezierTo::create(0.8f, path), CallFuncN::create([](Node* node) {
                                           DialogKit::playEffect("collect.mp3");
                                           node->removeFromParent();
                                       })));
}

// Three hits make a cycle: two growth steps, then a harvest that puts the seedling back to its
// first picture. The layer stays on the cell and can be harvested again.
void KernelGame::hitSeedling(BoxContainer* cell) {
    int t = cell->getSeedLingType();
    char frame[40];
    switch (cell->getSeedLingStatus()) {
        case SEEDLING_0:
            cell->setSeedLingStatus(SEEDLING_1);
            std::snprintf(frame, sizeof frame, "fruit_%d_status_2.png", t);
            setFrame(cell->getSeedLing(), frame);
            return;
        case SEEDLING_1:
            cell->setSeedLingStatus(SEEDLING_2);
            std::snprintf(frame, sizeof frame, "fruit_%d_status_3.png", t);
            setFrame(cell->getSeedLing(), frame);
            return;
        default:
            cell->setSeedLingStatus(SEEDLING_0);
            std::snprintf(frame, sizeof frame, "fruit_%d_status_1.png", t);
            setFrame(cell->getSeedLing(), frame);
            break;
    }
    // seedling fruits 1..5 are the colours in the level data's order
    static const int colours[] = {BOX_TYPE_BLUE, BOX_TYPE_GREEN, BOX_TYPE_PURPLE, BOX_TYPE_RED, BOX_TYPE_YELLOW};
    // Fruit 1 gives blue and fruit 4 red; a number outside 1 to 5 would miss the table, so it
    // harvests nothing.
    if (t >= 1 && t <= 5) harvest(cell, colours[t - 1]);
}

// Turns up to three random plain pieces into the given colour and sends a fruit to each. The type
// changes at once, while the picture follows when the fruit lands.
void KernelGame::harvest(BoxContainer* cell, int colour) {
    // Pieces already of the colour do not qualify, so a piece recoloured in this harvest cannot be
    // drawn twice.
    auto qualifies = [colour](Box* box) {
        if (!box) return false;
        int type = box->getBoxType();
        return isPlainColour(type) && type != colour && box->getActionType() != BOX_ACTION_CLEAR;
    };
    int rows = static_cast<int>(Row), cols = static_cast<int>(Col);
    // drawing stops at three, or at as many as the board offers
    int available = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (qualifies(boxAt(r, c))) ++available;
    // The random search below ends only because it never asks for more pieces than qualify: with
    // two available it stops after two.
    int wanted = std::min(3, available);
    if (wanted < 3) log("KernelGame: a harvest finds only %d pieces to recolour", available);

    char frame[32] = {};
    Box::GetBoxSpName(colour, frame);
    Vec2 from = getPoint(cell->getRow(), cell->getCol());
    // Held by the landing callbacks, so the board outlives the fruits still in flight.
    RefPtr<KernelGame> self = this;
    for (int served = 0; served < wanted;) {
        int r = static_cast<int>(lrand48() % rows);
        int c = static_cast<int>(lrand48() % cols);
        RefPtr<Box> piece = boxAt(r, c);
        if (!qualifies(piece)) continue;
        ++served;
        // Each fruit takes the next free slot. When two seedlings are harvested in one pass, the
        // first uses slots 0 to 2 and the second 3 to 5.
        int index = m_flying_fruit;
        if (static_cast<int>(m_fruit_targets.size()) <= index) m_fruit_targets.resize(index + 1);
        m_fruit_targets[index] = piece;
        piece->setBoxType(colour);
        Sprite* fruit = Sprite::createWithSpriteFrameName(frame);
        if (!fruit) fruit = Sprite::create();
        fruit->setPosition(from);
        addChild(fruit, nextZ());
        ++m_flying_fruit;
        std::string picture = frame;
        fruit->runAction(Sequence::create(MoveTo::create(0.7f, piece->getPosition()),
                                          CallFuncN::create([self, index, colour, picture](Node* node) {
                                              node->removeFromParent();
                                              --self->m_flying_fruit;
                                              // The list is emptied by a restart and by the next
                                              // clearing pass, so a late fruit may find its slot
                                              // gone.
                                              if (index < static_cast<int>(self->m_fruit_targets.size())) {
                                                  if (Box* target = self->m_fruit_targets[index]) {
                                                      target->setBoxType(colour);
                                                      target->setSpriteFrame(picture);
                                                  }
                                              }
                                          })));
    }
}

// The cell loses its ice at once, so it counts as free while the breaking animation still plays.
// The local reference carries the sprite past that point, and the sprite removes itself at the
// end.
void KernelGame::hitIce(BoxContainer* cell) {
    DialogKit::playEffect("ice_break.mp3");
    RefPtr<Sprite> ice = cell->getIce();
    cell->setIce(nullptr);
    ice->runAction(Sequence::create(MyAnimation::getAnim(ANIM_BREAK_ICE), RemoveSelf::create()));
    AddGameScore(1);
    bool credited = false;
    // Without a score array the loop ends at once and the HUD is not refreshed.
    for (int j = targetAsking(BOX_TYPE_ICE); j >= 0 && TopGame::m_scores; j = targetAsking(BOX_TYPE_ICE, j + 1)) {
        TopGame::m_scores[j] += 1;
        credited = true;
    }
    // the target's count on screen follows every ice broken
    if (credited) {
        if (TopGame* hud = TopGame::getTopGame()) hud->updateScore();
    }
}

// Each hit moves the cat one state on; the third opens up to two green lands and returns it to the
// first. The cat itself stays on the board.
void KernelGame::hitCat(BoxContainer* cell) {
    const char* frame = nullptr;
    ANIM_TYPE eyes = ANIM_DOG_STATUS1_EYE;
    switch (cell->getCatStatus()) {
        case CAT_0:
            cell->setCatStatus(CAT_1);
            frame = "dog_status2_01.png";
            eyes = ANIM_DOG_STATUS2_EYE;
            break;
        case CAT_1:
            cell->setCatStatus(CAT_2);
            frame = "dog_status3_03.png";
            eyes = ANIM_DOG_STATUS3_EYE;
            break;
        default:
            openGreenLand(2);
            cell->setCatStatus(CAT_0);
            frame = "dog_status1_01.png";
            eyes = ANIM_DOG_STATUS1_EYE;
            break;
    }
    setFrame(cell->getCat(), frame);
    if (Sprite* eye = cell->getCatAnim()) {
        // The former blink repeats for ever, so it has to stop or it would run alongside the new
        // one.
        eye->stopAllActions();
        eye->runAction(RepeatForever::create(Sequence::create(MyAnimation::getAnim(eyes), DelayTime::create(3.0f))));
    }
}

// Compares by identity, which keeps each sprite in the list once.
bool KernelGame::isHitWorm(Sprite* worm) const {
    for (const auto& w : m_hit_worms)
        if (w.get() == worm) return true;
    return false;
}

// The first hit swaps the idle worm for a new dizzy sprite, the second kills that one. A dead worm
// ignores further hits until it is removed.
void KernelGame::hitWorm(BoxContainer* cell) {
    cell->setWormFirstSetStatus(true);
    // Needed because the cell and the scene both let go of this sprite below while it is still in
    // use.
    RefPtr<Sprite> worm = cell->getWorm();
    int row = cell->getRow(), col = cell->getCol();
    if (cell->getWormStatus() == WORM_IDLE) {
        if (!isHitWorm(worm)) m_hit_worms.push_back(worm);
        worm->removeAllChildren();
        Sprite* dizzy = Sprite::createWithSpriteFrameName("worm.png");
        if (!dizzy) dizzy = Sprite::create();
        dizzy->setPosition(getPoint(row, col));
        addChild(dizzy, worm->getLocalZOrder());
        // a worm hit while it eats still finishes the meal, or the board would wait for it for ever
        if (worm->getActionByTag(kWormMealTag)) {
            worm->setVisible(false);
        } else {
            worm->removeFromParent();
        }
        cell->setWorm(dizzy);
        cell->setWormStatus(WORM_DIZZY);
        dizzy->runAction(RepeatForever::create(MyAnimation::getAnim(ANIM_WORM_DIZZY)));
    } else if (cell->getWormStatus() == WORM_DIZZY) {
        if (!isHitWorm(worm)) m_hit_worms.push_back(worm);
        worm->removeAllChildren();
        cell->setWormStatus(WORM_DEAD);
        RefPtr<KernelGame> self = this;
        Sprite* sprite = worm.get();
        // The removal runs as an action because it starts a new clearing round, which must not
        // begin inside the loop of clearAllBox. The cell is looked up again by position at that
        // time and may be absent.
        worm->runAction(CallFunc::create([self, row, col, sprite] {
            BoxContainer* at = self->getBoxContainer(row, col);
            if (at) self->removeHitWorm(at, sprite);
        }));
    }
}

// Takes the dead worm away, frees its cell and starts the next clearing round.
void KernelGame::removeHitWorm(BoxContainer* cell, Sprite* worm) {
    RefPtr<Sprite> keep = worm;
    worm->removeFromParent();
    // The cell is emptied only if it still holds this very sprite, so another worm that has taken
    // its place stays.
    if (cell->getWorm() == worm) {
        cell->setWorm(nullptr);
        cell->setWormStatus(WORM_IDLE);
        dropPlaceholder(cell->getRow(), cell->getCol());
    }
    m_worm_ate = true;
    AddGameScore(2);
    // The step counter has to be back at 0 before doClear is called, so the round starts from the
    // beginning.
    do_clear_status = 0;
    doClear(false, true);
}

// Opens n closed green lands picked at random, or all of them if fewer remain.
void KernelGame::openGreenLand(int n) {
    std::vector<BoxContainer*> candidates;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            BoxContainer* cell = cellAt(r, c);
            if (cell && cell->getGreenLand() && cell->getGreenlandStatus() == GREENLAND_CLOSED)
                candidates.push_back(cell);
        }
    }
    int total = static_cast<int>(candidates.size());
    // With no candidates n becomes 0 and the loop is skipped, which also avoids a remainder by
    // zero.
    if (n > total) n = total;
    while (n > 0) {
        int k = static_cast<int>(lrand48() % total);
        BoxContainer* cell = candidates[k];
        // Opened entries are nulled instead of erased, so total stays fixed and a repeated draw is
        // simply tried again. The cap on n guarantees that an unopened entry is left.
        if (!cell) continue;
        cell->getGreenLand()->setVisible(true);
        cell->setGreenlandStatus(GREENLAND_OPEN);
        candidates[k] = nullptr;
        --n;
    }
}

// Shows 20 points slightly below the cell and passes the kind on to the cell; the label appears
// even when there is no cell.
void KernelGame::clearObstacle(int row, int col, int kind) {
    addScore(getPoint(row, col) + Vec2(0, -30), 20);
    if (BoxContainer* cell = getBoxContainer(row, col)) cell->clear(kind);
}
