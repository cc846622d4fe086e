/*
 * Runs actions on nodes: update() steps the actions of targets that are not paused and removes
 * those that are done. A target with actions has one live entry, linked from the node itself and
 * holding one reference to it, while filled slots hold a reference to their action. A step may add
 * or remove actions, so removal during update() just empties slots or marks entries dead, and
 * purge() tidies up once the loop is over. Entries no longer needed go to a spare list for reuse.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Entry* ActionManager::find(const Node* target) const { return target ? target->_actionEntry : nullptr; }

// The returned pointer stays valid when _entries grows or is reordered, because the vector holds
// owning pointers and not the entries themselves.
ActionManager::Entry* ActionManager::takeEntry() {
    if (_spare.empty()) {
        _entries.push_back(std::make_unique<Entry>());
    } else {
        _entries.push_back(std::move(_spare.back()));
        _spare.pop_back();
    }
    return _entries.back().get();
}

// Clears entry->target without releasing it, so purge() and purgeEntry() save the pointer first.
// The paused flag is left alone because addAction sets it whenever an entry is taken.
void ActionManager::giveBack(std::unique_ptr<Entry> entry) {
    entry->actions.clear();  // keeps its room
    entry->target = nullptr;
    entry->dead = false;
    entry->locked = 0;
    _spare.push_back(std::move(entry));
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->getTarget()) {
        log("ActionManager: action %p is already running; not started again", static_cast<void*>(action));
        return;
    }
    Entry* entry = find(target);
    // The paused argument counts just for a new entry; an action added to a target that already
    // has one follows that entry's current state. The target is retained once per entry, however
    // many actions it gets.
    if (!entry) {
        entry = takeEntry();
        entry->target = target;
        entry->paused = paused;
        target->retain();
        target->_actionEntry = entry;
    }
    action->retain();
    // Listed and counted before startWithTarget, so code run by the start already finds the action
    // here.
    entry->actions.push_back(Slot{action, _frame});
    ++target->_runningActions;
    action->startWithTarget(target);
}

void ActionManager::removeSlot(Entry* entry, size_t index) {
    Action* action = entry->actions[index].action;
    if (!action) return;
    // Emptied before stop(), so a call back into this manager does not find the same action again.
    // The slot itself stays in place, which keeps the indexes of running loops valid.
    entry->actions[index].action = nullptr;
    --entry->target->_runningActions;
    _needsPurge = true;
    if (action->getTarget()) action->stop();
    action->release();
}

void ActionManager::compact(Entry* entry) {
    // update() is walking this entry by index; erasing slots now would make it skip actions.
    if (entry->locked) return;
    auto& v = entry->actions;
    v.erase(std::remove_if(v.begin(), v.end(), [](const Slot& s) { return s.action == nullptr; }), v.end());
}

void ActionManager::purge() {
    if (_iterating || !_needsPurge) return;  // nothing stopped since the last purge
    _needsPurge = false;
    std::vector<Node*> toRelease;
    // one pass that keeps the order of the entries left
    size_t kept = 0;
    for (size_t i = 0; i < _entries.size(); ++i) {
        Entry* e = _entries[i].get();
        compact(e);
        if (e->dead || e->actions.empty()) {
            // A dead entry was unlinked earlier, and its target may since have been given a new
            // entry, whose link must not be wiped here.
            if (!e->dead) e->target->_actionEntry = nullptr;
            toRelease.push_back(e->target);
            giveBack(std::move(_entries[i]));
        } else {
            // With entries A, B, C and B empty, C moves from index 2 to 1, kept ends at 2 and
            // resize drops the tail.
            if (kept != i) _entries[kept] = std::move(_entries[i]);
            ++kept;
        }
    }
    _entries.resize(kept);
    // Last: a target may die here, and its destructor calls back into this manager.
    for (Node* n : toRelease) n->release();
}

// Drops one target's entry once it holds nothing, without walking every other entry:
// a board that removes hundreds of pieces in one step must not cost hundreds of walks.
void ActionManager::purgeEntry(Entry* entry) {
    if (_iterating) return;  // the purge after the frame's step takes it
    compact(entry);
    if (!entry->dead && !entry->actions.empty()) return;
    Node* target = entry->target;
    if (!entry->dead) target->_actionEntry = nullptr;
    auto it = std::find_if(_entries.begin(), _entries.end(),
                           [entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
    if (it != _entries.end()) {
        // Ownership is moved out before the erase, so the entry outlives its place in the list and
        // can be reused.
        std::unique_ptr<Entry> gone = std::move(*it);
        _entries.erase(it);
        giveBack(std::move(gone));
    }
    // Last: the target may die here, and its destructor calls back into this manager.
    target->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* entry = find(action->getOriginalTarget());
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].action == action) {
            removeSlot(entry, i);
            break;
        }
    }
    purgeEntry(entry);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        Action* a = entry->actions[i].action;
        if (a && a->getTag() == tag) {
            // Slots stay in the order they were added, so the oldest action with this tag goes and
            // later ones keep running.
            removeSlot(entry, i);
            break;
        }
    }
    purgeEntry(entry);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        Action* a = entry->actions[i].action;
        if (a && a->getTag() == tag) removeSlot(entry, i);
    }
    purgeEntry(entry);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    // Unlinked and marked dead before any action stops: an action added to this target from a
    // stop() gets a fresh entry and is not swept away by the loop below.
    target->_actionEntry = nullptr;
    entry->dead = true;
    _needsPurge = true;
    for (size_t i = 0; i < entry->actions.size(); ++i) removeSlot(entry, i);
    purgeEntry(entry);
}

void ActionManager::removeAllActions() {
    // Targets are collected first because each removal can erase from _entries, which would break
    // a loop over it.
    std::vector<Node*> targets;
    for (auto& e : _entries) {
        if (!e->dead) targets.push_back(e->target);
    }
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return nullptr;
    for (const Slot& s : entry->actions) {
        if (s.action && s.action->getTag() == tag) return s.action;
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return target ? target->_runningActions : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const {
    ssize_t n = 0;
    for (const auto& e : _entries) {
        // The count lives on the node, so a dead entry beside a new one for the same target would
        // add the same number twice.
        if (!e->dead) n += e->target->_runningActions;
    }
    return n;
}

// Without an entry this does nothing and is not remembered; a later addAction goes by its own
// paused argument.
void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    ++_iterating;
    // Entries appended by a step lie beyond this count and wait for the next update. None are
    // erased meanwhile, as purging is off while _iterating is above 0.
    size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* e = _entries[i].get();
        if (e->dead || e->paused) continue;
        ++e->locked;
        for (size_t j = 0; j < e->actions.size() && !e->dead; ++j) {
            Action* a = e->actions[j].action;
            if (!a || e->actions[j].addedFrame == _frame) continue;  // new this frame: starts next frame
            // The step may remove this action and drop the manager's reference; the extra one
            // keeps it alive for the checks below.
            a->retain();
            a->step(dt);
            // The step may have emptied the slot or killed the entry, so both are checked again
            // before removing a finished action.
            if (!e->dead && j < e->actions.size() && e->actions[j].action == a && a->isDone()) removeSlot(e, j);
            a->release();
            // A step can pause its own target; the actions after it then wait too.
            if (e->paused) break;
        }
        --e->locked;
    }
    --_iterating;
    purge();
}

}  // namespace engine
