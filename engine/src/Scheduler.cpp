/*
 * Runs per-frame callbacks and interval timers from update(), and keeps a separate queue of
 * functions posted for the main thread. Removal takes two steps: an entry is marked dead, and
 * purgeDead erases it only while no update() is running, so callbacks may schedule and unschedule
 * freely. Per-frame updates stay sorted by priority; those added during update() wait in
 * _pendingUpdates until the purge merges them, while timers keep the order they were added in. The
 * mutex guards the function queue alone, so the timer and update lists belong to one thread.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Ref.h"

namespace engine {
namespace {

// Slack for comparing elapsed time with the due time: frame steps summed in floating point can
// land a hair under the interval, and the timer would then fire a frame late.
constexpr double kTolerance = 1e-6;

// Holds the target alive while its callback runs (the callback may release it).
struct TargetGuard {
    explicit TargetGuard(Ref* r) : ref(r) {
        if (ref) ref->retain();
    }
    ~TargetGuard() {
        if (ref) ref->release();
    }
    Ref* ref;
};

}  // namespace

// Skips dead entries, so a key can be scheduled again while its old timer still waits for the
// purge.
Scheduler::Timer* Scheduler::findTimer(const std::string& key, const Ref* target) const {
    for (const auto& t : _timers) {
        if (!t->dead && t->target == target && t->key == key) return t.get();
    }
    return nullptr;
}

Scheduler::Update* Scheduler::findUpdate(const Ref* target) const {
    for (const auto& u : _updates) {
        if (!u->dead && u->target == target) return u.get();
    }
    // Updates added during update() live here until the purge, so a duplicate must be looked for
    // in both lists.
    for (const auto& u : _pendingUpdates) {
        if (!u->dead && u->target == target) return u.get();
    }
    return nullptr;
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned int repeat, float delay, bool paused,
                         const std::string& key) {
    if (Timer* existing = findTimer(key, target)) {
        existing->interval = interval;  // an existing timer only changes its interval
        return;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->callback = std::move(callback);
    t->interval = interval < 0 ? 0 : interval;
    t->repeat = repeat;
    t->delay = delay < 0 ? 0 : delay;
    // The delay stands in for the interval on the first run only: delay 0.5 with interval 0.1
    // fires at about 0.5, then about 0.1 apart.
    t->useDelay = delay > 0;
    t->paused = paused;
    t->createdFrame = _frame;
    _timers.push_back(std::move(t));
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, bool paused, const std::string& key) {
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0, paused, key);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (Timer* t = findTimer(key, target)) t->dead = true;
    purgeDead();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::insertUpdate(std::unique_ptr<Update> u) {
    // Lower numbers run first, and upper_bound puts a newcomer behind its equals: priority 0 added
    // to {0, 0, 5} lands at index 2.
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), u->priority,
                                [](int p, const std::unique_ptr<Update>& e) { return p < e->priority; });
    _updates.insert(pos, std::move(u));
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, Callback callback) {
    if (Update* existing = findUpdate(target)) {
        if (existing->priority == priority) return;
        existing->dead = true;  // a new priority means a new place in the order
    }
    auto u = std::make_unique<Update>();
    u->target = target;
    u->priority = priority;
    u->callback = std::move(callback);
    u->paused = paused;
    u->createdFrame = _frame;
    // Inserting into _updates now would shift the entries that update() is walking by index, and
    // one could run twice in a frame.
    if (_iterating) {
        _pendingUpdates.push_back(std::move(u));
    } else {
        purgeDead();
        insertUpdate(std::move(u));
    }
}

void Scheduler::unscheduleUpdate(Ref* target) {
    if (Update* u = findUpdate(target)) u->dead = true;
    purgeDead();
}

bool Scheduler::isUpdateScheduled(const Ref* target) const { return findUpdate(target) != nullptr; }

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (auto& t : _timers) {
        if (t->target == target) t->dead = true;
    }
    for (auto& u : _updates) {
        if (u->target == target) u->dead = true;
    }
    for (auto& u : _pendingUpdates) {
        if (u->target == target) u->dead = true;
    }
    purgeDead();
}

void Scheduler::unscheduleAll() {
    for (auto& t : _timers) t->dead = true;
    for (auto& u : _updates) u->dead = true;
    for (auto& u : _pendingUpdates) u->dead = true;
    purgeDead();
}

void Scheduler::pauseTarget(Ref* target) {
    for (auto& t : _timers) {
        if (t->target == target) t->paused = true;
    }
    for (auto& u : _updates) {
        if (u->target == target) u->paused = true;
    }
    for (auto& u : _pendingUpdates) {
        if (u->target == target) u->paused = true;
    }
}

void Scheduler::resumeTarget(Ref* target) {
    for (auto& t : _timers) {
        if (t->target == target) t->paused = false;
    }
    for (auto& u : _updates) {
        if (u->target == target) u->paused = false;
    }
    for (auto& u : _pendingUpdates) {
        if (u->target == target) u->paused = false;
    }
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    for (const auto& t : _timers) {
        if (!t->dead && t->target == target) return t->paused;
    }
    if (const Update* u = findUpdate(target)) return u->paused;
    return false;
}

void Scheduler::purgeDead() {
    // Entries must outlive a running update(): it holds raw pointers to them and may be inside one
    // of their callbacks. The purge at its end picks up what is skipped here.
    if (_iterating) return;
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const auto& t) { return t->dead; }), _timers.end());
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](const auto& u) { return u->dead; }),
                   _updates.end());
    std::vector<std::unique_ptr<Update>> pending;
    pending.swap(_pendingUpdates);
    for (auto& u : pending) {
        if (!u->dead) insertUpdate(std::move(u));
    }
}

void Scheduler::update(float dt) {
    // A counter and not a flag, so a callback that calls update() itself does not allow purging
    // before the outer pass ends.
    ++_iterating;
    // Per-frame updates.
    for (size_t i = 0; i < _updates.size(); ++i) {
        Update* u = _updates[i].get();
        if (u->dead || u->paused || u->createdFrame == _frame) continue;
        TargetGuard guard(u->target);
        u->callback(dt);
    }
    // Interval timers; ones added meanwhile are appended and wait for the next frame.
    size_t count = _timers.size();
    for (size_t i = 0; i < count; ++i) {
        Timer* t = _timers[i].get();
        if (t->dead || t->paused || t->createdFrame == _frame) continue;
        t->elapsed += dt;
        double due = t->useDelay ? t->delay : t->interval;
        if (t->elapsed + kTolerance < due) continue;
        float passed = static_cast<float>(t->elapsed);
        // Starts again from zero, without the excess: with interval 0.1 and steps of 0.06 the
        // timer fires at 0.12, passes 0.12 on, and the extra 0.02 is not carried over. A timer
        // runs at most once per pass.
        t->elapsed = 0;
        t->useDelay = false;
        // Counts runs, while repeat counts those after the first: repeat 2 marks the timer dead on
        // run 3, as 3 > 2, and repeat 0 gives a single run.
        ++t->timesExecuted;
        // Marked before the call so the callback may schedule the same key afresh.
        if (t->repeat != REPEAT_FOREVER && t->timesExecuted > t->repeat) t->dead = true;
        TargetGuard guard(t->target);
        t->callback(passed);
    }
    --_iterating;
    purgeDead();
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(_tasksMutex);
    _tasks.push_back(std::move(fn));
}

void Scheduler::runFunctionsToBePerformed() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(_tasksMutex);
        // Tasks run after the lock is released, so a task can post another without deadlock; that
        // one waits for the next call.
        tasks.swap(_tasks);
    }
    for (auto& task : tasks) task();
}

void Scheduler::removeAllFunctionsToBePerformed() {
    // Destroyed outside the lock: a task's destructor may post another task (dropped too,
    // for a few rounds, so a task that posts itself again ends).
    for (int round = 0; round < 8; ++round) {
        std::vector<std::function<void()>> dropped;
        {
            std::lock_guard<std::mutex> lock(_tasksMutex);
            if (_tasks.empty()) return;
            dropped.swap(_tasks);
        }
    }
}

Scheduler::~Scheduler() { removeAllFunctionsToBePerformed(); }

size_t Scheduler::getFunctionsToBePerformedCount() const {
    std::lock_guard<std::mutex> lock(_tasksMutex);
    return _tasks.size();
}

}  // namespace engine
