// TEMPORARY: the clearing side of the board (the clear cascade, clearing a piece,
// the rules after a move, worms, tutorial, bonus sweep) reached through its
// operations with the least behind them, so that a move resolves and a round
// can end. The operations marked "TEMPORARY:" below do less than the finished
// game; the others are already whole. This file goes when the clear cascade is built.
#include <cstdio>

#include "GameScene.h"
#include "KernelGame.h"
#include "TopGame.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;

namespace {
// Runs the clearing of the board as a timed sequence of steps and holds the player's aids and the
// final sweep that feed it. doClear schedules updateClear under this key, and do_clear_status
// names the step due next: 0 start, 1 specials, 2 clearing, 3 refill, 4 settling. A step waits
// until isBusy reports that nothing moves, so what one step sets in motion on the board ends
// before the next begins. Settling either goes back to step 1 for new matches, lets the worms
// move, or stops the timer and applies the rules after a move.
const char* const kClearKey = "KernelGame::updateClear";
}

// The first argument is not used. The step number is left alone, so the cascade goes on from
// wherever it stands; a caller that wants a fresh start sets do_clear_status to 0 itself, as
// removeHitWorm does. With revalidate false the settling step looks for no new matches.
void KernelGame::doClear(bool, bool revalidate) {
    m_revalidate = revalidate;
    schedule([this](float dt) { updateClear(dt); }, 0.1f, kClearKey);
}

// The steps are separate tests in rising order, so a single tick can pass through several of them
// while the board is still.
void KernelGame::updateClear(float) {
    log("######this->clearHelp() before");
    // Step 0 needs a reason to go on, either m_clear or an eaten worm, and the worm flag is used
    // up here so that it starts one cascade only.
    if (do_clear_status == 0 && !isBusy() && (m_clear || m_worm_ate)) {
        m_worm_ate = false;
        clearHelp();
        do_clear_status = 1;
        log("######this->clearHelp() after");
    }
    log("######this->handleEffectBox() before");
    if (do_clear_status == 1 && !isBusy()) {
        handleEffectBox();
        do_clear_status = 2;
        log("######this->handleEffectBox() after");
    }
    log("######this->clearAllBox() before");
    if (do_clear_status == 2 && !isBusy()) {
        clearAllBox();
        do_clear_status = 3;
        log("######this->clearAllBox() after");
    }
    log("######this->runAllBoxAction() before");
    if (do_clear_status == 3 && !isBusy()) {
        // The spawn counts start from zero for each refill. findNeedToFill hands back one cell at
        // a time through row and col, so fill has to settle that cell or the loop would not end.
        // The movements start together once the board is full.
        for (int& n : m_spawn_count) n = 0;
        int row = 0, col = 0;
        while (findNeedToFill(row, col)) fill(row, col, true);
        runAllBoxAction();
        do_clear_status = 4;
        log("######this->runAllBoxAction() after");
    }
    log("######this->Last() before");
    if (do_clear_status == 4 && !isBusy()) {
        bool hatch = false;
        // validationAll marks the matches as it finds them, so the cascade can go back to step 1
        // and skip the starting conditions of step 0.
        if (m_revalidate && validationAll(hatch)) {
            // While an egg hatches the timer is stopped, with step 1 already due, so the next
            // doClear carries on from there.
            if (hatch) unschedule(kClearKey);
            do_clear_status = 1;
            log("######this->Last() after 1");
        } else if (m_worm_move) {
            // The step stays at 4, so the next quiet tick looks for matches again after the worms'
            // turn. Clearing the flag first keeps that tick from moving them a second time.
            m_worm_move = false;
            moveWorm();
            m_hit_worms.clear();
            log("######this->Last() after 2");
        } else {
            // The timer stops before the rules run, because a rule such as collectEgg may call
            // doClear. Unscheduling afterwards would cancel the cascade just started under the
            // same key, and the step number is reset early for the same reason.
            unschedule(kClearKey);
            help();
            do_clear_status = 0;
            checkGreedLand(false);
            checkGreenLandBonus();
            checkBombFruit();
            collectEgg();
            log("######this->Last() after 3");
        }
    }
}

