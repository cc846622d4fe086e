/*
 * Plays sprite frame sequences. An Animation holds the frames, the delay, the loop count and
 * whether to restore the old frame; an Animate is the timed action that maps its progress from 0
 * to 1 onto those frames and sets them on a Sprite. AnimationCache keeps animations by name for
 * sharing.
 */
#include "engine/Animation.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

Animation* Animation::create() {
    Animation* a = new (std::nothrow) Animation();
    if (a) a->autorelease();
    return a;
}

// Null frames are skipped by addSpriteFrame, so the animation may end up with fewer frames than
// the vector.
Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    Animation* a = create();
    if (!a) return nullptr;
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->_delay = delayPerUnit;
    a->_loops = loops;
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) _frames.emplace_back(frame);
}

// Returns false and leaves the animation unchanged when the frame cache does not know the name.
bool Animation::addSpriteFrameWithName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) return false;
    addSpriteFrame(f);
    return true;
}

void Animation::addSpriteFrameWithFile(const std::string& fileName) {
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(fileName);
    // The frame covers the whole texture. A file that fails to load adds nothing and gives the
    // caller no sign.
    if (t) addSpriteFrame(SpriteFrame::createWithTexture(t, Rect(Vec2::ZERO, t->getContentSize())));
}

Animation* Animation::clone() const {
    Animation* a = create();
    if (!a) return nullptr;
    a->_frames = _frames;
    a->_delay = _delay;
    a->_loops = _loops;
    a->_restore = _restore;
    return a;
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    Animate* a = new (std::nothrow) Animate();
    if (!a) return nullptr;
    a->_animation = animation;
    // Four frames looped 3 times make 12 units. The product is taken in double so that a huge loop
    // count cannot overflow. Units and duration are worked out here once, so set up the animation
    // before creating the action.
    a->_totalUnits = static_cast<double>(animation->getFrameCount()) * animation->getLoops();
    a->initWithDuration(static_cast<float>(static_cast<double>(animation->getDuration()) * animation->getLoops()));
    a->autorelease();
    return a;
}

// The copy gets its own Animation, so later edits to one frame list do not reach the other.
Animate* Animate::clone() const { return create(_animation->clone()); }

Animate* Animate::reverse() const {
    Animation* r = _animation->clone();
    std::vector<SpriteFrame*> frames;
    // Frames A, B, C become C, B, A, so every loop runs backwards.
    for (auto it = _animation->getFrames().rbegin(); it != _animation->getFrames().rend(); ++it)
        frames.push_back(it->get());
    Animation* reversed = Animation::createWithSpriteFrames(frames, r->getDelayPerUnit(), r->getLoops());
    reversed->setRestoreOriginalFrame(r->getRestoreOriginalFrame());
    return create(reversed);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first frame chosen by update() is set even if it is frame 0.
    _shown = -1;
    // Null for a target that is not a Sprite; update() then does nothing.
    _sprite = dynamic_cast<Sprite*>(target);
    _original = _sprite && _animation->getRestoreOriginalFrame() ? _sprite->getSpriteFrame() : nullptr;
}

// The old frame goes back while _target is still at hand, before the base class stops. Clearing
// _original keeps a second stop() from restoring again.
void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (sprite && _original) sprite->setSpriteFrame(_original.get());
    _original = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    Sprite* sprite = _target ? _sprite : nullptr;
    size_t count = _animation->getFrameCount();
    if (!sprite || count == 0) return;
    // Frame k of the whole run shows from k units on; t = 1 shows the last frame.
    // The small slack keeps float rounding from showing a frame one step late.
    double unit = std::floor(static_cast<double>(t) * _totalUnits + 1e-4);
    // With 4 frames and 2 loops, t = 0.5 gives unit 4, which is frame 0 of the second loop. At t =
    // 1 unit 8 is cut to 7, which is frame 3 and not a wrap back to frame 0.
    if (t >= 1 || unit >= _totalUnits) unit = _totalUnits - 1;
    int index = unit >= 0 ? static_cast<int>(static_cast<unsigned long long>(unit) % count)
                          : static_cast<int>(std::fmod(unit, static_cast<double>(count)));
    // Skips the sprite call while the same frame is due, which is the case for many updates in a
    // row.
    if (index != _shown) {
        sprite->setSpriteFrame(_animation->getFrames()[static_cast<size_t>(index)].get());
        _shown = index;
    }
}

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* instance = new AnimationCache();  // lives for the process
    return instance;
}

// A name already in use gets the new animation; a null animation leaves the old one in place.
void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) _animations[name] = animation;
}

// Hands out the cached object itself, so a change made to it shows for everyone using that name.
// Clone it to change it alone.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { _animations.erase(name); }
void AnimationCache::removeAllAnimations() { _animations.clear(); }

}  // namespace engine
