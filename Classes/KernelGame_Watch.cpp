// The per-frame board watch and the booster highlight.
#include "BuyGoldScene.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "PropType.h"
#include "TopGame.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Transition.h"

using namespace engine;

// Rescans the board each frame and turns what it finds into state that other code reads: the busy
// and clear flags, the screen lock, and the egg, sunflower and dragon fruit marks on TopGame. The
// dragon fruit decision sits in one helper, so the frame scan and a direct query share the same
// rule. The booster half works on two pieces of state, the list of highlight sprites and the last
// selected piece. A new selection first clears both, then stores the piece and draws its
// highlights, while a repeated tap that would change nothing returns early.
void KernelGame::update(float) {
    bool busy = false, clear = false, egg = false, sunflower = false;
    int dragons = 0;
    const int rows = static_cast<int>(Row), cols = static_cast<int>(Col);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            Box* box = boxAt(r, c).get();
            BoxContainer* cell = cellAt(r, c);
            if (box) {
                int type = box->getBoxType();
                if (box->getNumberOfRunningActions() > 0) busy = true;
                if (type != BOX_TYPE_NULL && box->getActionType() == BOX_ACTION_CLEAR) clear = true;
                if (type == BOX_TYPE_EGG || type == BOX_TYPE_BROKEN_EGG) egg = true;
                if (type == BOX_TYPE_DRAGON_FRUIT) ++dragons;
            }
            if (cell) {
                if (cell->getActionType() == BOX_ACTION_CLEAR) clear = true;
                if (cell->getSunFlower()) sunflower = true;
            }
        }
    }
    m_busy = busy;
    m_clear = clear;
    TopGame* top = TopGame::getTopGame();
    if (top) {
        top->m_has_egg = egg;
        top->m_has_sunflower = sunflower;
    }
    // The lock is worked out afresh from these three values on each frame, so a worm still counted
    // in moving_worm_count keeps the screen locked until its meal ends and the count is back at
    // zero.
    if (do_clear_status != 0 || moving_worm_count != 0 || m_effect_running != 0) {
        LockScreen();
    } else {
        UnLockScreen();
    }
    bool dragon = dragonFruitWanted(dragons);
    if (top) top->m_spawn_dragon_fruit = dragon;
}

// Counts the board anew instead of using the last frame's number, so the answer also holds between
// frames. Through dragonFruitWanted it stores the count in TopGame as well.
bool KernelGame::needToGenerateDragonFruit() {
    int n = 0;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            if (box && box->getBoxType() == BOX_TYPE_DRAGON_FRUIT) ++n;
        }
    }
    return dragonFruitWanted(n);
}

// Says yes while the dragon fruits on the board and those collected make up no larger a share of
// their target than the share collected over all targets. With 10 dragon fruits among 40 pieces
// wanted, and 12 collected of which 3 are dragon fruits, n = 0 gives 0.3 <= 0.3 and asks for one;
// n = 1 gives 0.4 and does not.
bool KernelGame::dragonFruitWanted(int n) {
    TopGame* top = TopGame::getTopGame();
    if (top) top->m_dragon_fruit_count = n;

    if (!TopGame::m_targets) return false;
    float total = 0, collected = 0, dragonCount = 0, dragonCollected = 0;
    bool hasDragon = false;
    for (int i = 0; i < TopGame::m_target_num; ++i) {
        const _Target& t = TopGame::m_targets[i];
        int got = TopGame::m_scores ? TopGame::m_scores[i] : 0;
        total += t.count;
        collected += got;
        if (t.type == BOX_TYPE_DRAGON_FRUIT) {
            hasDragon = true;
            dragonCount = static_cast<float>(t.count);
            dragonCollected = static_cast<float>(got);
        }
    }
    // Rules out both divisions by zero below, and levels that want no dragon fruit.
    if (!hasDragon || dragonCount <= 0 || total <= 0) return false;
    return (n + dragonCollected) / dragonCount <= collected / total;
}

void KernelGame::selectToolBox(int row, int col, int tool) {
    Box* box = getItem(row, col);
    BoxContainer* cell = getBoxContainer(row, col);
    // A place without a real piece drops the selection, but a sunflower lives in the cell and not
    // in the piece, so its cell stays selectable.
    if ((!box || box->getBoxType() == BOX_TYPE_NULL) && !(cell && cell->getSunFlower())) {
        clearSelectedBox();
        return;
    }
    auto highlight = [this](int r, int c) {
        Sprite* sp = Sprite::create();
        sp->setPosition(getPoint(r, c));
        addChild(sp, nextZ());
        sp->runAction(MyAnimation::getAnim(ANIM_PROP_SELECT_EF));
        m_selected_sp.push_back(sp);
    };
    auto real = [this](int r, int c) {
        Box* b = getItem(r, c);
        return b && b->getBoxType() != BOX_TYPE_NULL;
    };
    switch (tool) {
        case PROP_SHOVEL:
        case PROP_SCISSOR:
        case PROP_BIRD:
            if (box == m_last_select_box.get()) return;
            clearSelectedBox();
            m_last_select_box = box;
            if (tool == PROP_SHOVEL) {
                highlight(row, col);
            } else if (tool == PROP_SCISSOR) {
                // The block may reach past the edge: around (0, 0) nine places are tried and
                // inBoard leaves four.
                for (int r = row - 1; r <= row + 1; ++r)
                    for (int c = col - 1; c <= col + 1; ++c)
                        if (inBoard(r, c) && real(r, c)) highlight(r, c);
            } else {
                for (int c = 0; c < Col; ++c)
                    if (real(row, c)) highlight(row, c);
                for (int r = 0; r < Row; ++r)
                    if (real(r, col)) highlight(r, col);
            }
            break;
        case PROP_STAR:
            // The whole row is lit, so another piece in the same row would give the same picture
            // and needs no rebuild.
            if (m_last_select_box && m_last_select_box->getRow() == row) return;
            clearSelectedBox();
            m_last_select_box = box;
            for (int c = 0; c < Col; ++c)
                if (real(row, c)) highlight(row, c);
            break;
        case PROP_KETTLE:
            // What is lit here does not depend on the tapped place, so any standing selection is
            // left as it is until clearSelectedBox resets it.
            if (m_last_select_box) return;
            clearSelectedBox();
            m_last_select_box = box;
            for (int r = 0; r < Row; ++r)
                for (int c = 0; c < Col; ++c) {
                    BoxContainer* other = getBoxContainer(r, c);
                    if (other && other->getSunFlower()) highlight(r, c);
                }
            break;
        case PROP_NEST:
            if (m_last_select_box) return;
            clearSelectedBox();
            m_last_select_box = box;
            for (int r = 0; r < Row; ++r)
                for (int c = 0; c < Col; ++c) {
                    Box* b = getItem(r, c);
                    if (b && (b->getBoxType() == BOX_TYPE_EGG || b->getBoxType() == BOX_TYPE_BROKEN_EGG))
                        highlight(r, c);
                }
            break;
        default: break;
    }
}

// Forgetting the piece along with the sprites matters: otherwise a later tap on the same piece
// would count as a repeat and light nothing.
void KernelGame::clearSelectedBox() {
    for (auto& sp : m_selected_sp) {
        if (sp) sp->removeFromParent();
    }
    m_selected_sp.clear();
    m_last_select_box = nullptr;
}

void KernelGame::menuAddGoldCallback(Ref*) {
    playEffect("btn_click.mp3");
    // Pushed, not replaced, so the running board stays on the scene stack beneath the new scene.
    Director::getInstance()->pushScene(TransitionFade::create(0, BuyGoldScene::createScene()));
}