// Busy means an action running on a piece in its slot, fruit in flight or an effect still counted.
// An endless action put on a piece itself would therefore stop the cascade for good; actions on
// children or on cell sprites do not count.
bool KernelGame::isBusy() {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = m_boxArr[r * kMaxSide + c];
            if (box && box->getNumberOfRunningActions() > 0) return true;
        }
    }
    return m_flying_fruit > 0 || m_effect_running > 0;
}

// Looks for pieces or cells still marked or waiting and pays no attention to running actions, so
// it answers a different question from isBusy.
bool KernelGame::canShowResult() {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = m_boxArr[r * kMaxSide + c];
            BoxContainer* cell = m_obsArr[r * kMaxSide + c];
            if (box && (box->getActionType() == BOX_ACTION_CLEAR || box->getActionType() == BOX_ACTION_WAIT)) return false;
            if (cell && (cell->getActionType() == BOX_ACTION_CLEAR || cell->getActionType() == BOX_ACTION_WAIT)) return false;
        }
    }
    return true;
}

// Probes each cell first and applies the match only where one is found. The hatch flag is only
// ever raised here, so the caller must start it at false.
bool KernelGame::validationAll(bool& hatch) {
    bool result = false;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            if (!validationItem(r, c, false)) continue;
            // On the first match, spoiled pieces on open green land are made plain before anything
            // is marked. Otherwise a spoiled piece in the run would set the ignore flag on all of
            // it and lose its credit.
            if (!result) {
                result = true;
                checkGreedLand(false);
            }
            validationItem(r, c, true);
            // The piece is read after the swap above, which may have put a new one into this slot.
            Box* box = m_boxArr[r * kMaxSide + c];
            if (box && (box->getBoxType() == BOX_TYPE_EGG || box->getBoxType() == BOX_TYPE_BROKEN_EGG)) {
                hatch = true;
                startHatch(box, box->getBoxType() == BOX_TYPE_BROKEN_EGG, 0.5f, false);
            }
        }
    }
    return result;
}

// TEMPORARY: pending specials are neither armed nor fired yet.
void KernelGame::handleEffectBox() { m_effect_running = 0; }

// TEMPORARY: the cell pass only drops a marked cell's special and puts it at
// rest; its obstacle layers take no hit yet.
void KernelGame::clearAllBox() {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = m_boxArr[r * kMaxSide + c];
            // validationItem has already put iced pieces back to rest, so they are passed over
            // here and only their cells are handled below.
            if (box && box->getActionType() == BOX_ACTION_CLEAR) clearBox(r, c);
        }
    }
    m_flying_fruit = 0;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            BoxContainer* cell = m_obsArr[r * kMaxSide + c];
            if (!cell || cell->getActionType() != BOX_ACTION_CLEAR) continue;
            if (Sprite* effect = cell->getEffect()) {
                log("##################m_obsArr remove effect i=%d, j=%d", r, c);
                effect->removeFromParent();
                cell->setEffect(nullptr);
            }
            cell->setEffectType(EFFECT_NONE);
            cell->setActionType(BOX_ACTION_NONE);
        }
    }
}

