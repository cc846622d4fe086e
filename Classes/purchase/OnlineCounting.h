#pragma once

#include "engine/Node.h"

namespace purchase {

// Seconds the program has run in the foreground in this run, and whether the online
// bonus was taken. Nothing of it is stored.
class OnlineCounting : public engine::Node {
public:
    // The spelling is kept: the game's interface names it so.
    static OnlineCounting* creatOnlineCounting();
    static OnlineCounting* create();
    static OnlineCounting* getInstance() { return _instance; }
    // Drops the instance (tests).
    static void destroyOnlineCounting();

    bool init() override;
    void startOnlineCounting();
    void resumeOnlineCounting();
    void stopOnlineCounting();
    void update(float dt) override;
    void getCurDisplayTime(int& minutes, int& seconds) const;
    // Unused: kept because the game's interface names it.
    int getOnlineCounting() const { return _onlineCounting; }
    void resetOnlineCounting();
    bool hasOnceGotBonus() const { return _onceGotBonus; }

    ~OnlineCounting() override;

private:
    static OnlineCounting* _instance;
    bool _onceGotBonus = false;
    int _onlineCounting = 0;
};

}  // namespace purchase
