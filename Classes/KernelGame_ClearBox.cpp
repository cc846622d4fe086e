// Clearing one marked piece: neighbour hits, target credit, score, the flying copy, removal.
#include "DialogKit.h"
#include "GameScene.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "NodeTags.h"
#include "TopGame.h"
#include "Utils.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"

using namespace engine;

namespace {

bool targetPanelShown() {
    Node* panel = Utils::seekNodeByName(GameScene::rootNode, "targets_objs");
    return panel && panel->isVisible();
}

}  // namespace

// Finds the world position a flying copy heads for. In battle that is the pet, whatever the target
// index, and icon stays null; otherwise it is the target's icon. On false, world is left
// untouched.
bool KernelGame::creditDestination(int target, Vec2* world, Sprite** icon) const {
    *icon = nullptr;
    if (TopGame::m_battle) {
        Node* pet = Utils::seekNodeByName(GameScene::rootNode, "battle_pet");
        if (!pet) return false;
        *world = pet->getParent() ? pet->getParent()->convertToWorldSpace(pet->getPosition()) : pet->getPosition();
        return true;
    }
    // the display has four icons; a credit beyond them has nowhere to fly
    if (target < 0 || target >= TopGame::kSlots || !TopGame::m_target_sp[target]) return false;
    // A node's position is relative to its parent, so the parent does the conversion to world
    // space.
    Sprite* sp = TopGame::m_target_sp[target];
    *world = sp->getParent() ? sp->getParent()->convertToWorldSpace(sp->getPosition()) : sp->getPosition();
    *icon = sp;
    return true;
}

// Purely visual: clearBox() books the credit on its own timer, so the early returns here lose no
// progress.
void KernelGame::flyCopyToTarget(int type, const Vec2& boardPoint, const Vec2& world, Sprite* icon, int n) {
    TopGame* hud = TopGame::getTopGame();
    if (!hud) return;
    // Zero-filled, so if no frame name is written the first character stays 0 and no copy is made.
    char frame[32] = {};
    Box::GetBoxSpName(type, frame);
    Sprite* copy = frame[0] ? Sprite::createWithSpriteFrameName(frame) : nullptr;
    if (!copy) return;
    copy->setVisible(false);
    // The copy is a child of the HUD, not of the board, so both ends of the flight go through
    // world space into the HUD's coordinates.
    Vec2 start = hud->convertToNodeSpace(convertToWorldSpace(boardPoint));
    copy->setPosition(start);
    hud->addChild(copy, zorder::kFlyingCopy);
    Vec2 to = hud->convertToNodeSpace(world);

    // Later pieces start later and fly a little slower. For n = 5 the wait is 0.4 s and the flight
    // 0.85 s; the scaling takes 0.05 + 0.05 + 0.75 s, so both sequences end together at 1.25 s.
    float stagger = static_cast<float>(n) * 0.08f;
    float slow = static_cast<float>(n) * 0.01f;
    copy->runAction(Sequence::create(DelayTime::create(stagger), ScaleTo::create(0.05f, 2.0f),
                                     ScaleTo::create(0.05f, 1.5f), ScaleTo::create(0.7f + slow, 0.5f)));
    BezierConfig path;
    // The curve first dips to the lower left of the start, then comes in from the upper left of
    // the target. From (300, 400) to (100, 900) the control points are (100, 200) and (-100,
    // 1100).
    path.controlPoint_1 = start + Vec2(-200, -200);
    path.controlPoint_2 = to + Vec2(-200, 200);
    path.endPosition = to;
    // Held by the landing callback so the icon outlives the flight. The battle flag is copied too,
    // so the landing matches the destination chosen at launch.
    RefPtr<Sprite> target = icon;
    bool battle = TopGame::m_battle;
    copy->runAction(Sequence::create(
        DelayTime::create(0), CallFuncN::create([](Node* node) { node->setVisible(true); }), DelayTime::create(stagger),
        BezierTo::create(0.8f + slow, path), CallFuncN::create([target, battle](Node* node) {
            DialogKit::playEffect("collect.mp3");
            GameScene* scene = GameScene::getGameScene();
            if (battle) {
                if (scene) scene->showBattleAnimation(BATTLE_DAZY, false);
            } else if (target && target->getScaleX() == target->getScaleY()) {
                // an icon still wobbling from the last copy is left to finish
                if (ActionInterval* wobble = MyAnimation::getAction(ACTION_SHRINK_WOBBLE, target->getScale()))
                    target->runAction(wobble);
                if (scene) scene->ShakeBottle();
            }
            node->removeFromParent();
        })));
}