// TEMPORARY: credits, scores and removes the piece; no neighbour hits and no
// copy flying to the target icon yet.
void KernelGame::clearBox(int row, int col) {
    int i = row * kMaxSide + col;
    // This reference keeps the piece alive after its slot is emptied or given to its successor.
    RefPtr<Box> box = m_boxArr[i];
    if (!box) return;
    int type = box->getBoxType();
    // Only types 1 to 5 score, at one point plus the bonus: a bonus of 2 makes 3 points. Other
    // types can still count towards a target.
    int points = (type >= 1 && type <= 5) ? box->getBonus() + 1 : 0;
    // Pieces from a spoiled run carry the ignore flag: they leave the board without credit or
    // score.
    if (!box->getIgnore()) {
        for (int j = 0; TopGame::m_targets && j < TopGame::m_target_num; ++j) {
            if (TopGame::m_targets[j].type != type) continue;
            // A separate node of zero size carries the delay, so the credit does not depend on how
            // long the cleared piece lasts. The amount is fixed now, while the target list is
            // checked again when the delay ends because it may have changed.
            Sprite* credit = Sprite::createWithSpriteFrameName("null.png");
            if (!credit) credit = Sprite::create();
            credit->setScale(0);
            addChild(credit, nextZ());
            int amount = box->getBonus() + 1;
            credit->runAction(Sequence::create(DelayTime::create(0.8f), CallFuncN::create([j, amount](Node* node) {
                                                   if (TopGame::m_scores && j < TopGame::m_target_num)
                                                       TopGame::m_scores[j] += amount;
                                                   if (TopGame* top = TopGame::getTopGame()) top->updateScore();
                                                   node->removeFromParent();
                                               })));
            // Only the first target of this type is credited.
            break;
        }
        AddGameScore(points);
    }
    Animate* anim = box->getClearBox();
    if (!box->getClearUpgrade()) {
        box->removeAllChildren();
        if (type != BOX_TYPE_EGG && type != BOX_TYPE_BROKEN_EGG && type != BOX_TYPE_CHICK) box->setScale(1.5f);
        playEffect("normalclear.mp3");
        // The slot is free at once although the sprite still plays its animation. isBusy looks at
        // slots, so the refill does not wait for it.
        box->runAction(Sequence::create(anim, RemoveSelf::create()));
        m_boxArr[i] = nullptr;
    } else {
        // An upgrading piece is not cleared away but replaced in its slot: an egg becomes a broken
        // egg, anything else a chick.
        Box* next = Box::createBox(row, col, type == BOX_TYPE_EGG ? BOX_TYPE_BROKEN_EGG : BOX_TYPE_CHICK);
        box->removeFromParent();
        m_boxArr[i] = next;
        if (next) {
            next->setPosition(getPoint(row, col));
            addChild(next, nextZ());
        }
    }
}

// Looks at the four direct neighbours for one that is about to be cleared; diagonals do not count.
bool KernelGame::hasClearItemAroud(int row, int col) {
    const int around[4][2] = {{row - 1, col}, {row + 1, col}, {row, col - 1}, {row, col + 1}};
    for (const auto& rc : around) {
        Box* box = getItem(rc[0], rc[1]);
        if (box && box->getActionType() == BOX_ACTION_CLEAR) return true;
    }
    return false;
}

void KernelGame::checkGreedLand(bool revalidate) {
    // Each pair gives a spoiled type and its plain one, so 9 becomes 1 and 34 becomes 33. A type
    // not listed leaves the result at 0, and the piece is kept.
    static const int plain[][2] = {{9, 1}, {10, 2}, {11, 3}, {12, 4}, {13, 5}, {34, 33}};
    bool matched = false;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            int i = r * kMaxSide + c;
            BoxContainer* cell = m_obsArr[i];
            RefPtr<Box> box = m_boxArr[i];
            if (!cell || !cell->getGreenLand() || cell->getGreenlandStatus() != GREENLAND_OPEN || !box) continue;
            int to = 0;
            for (const auto& p : plain)
                if (p[0] == box->getBoxType()) to = p[1];
            if (to == 0) continue;
            int z = box->getLocalZOrder();
            box->removeFromParent();
            Box* fresh = Box::createBox(r, c, to);
            m_boxArr[i] = fresh;
            if (fresh) {
                fresh->setPosition(getPoint(r, c));
                addChild(fresh, z);
            }
            if (revalidate && validationItem(r, c, true)) matched = true;
        }
    }
    // One cascade is started after the scan, however many swapped pieces made a match.
    if (matched) doClear(false, true);
}

