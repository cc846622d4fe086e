#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Sprite;

// Frames shown one after another, `delayPerUnit` seconds each, `loops` times
// (REPEAT_FOREVER for ever).
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                             unsigned int loops = 1);
    void addSpriteFrame(SpriteFrame* frame);
    // By frame name from the sprite-frame cache; false (and nothing added) when unknown.
    bool addSpriteFrameWithName(const std::string& frameName);
    void addSpriteFrameWithFile(const std::string& fileName);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return _frames; }
    size_t getFrameCount() const { return _frames.size(); }
    void setDelayPerUnit(float delay) { _delay = delay; }
    float getDelayPerUnit() const { return _delay; }
    void setLoops(unsigned int loops) { _loops = loops; }
    unsigned int getLoops() const { return _loops; }
    void setRestoreOriginalFrame(bool restore) { _restore = restore; }
    bool getRestoreOriginalFrame() const { return _restore; }
    // One loop.
    float getDuration() const { return _delay * static_cast<float>(_frames.size()); }
    Animation* clone() const;

private:
    std::vector<RefPtr<SpriteFrame>> _frames;
    float _delay = 0;
    unsigned int _loops = 1;
    bool _restore = false;
};

// Plays an animation on a sprite. No frames: done at once (duration 0).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return _animation.get(); }
    // Index of the frame last shown, -1 before the first.
    int getCurrentFrameIndex() const { return _shown; }

private:
    RefPtr<Animation> _animation;
    RefPtr<SpriteFrame> _original;
    Sprite* _sprite = nullptr;  // the target as a sprite, found once when it starts
    double _totalUnits = 0;
    int _shown = -1;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations();

private:
    AnimationCache() = default;
    std::unordered_map<std::string, RefPtr<Animation>> _animations;
};

}  // namespace engine
