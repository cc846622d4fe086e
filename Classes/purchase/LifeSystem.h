#pragma once

#include "engine/Node.h"

namespace purchase {

// The player's lives. The lives and their maximum live in the encoded store only, so
// every screen sees the stored values; this node holds the timers and ticks once a
// second on the engine's scheduler without ever being added to a scene.
class LifeSystem : public engine::Node {
public:
    // Creates the system and catches up over the time since the stored stamp. While a
    // system exists another is not made: the running one is returned as it is.
    // The spelling is kept: the game's interface names it so.
    static LifeSystem* creatLifeSystem(int defaultMaxLives, int oneLifeTime);
    static LifeSystem* create();
    static LifeSystem* getInstance() { return _instance; }
    // Stores the counters and destroys the system.
    static void stopLifeSystem();
    // Drops the system without storing anything (tests).
    static void destroyInstance();
    // Stored name of index 0 to 5; nullptr for any other.
    // Unused: kept because the game's interface names it.
    static const char* getSdKeyByIndex(int index);

    bool init() override;

    int getCurLives() const;
    int getCurMaxLivesSpace() const;
    void addLives(int n);
    void addUpMaxLiveSpace(int n);
    bool costOneLife();
    bool isInUnlimitedMode() const { return _isUnlimited != 0; }
    void startUnlimitedLivesMode(int seconds);
    void getCurDisplayTime(int& minutes, int& seconds) const;
    void update(float dt) override;
    void storeLifeSystemRelatives();
    void loadLifeSystemRelatives();

    int getCounterForOneLife() const { return _counterForOneLife; }
    int getCounterForUnlimitedTime() const { return _counterForUnlimitedTime; }
    int getCurUnlimitedTime() const { return _curUnlimitedTime; }

    // The same operations on the store alone, for the times when no system exists
    // (between the background and the foreground, or with the lives switched off).
    static int storedLives(int defaultMaxLives);
    static int storedMaxLives(int defaultMaxLives);
    static bool storedUnlimited();
    static void addStoredLives(int defaultMaxLives, int n);
    static void addUpStoredMaxLives(int defaultMaxLives, int n);
    static void startStoredUnlimited(int seconds);

    ~LifeSystem() override;

private:
    static LifeSystem* _instance;

    int _defaultMaxLives = 0;
    int _oneLifeTime = 0;
    int _curUnlimitedTime = 0;
    int _isUnlimited = 0;
    int _counterForOneLife = 0;
    int _counterForUnlimitedTime = 0;
};

}  // namespace purchase