// TEMPORARY: the green-land bonus after a move is not paid yet.
void KernelGame::checkGreenLandBonus() {}

// TEMPORARY: bomb fruits do not count down yet.
void KernelGame::checkBombFruit() { m_has_moved = false; }

// TEMPORARY: dragon fruits are not collected yet.
bool KernelGame::collectEgg() { return false; }

void KernelGame::setAroundStoneClear(int row, int col) {
    const int around[4][2] = {{row - 1, col}, {row + 1, col}, {row, col - 1}, {row, col + 1}};
    for (const auto& rc : around) {
        Box* box = getItem(rc[0], rc[1]);
        if (box && box->getBoxType() == BOX_TYPE_STONE) box->setActionType(BOX_ACTION_CLEAR);
    }
}

// The counters rise even when there is no label to show them, so scoring does not depend on the
// display.
void KernelGame::AddGameScore(int points) {
    TopGame::m_game_score_sum += points;
    powerbar_score_cnt += points;
    if (TopGame::lab_score) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", TopGame::m_game_score_sum);
        TopGame::lab_score->setString(text);
    }
}

void KernelGame::LockScreen() {
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    m_screen_locked = true;
}

void KernelGame::UnLockScreen() {
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    m_screen_locked = false;
}

// TEMPORARY: worms do not move yet.
void KernelGame::moveWorm() {}

// TEMPORARY: no tutorial steps yet.
void KernelGame::help() {}

// TEMPORARY: no tutorial steps yet.
void KernelGame::clearHelp() {}

// Without a help layer the answer is -1, so callers need no null test of their own.
int KernelGame::getH1BgZorder() { return m_help_layer ? m_help_layer->getLocalZOrder() : -1; }

// Covers five by five cells around the chosen one: for row 4, column 4 that is 2 to 6 both ways.
// Places where getItem finds no piece are skipped, and only target types gain the bonus, which
// clearBox pays out when they go.
void KernelGame::usePotion(int row, int col) {
    for (int i = row - 2; i <= row + 2; ++i) {
        for (int j = col - 2; j <= col + 2; ++j) {
            Box* box = getItem(i, j);
            if (box && checkTargetType(box->getBoxType())) box->setBonus(box->getBonus() + 1);
        }
    }
}

// Adds three moves after a wait of 1.5 seconds, and the count on screen swells and shrinks back.
// Until then m_moves is unchanged, so a test made during the wait still sees the old number.
void KernelGame::useAdd2Moves() {
    runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([] {
                                   TopGame::m_moves += 3;
                                   if (TopGame::lab_moves_times) {
                                       char text[16];
                                       std::snprintf(text, sizeof text, "%d", TopGame::m_moves);
                                       TopGame::lab_moves_times->setString(text);
                                       TopGame::lab_moves_times->runAction(Sequence::create(
                                           ScaleTo::create(0.2f, 3.0f), ScaleTo::create(0.2f, 1.0f)));
                                   }
                               })));
}

// TEMPORARY: the board's outline for the harvest is not drawn yet.
void KernelGame::showHeroTime() {}

// TEMPORARY: the moves left do not turn into specials yet; the sweep ends at
// once as it does when no piece can take a special.
void KernelGame::overClearBox() {
    // Sets the moves to zero and starts a cascade without revalidation, so pieces that fall into
    // new matches are left standing. The status changes right after scheduling, before the cascade
    // has had its first tick.
    if (TopGame* top = TopGame::getTopGame()) top->updateWhere();
    TopGame::m_moves = 0;
    if (TopGame::lab_moves_times) TopGame::lab_moves_times->setString("0");
    doClear(false, false);
    status = GAME_STATUS_PLAY_OVER;
}
