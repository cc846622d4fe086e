// The clear cascade: one 0.1 s step machine resolves every marked piece and cell.
#include "KernelGame.h"

#include "engine/Log.h"

using namespace engine;

namespace {
const char* const kClearKey = "KernelGame::updateClear";
const char* const kRemoveSpecialKey = "KernelGame::updateRemoveSpecialBox";
}  // namespace

// Starts the cascade or, if it already runs, only replaces the flag that step 4 reads. With
// revalidate false, the pieces that fall in are not searched for new matches, so one round of
// clearing and refilling ends the cascade.
void KernelGame::doClear(bool, bool revalidate) {
    m_revalidate = revalidate;
    // scheduling again keeps the running timer and its step: only the flag changes
    schedule([this](float dt) { updateClear(dt); }, 0.1f, kClearKey);
}

// The steps are separate ifs, so one tick can run several of them while nothing moves. Each asks
// isBusy() again because the step before it may just have started an effect; the next tick then
// resumes at the stored step.
void KernelGame::updateClear(float) {
    trace("######this->clearHelp() before");
    // While neither flag is set, the timer keeps ticking at step 0 and changes nothing.
    if (do_clear_status == 0 && !isBusy() && (m_clear || m_worm_ate)) {
        m_worm_ate = false;
        clearHelp();
        do_clear_status = 1;
        trace("######this->clearHelp() after");
    }
    trace("######this->handleEffectBox() before");
    if (do_clear_status == 1 && !isBusy()) {
        handleEffectBox();
        do_clear_status = 2;
        trace("######this->handleEffectBox() after");
    }
    trace("######this->clearAllBox() before");
    if (do_clear_status == 2 && !isBusy()) {
        clearAllBox();
        do_clear_status = 3;
        trace("######this->clearAllBox() after");
    }
    trace("######this->runAllBoxAction() before");
    if (do_clear_status == 3 && !isBusy()) {
        refill();
        do_clear_status = 4;
        trace("######this->runAllBoxAction() after");
    }
    trace("######this->Last() before");
    // Reached only when the refilled pieces have no running actions, so matches are judged on a
    // board at rest.
    if (do_clear_status == 4 && !isBusy()) {
        bool hatch = false;
        if (m_revalidate && validationAll(hatch)) {
            // a hatch restarts the cascade from its own callback
            if (hatch) unschedule(kClearKey);
            // Back to step 1, not 0: the matches have just been applied, so the next round need
            // not wait for m_clear. After a hatch the timer is gone but the step stays 1, which
            // keeps isMoveResolving() true until the cascade is scheduled again.
            do_clear_status = 1;
            trace("######this->Last() after 1");
        } else if (m_worm_move) {
            // Dropped before the move so that worms move once for each time it is set. The step
            // stays 4, so the next idle tick looks for matches again before the cascade can end.
            m_worm_move = false;
            moveWorm();
            m_hit_worms.clear();
            trace("######this->Last() after 2");
        } else if (m_worm_ate) {
            // the last worm finished eating while this cascade ran: go round again for what
            // its meal left, or the round would wait for ever
            do_clear_status = 0;
        } else {
            // The timer goes before the closing rules run: if one of them calls doClear(), the
            // timer it schedules survives.
            unschedule(kClearKey);
            help();
            do_clear_status = 0;
            checkGreedLand(false);
            checkGreenLandBonus();
            checkBombFruit();
            collectEgg();
            trace("######this->Last() after 3");
        }
    }
}

// True while a piece on the board runs an action or an effect counter is above zero. A piece
// removed by clearBox() has already left its slot, so its clearing animation does not hold up the
// cascade.
bool KernelGame::isBusy() {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            if (box && box->getNumberOfRunningActions() > 0) return true;
        }
    }
    return m_flying_fruit > 0 || m_effect_running > 0;
}

// Looks at marks only, not at timers or running effects. A waiting piece or cell blocks the result
// just as a marked one does.
bool KernelGame::canShowResult() {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            BoxContainer* cell = cellAt(r, c);
            if (box && (box->getActionType() == BOX_ACTION_CLEAR || box->getActionType() == BOX_ACTION_WAIT))
                return false;
            if (cell && (cell->getActionType() == BOX_ACTION_CLEAR || cell->getActionType() == BOX_ACTION_WAIT))
                return false;
        }
    }
    return true;
}

// Tests each cell with a dry run first, then applies the match. The parameter hatch is only ever
// raised here, so the caller must pass it in as false.
bool KernelGame::validationAll(bool& hatch) {
    bool result = false;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            if (!validationItem(r, c, false)) continue;
            if (!result) {
                result = true;
                // Runs once per pass, before the first match is applied; with three matches on the
                // board it is still called once.
                checkGreedLand(false);
            }
            validationItem(r, c, true);
            Box* box = boxAt(r, c);
            if (box && (box->getBoxType() == BOX_TYPE_EGG || box->getBoxType() == BOX_TYPE_BROKEN_EGG)) {
                hatch = true;
                // The second argument picks the outcome: false for a whole egg, true for a broken
                // one, which becomes a chick.
                startHatch(box, box->getBoxType() == BOX_TYPE_BROKEN_EGG, 0.5f, false);
            }
        }
    }
    return result;
}

void KernelGame::updateRemoveSpecialBox(float) {
    bool changed = false;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            if (box && box->getBoxType() != BOX_TYPE_NULL && box->getActionType() == BOX_ACTION_WAIT) {
                box->setActionType(BOX_ACTION_CLEAR);
                changed = true;
            }
        }
    }
    if (changed) {
        doClear(false, true);
    } else {
        unschedule(kRemoveSpecialKey);
    }
}

// Narrower than canShowResult(): waiting pieces and pieces of the null type do not count, only
// what is marked for clearing.
bool KernelGame::anyMarked() const {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            BoxContainer* cell = cellAt(r, c);
            if (box && box->getBoxType() != BOX_TYPE_NULL && box->getActionType() == BOX_ACTION_CLEAR) return true;
            if (cell && cell->getActionType() == BOX_ACTION_CLEAR) return true;
        }
    }
    return false;
}

bool KernelGame::isMoveResolving() {
    if (do_clear_status != 0 || moving_worm_count > 0 || m_worm_ate || m_tool_effects > 0 || m_effect_running > 0 ||
        m_flying_fruit > 0)
        return true;
    // a cleared target piece is credited 0.8 s after it goes: the round is not decided before
    if (hasPendingCredits()) return true;
    // the per-frame flags may be a frame old: a timer that will start on fresh marks counts
    return isScheduled(kClearKey) && anyMarked();
}

bool KernelGame::hasPendingCredits() const {
    for (Node* child : getChildren())
        if (child->getName() == kPendingCreditName) return true;
    return false;
}