// Works in a fixed order: mark neighbours, book credit and score, launch the copy, then remove or
// upgrade the piece. The local reference keeps the piece usable after its slot is emptied or it
// leaves its parent.
void KernelGame::clearBox(int row, int col) {
    RefPtr<Box> box = inBoard(row, col) ? boxAt(row, col) : nullptr;
    if (!box) return;

    // Only the four straight neighbours are hit. Those off the board come back as null and are
    // skipped, so edge cells need no special case.
    const int around[4][2] = {{row - 1, col}, {row + 1, col}, {row, col - 1}, {row, col + 1}};
    for (const auto& rc : around) {
        BoxContainer* n = getBoxContainer(rc[0], rc[1]);
        if (!n) continue;
        if (n->getSunFlower() || n->getCat()) n->setActionType(BOX_ACTION_CLEAR);
        // a line of a special passes seedlings and worms by
        if (!box->getEffectClear() && (n->getSeedLing() || n->getWorm())) n->setActionType(BOX_ACTION_CLEAR);
    }

    int type = box->getBoxType();
    // A bonus of 2 gives an amount of 3: three towards the target, and three points if the piece
    // is a plain colour, otherwise none.
    int amount = box->getBonus() + 1;
    int points = isPlainColour(type) ? amount : 0;
    bool credited = false, flies = false;
    Vec2 destination;
    Sprite* icon = nullptr;
    // An ignored piece brings neither credit nor score, but it still hits its neighbours and is
    // removed like the others.
    if (!box->getIgnore()) {
        // the first target of the type takes the whole credit
        if (int j = targetAsking(type); j >= 0) {
            // An invisible node that only carries the 0.8 s delay; hasPendingCredits() finds it by
            // name until it removes itself.
            Sprite* credit = Sprite::createWithSpriteFrameName("null.png");
            if (!credit) credit = Sprite::create();
            credit->setScale(0);
            credit->setName(kPendingCreditName);  // the round controller waits for these
            addChild(credit, nextZ());
            credit->runAction(Sequence::create(DelayTime::create(0.8f), CallFuncN::create([j, amount](Node* node) {
                                                   // The callback runs later, so the score array and
                                                   // the index are checked again before the write.
                                                   if (TopGame::m_scores && j < TopGame::m_target_num)
                                                       TopGame::m_scores[j] += amount;
                                                   if (TopGame* top = TopGame::getTopGame()) top->updateScore();
                                                   node->removeFromParent();
                                               })));
            credited = true;
            // Can be false for a credit that still counts, such as one for a target beyond the
            // displayed icons.
            flies = creditDestination(j, &destination, &icon);
        }
        AddGameScore(points);
    }

    Animate* anim = box->getClearBox();
    if (credited && flies && !TopGame::win && (targetPanelShown() || TopGame::m_battle)) {
        flyCopyToTarget(type, box->getPosition(), destination, icon, box->getClearNum());
    }

    // An egg becomes a broken egg and a broken egg a chick. A chick with the flag set is cleared
    // like other pieces.
    bool upgrade = box->getClearUpgrade() && (type == BOX_TYPE_EGG || type == BOX_TYPE_BROKEN_EGG);
    if (!upgrade) {
        box->removeAllChildren();
        if (type != BOX_TYPE_EGG && type != BOX_TYPE_BROKEN_EGG && type != BOX_TYPE_CHICK) box->setScale(1.5f);
        playEffect("normalclear.mp3");
        box->runAction(Sequence::create(anim, RemoveSelf::create()));
        // The slot empties at once while the sprite plays out its animation as a child of the
        // board, so the refill can use the cell without waiting for it.
        boxAt(row, col) = nullptr;
    } else {
        box->removeFromParent();
        Box* next = Box::createBox(row, col, type == BOX_TYPE_EGG ? BOX_TYPE_BROKEN_EGG : BOX_TYPE_CHICK);
        // Stored even when null: if no piece could be made, the cell counts as empty and does not
        // keep the one just removed.
        boxAt(row, col) = next;
        if (next) {
            next->setPosition(getPoint(row, col));
            addChild(next, nextZ());
        }
    }
}
