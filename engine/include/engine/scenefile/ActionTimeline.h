#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Action.h"

namespace engine {

class SceneFileNode;
namespace scenefile {
struct TimelineData;
}

// A named range of a scene file's timeline.
struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

// Plays a scene file's key frames (60 frames a second) on the nodes of a tree
// loaded from the same file; run it on that tree's root. It never finishes on
// its own, so the same object can be played again and again: a range played
// once stops on its end frame (isPlaying turns false); a looped range shows
// every frame from start to end and starts over. Until something is played
// it leaves the nodes as the file built them.
class ActionTimeline : public Action {
public:
    static constexpr float kFramesPerSecond = 60;

    explicit ActionTimeline(std::shared_ptr<const scenefile::TimelineData> data);
    ActionTimeline* clone() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    // From `startIndex` to the timeline's last frame.
    void gotoFrameAndPlay(int startIndex, bool loop);
    void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    // Shows one frame and stops there.
    void gotoFrameAndPause(int frameIndex);
    // A named range; an unknown name is logged and changes nothing.
    void play(const std::string& animationName, bool loop);
    void pause();
    void resume();
    bool isPlaying() const { return _playing; }

    int getCurrentFrame() const { return _currentFrame; }
    int getStartFrame() const { return _start; }
    int getEndFrame() const { return _end; }
    // The timeline's last frame.
    int getDuration() const;
    bool isAnimationInfoExists(const std::string& animationName) const;
    // An empty name and range 0..0 when unknown.
    AnimationInfo getAnimationInfo(const std::string& animationName) const;
    const std::vector<AnimationInfo>& getAnimationInfos() const;
    // The scene file it came from (full path).
    const std::string& getFileName() const;

private:
    void showFrame(int frame);

    std::shared_ptr<const scenefile::TimelineData> _data;
    SceneFileNode* _root = nullptr;  // the target while running; not retained, as for every action
    bool _playing = false;
    bool _loop = false;
    int _start = 0;
    int _end = 0;
    int _currentFrame = 0;
    bool _framed = false;  // a frame was chosen, to show once the timeline has its nodes
    double _time = 0;      // in frames
};

}  // namespace engine
