#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Ref;

// Repeat count meaning "until unscheduled" (timers, Repeat, Animation loops).
constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

// The director's timers. Per-frame updates run first (by priority, then in the
// order they were scheduled), then interval timers in the order they were
// scheduled. A timer with interval I fires at most once per frame, when its
// accumulated time reaches I (within 1e-6 s), and then starts again from 0.
// Anything scheduled during a frame starts counting with the next frame.
class Scheduler {
public:
    using Callback = std::function<void(float)>;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // repeat = extra firings after the first (0 = once); delay = wait before the first.
    void schedule(Callback callback, Ref* target, float interval, unsigned int repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback callback, Ref* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;

    void scheduleUpdate(Ref* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Thread-safe: runs `fn` on the main thread at the start of the next frame. Tasks
    // run and are destroyed outside the queue's lock, so they may post again, even from
    // their destructors.
    void performFunctionInMainThread(std::function<void()> fn);
    void runFunctionsToBePerformed();
    void removeAllFunctionsToBePerformed();
    size_t getFunctionsToBePerformedCount() const;

    void beginFrame() { ++_frame; }
    void update(float dt);

private:
    struct Timer {
        Ref* target;
        std::string key;
        Callback callback;
        float interval;
        unsigned int repeat;
        float delay;
        double elapsed = 0;
        unsigned int timesExecuted = 0;
        bool useDelay;
        bool paused;
        bool dead = false;
        unsigned long long createdFrame;
    };
    struct Update {
        Ref* target;
        int priority;
        Callback callback;
        bool paused;
        bool dead = false;
        unsigned long long createdFrame;
    };
    Timer* findTimer(const std::string& key, const Ref* target) const;
    Update* findUpdate(const Ref* target) const;
    void insertUpdate(std::unique_ptr<Update> update);
    void purgeDead();

    std::vector<std::unique_ptr<Timer>> _timers;
    std::vector<std::unique_ptr<Update>> _updates;
    std::vector<std::unique_ptr<Update>> _pendingUpdates;
    int _iterating = 0;
    unsigned long long _frame = 0;

    mutable std::mutex _tasksMutex;
    std::vector<std::function<void()>> _tasks;
};

}  // namespace engine
