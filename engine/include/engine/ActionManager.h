#pragma once
#include <sys/types.h>

#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

// What the action manager keeps of one target; the target points back at it.
struct ActionEntry {
    struct Slot {
        Action* action;
        unsigned long long addedFrame;
    };
    Node* target;
    std::vector<Slot> actions;
    bool paused;
    bool dead = false;
    int locked = 0;
};

// Steps running actions once per frame. It retains each action and its target
// while the action runs; actions themselves own nothing they animate.
class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    ssize_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void beginFrame() { ++_frame; }
    void update(float dt);

private:
    using Entry = ActionEntry;
    using Slot = ActionEntry::Slot;
    Entry* find(const Node* target) const;
    // Entries come back to be used again: a cascade starts actions on hundreds of pieces.
    Entry* takeEntry();
    void giveBack(std::unique_ptr<Entry> entry);
    void removeSlot(Entry* entry, size_t index);
    void compact(Entry* entry);
    void purge();
    void purgeEntry(Entry* entry);

    std::vector<std::unique_ptr<Entry>> _entries;
    std::vector<std::unique_ptr<Entry>> _spare;
    int _iterating = 0;
    bool _needsPurge = false;
    unsigned long long _frame = 0;
};

}  // namespace engine
