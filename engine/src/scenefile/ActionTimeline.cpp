/*
 * Plays the key-framed tracks of one scene file on the node tree built from that same file. A goto
 * or play call sets the range and the time in frames, step() moves that time on, and showFrame()
 * writes the resulting whole frame to the nodes through applyTrack(). Nodes are found by index
 * through the root taken in startWithTarget(), so without a matching root the frame is only
 * remembered. The parsed data is shared and read-only, while the time, range and flags belong to
 * each action.
 */
#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "Data.h"

namespace engine {

using namespace scenefile;

namespace {

// Frame counts come from summed float steps; this keeps 60 steps of 1/60 s on frame 60.
constexpr double kFrameTolerance = 1e-4;

// The last key at or before `frame` (the first key before it starts).
size_t keyAt(const std::vector<Keyframe>& keys, int frame) {
    // Finds the first key later than the frame, then steps back one. With keys at 0, 10 and 20,
    // frame 10 lands on the key at 20 and gives index 1.
    auto it = std::upper_bound(keys.begin(), keys.end(), frame, [](int f, const Keyframe& k) { return f < k.frame; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Linear between neighbouring keys; held before the first and after the last.
void interpolate(const std::vector<Keyframe>& keys, int frame, float& a, float& b) {
    size_t i = keyAt(keys, frame);
    const Keyframe& k = keys[i];
    // Past this test there is a next key and the frame lies strictly after this one, which the
    // code below relies on.
    if (frame <= k.frame || i + 1 == keys.size()) {
        a = k.a;
        b = k.b;
        return;
    }
    const Keyframe& n = keys[i + 1];
    // Key frames rise strictly, so the divisor is never zero. Keys (10, 0) and (20, 50) at frame
    // 14 give t = 0.4 and a value of 20.
    float t = static_cast<float>(frame - k.frame) / static_cast<float>(n.frame - k.frame);
    a = k.a + (n.a - k.a) * t;
    b = k.b + (n.b - k.b) * t;
}

void applyTrack(const Track& track, Node* node, int frame) {
    float a = 0, b = 0;
    switch (track.kind) {
        case TrackKind::POSITION:
            interpolate(track.keys, frame, a, b);
            node->setPosition(Vec2(a, b));
            break;
        case TrackKind::SCALE:
            interpolate(track.keys, frame, a, b);
            node->setScale(a, b);
            break;
        case TrackKind::ROTATION:
            interpolate(track.keys, frame, a, b);
            node->setRotation(a);
            break;
        case TrackKind::OPACITY:
            interpolate(track.keys, frame, a, b);
            node->setOpacity(static_cast<uint8_t>(std::lround(std::min(255.f, std::max(0.f, a)))));
            break;
        // Visibility is held from key to key, not blended.
        case TrackKind::VISIBLE: node->setVisible(track.keys[keyAt(track.keys, frame)].a != 0); break;
        case TrackKind::FRAME:
            if (auto* sprite = dynamic_cast<Sprite*>(node)) {
                sprite->setSpriteFrame(track.keys[keyAt(track.keys, frame)].spriteFrame.get());
            }
            break;
    }
}

}  // namespace

ActionTimeline::ActionTimeline(std::shared_ptr<const scenefile::TimelineData> data) : _data(std::move(data)) {}

// The copy shares the parsed data but takes over no range, time or frame, so it has to be told
// what to play.
ActionTimeline* ActionTimeline::clone() const {
    auto* copy = new (std::nothrow) ActionTimeline(_data);
    if (copy) copy->autorelease();
    return copy;
}

int ActionTimeline::getDuration() const { return _data->duration; }

const std::string& ActionTimeline::getFileName() const { return _data->fileName; }

const std::vector<AnimationInfo>& ActionTimeline::getAnimationInfos() const { return _data->animations; }

bool ActionTimeline::isAnimationInfoExists(const std::string& animationName) const {
    for (const AnimationInfo& a : _data->animations) {
        if (a.name == animationName) return true;
    }
    return false;
}

// An unknown name gives a default-made info; isAnimationInfoExists() tells the two cases apart.
AnimationInfo ActionTimeline::getAnimationInfo(const std::string& animationName) const {
    for (const AnimationInfo& a : _data->animations) {
        if (a.name == animationName) return a;
    }
    return AnimationInfo();
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _root = dynamic_cast<SceneFileNode*>(target);
    // Tracks address nodes by their index within one file, so a tree from another file would have
    // the wrong nodes animated. Both names are full paths.
    if (_root && _root->getFileName() != _data->fileName) _root = nullptr;
    if (!_root && !_data->nodes.empty()) {
        log("ActionTimeline '%s': runs on a node that is not the root of a tree loaded from that file; "
            "it animates nothing",
            _data->displayName.c_str());
    }
    // A goto made before the action had a target only recorded its frame; it is put on the nodes
    // now.
    if (_framed) showFrame(_currentFrame);
}

void ActionTimeline::stop() {
    Action::stop();
    _root = nullptr;
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) {
    // A start beyond the duration becomes a range of one frame: start 40 with duration 30 plays 40
    // to 40.
    gotoFrameAndPlay(startIndex, std::max(startIndex, _data->duration), loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    if (startIndex < 0 || endIndex < startIndex) {
        log("ActionTimeline '%s': cannot play frames %d to %d", _data->displayName.c_str(), startIndex, endIndex);
        return;
    }
    _start = startIndex;
    _end = endIndex;
    _loop = loop;
    _time = startIndex;
    _playing = true;
    showFrame(startIndex);
}

void ActionTimeline::gotoFrameAndPause(int frameIndex) {
    if (frameIndex < 0) {
        log("ActionTimeline '%s': cannot show frame %d", _data->displayName.c_str(), frameIndex);
        return;
    }
    _playing = false;
    // The range stays as it was, so a later resume() runs on from here towards the old end.
    _time = frameIndex;
    showFrame(frameIndex);
}

void ActionTimeline::play(const std::string& animationName, bool loop) {
    for (const AnimationInfo& a : _data->animations) {
        if (a.name == animationName) {
            gotoFrameAndPlay(a.startIndex, a.endIndex, loop);
            return;
        }
    }
    log("ActionTimeline '%s': no animation named '%s'", _data->displayName.c_str(), animationName.c_str());
}

void ActionTimeline::pause() { _playing = false; }

void ActionTimeline::resume() {
    // Resuming a range that has run out would only show its end again.
    if (!_loop && _time >= _end - kFrameTolerance) return;
    _playing = true;
}

void ActionTimeline::step(float dt) {
    if (!_playing || dt <= 0) return;
    _time += static_cast<double>(dt) * kFramesPerSecond;
    if (!_loop) {
        if (_time >= _end - kFrameTolerance) {
            _time = _end;
            _playing = false;
        }
    } else {
        // A round shows every frame of the range once, so it lasts (end - start + 1) frames.
        double span = static_cast<double>(_end - _start + 1);
        if (_time >= _end + 1 - kFrameTolerance) {
            // Keeps the overshoot, even after several rounds in one step. For the range 10 to 19
            // the span is 10, so a time of 20.5 becomes 10.5.
            _time = _start + std::fmod(_time - _start + kFrameTolerance, span) - kFrameTolerance;
            // Taking the tolerance off again can land just below the start, as when 19.99995 wraps
            // in that range.
            if (_time < _start) _time = _start;
        }
    }
    int frame = static_cast<int>(std::floor(_time + kFrameTolerance));
    showFrame(std::min(_end, std::max(_start, frame)));
}

void ActionTimeline::showFrame(int frame) {
    _currentFrame = frame;
    _framed = true;
    if (!_root) return;
    // Holds the root for the whole loop, in case a setter leads to its release.
    RefPtr<SceneFileNode> keep(_root);
    for (const NodeTracks& nt : _data->nodes) {
        Node* node = _root->getAnimatedNode(nt.node);
        if (!node) continue;
        for (const Track& t : nt.tracks) applyTrack(t, node, frame);
    }
}

}  // namespace engine
