/*
 * Counts foreground seconds with a repeating one-second tick on a single retained node. Creating
 * the node schedules the tick through init; stopping removes only the tick, so the count is kept
 * and resuming carries on from it.
 */
#include "purchase/OnlineCounting.h"

#include "engine/Scheduler.h"

namespace purchase {
namespace {

const char kTick[] = "OnlineCounting.tick";

}  // namespace

OnlineCounting* OnlineCounting::_instance = nullptr;

OnlineCounting* OnlineCounting::create() { return engine::createObject<OnlineCounting>(); }

OnlineCounting* OnlineCounting::creatOnlineCounting() {
    destroyOnlineCounting();  // one counter, not two ticking side by side
    OnlineCounting* counter = create();
    if (counter == nullptr) return nullptr;
    _instance = counter;
    // This reference keeps the counter alive without a scene until destroyOnlineCounting releases
    // it.
    counter->retain();
    counter->_onlineCounting = 0;
    counter->_onceGotBonus = false;
    return counter;
}

void OnlineCounting::destroyOnlineCounting() {
    if (_instance) {
        OnlineCounting* old = _instance;
        _instance = nullptr;
        // The scheduled call captures this object and must be gone before the object can be.
        old->unscheduleAllCallbacks();
        old->release();
    }
}

OnlineCounting::~OnlineCounting() {
    if (_instance == this) _instance = nullptr;
}

bool OnlineCounting::init() {
    startOnlineCounting();
    return true;
}

void OnlineCounting::startOnlineCounting() {
    schedule([this](float dt) { update(dt); }, 1.0f, engine::REPEAT_FOREVER, 0.0f, kTick);
}

void OnlineCounting::resumeOnlineCounting() { startOnlineCounting(); }

// Removes the tick by the key it was scheduled under, so both places must use kTick.
void OnlineCounting::stopOnlineCounting() { unschedule(kTick); }

void OnlineCounting::update(float) { ++_onlineCounting; }

void OnlineCounting::getCurDisplayTime(int& minutes, int& seconds) const {
    minutes = _onlineCounting / 60;
    seconds = _onlineCounting % 60;
}

// Restarts the count and marks the bonus as taken; the mark stays until a new counter is created.
void OnlineCounting::resetOnlineCounting() {
    _onlineCounting = 0;
    _onceGotBonus = true;
}

}  // namespace purchase
