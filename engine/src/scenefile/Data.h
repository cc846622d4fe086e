#pragma once
// What a scene file says, parsed and checked, before any node is made.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/SpriteFrame.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace scenefile {

// Carries a finished log line ("SceneFile 'x.csb': ...") up to the entry point.
class SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TrackKind { POSITION, SCALE, ROTATION, VISIBLE, OPACITY, FRAME };

struct Keyframe {
    int frame = 0;
    float a = 0, b = 0;  // x and y, a scale pair, degrees, opacity, or 1/0 for visible
    std::string frameName;
    RefPtr<SpriteFrame> spriteFrame;  // looked up when a timeline is made
};

struct Track {
    TrackKind kind = TrackKind::POSITION;
    std::vector<Keyframe> keys;  // frames strictly rising
};

struct NodeTracks {
    size_t node = 0;   // index among the file's animated nodes
    std::string path;  // for messages
    std::vector<Track> tracks;
};

struct TimelineData {
    std::string fileName;     // full path
    std::string displayName;  // as the caller named it
    int duration = 0;
    std::vector<NodeTracks> nodes;
    std::vector<AnimationInfo> animations;
};

enum class NodeKind { NODE, SPRITE, BUTTON, TEXT, BAR, SCROLL, IMAGE, FILE };

struct PictureRef {
    bool set = false;
    std::string name;
    ui::TextureResType type = ui::TextureResType::PLIST;
};

struct NodeDesc {
    NodeKind kind = NodeKind::NODE;
    std::string path;

    std::optional<std::string> name;
    std::optional<int> tag, z;
    std::optional<Vec2> position, anchor, scale;
    std::optional<Size> size, innerSize;
    std::optional<float> rotation, percent;
    std::optional<bool> visible, cascadeColor, cascadeOpacity, flipX, flipY, enabled, touchEnabled;
    std::optional<Color3B> color, titleColor;
    std::optional<int> opacity;

    PictureRef picture;                    // Sprite, ImageView, LoadingBar
    PictureRef normal, pressed, disabled;  // Button
    std::string font, text;                // TextBMFont
    std::optional<std::string> title;
    std::string titleFont;
    std::string file;  // nested scene file
    std::optional<ui::LoadingBar::Direction> barDirection;
    std::optional<ui::ScrollView::Direction> scrollDirection;

    std::vector<NodeDesc> children;
    int animatedIndex = -1;  // index into the root's animated nodes, when the node has tracks
};

struct SceneDesc {
    std::string displayName;
    std::string fullPath;
    NodeDesc root;
    size_t animatedCount = 0;
    TimelineData timeline;
};

// Reads and checks a scene file; throws SceneFileError.
SceneDesc parseSceneFile(const std::string& fileName);

}  // namespace scenefile
}  // namespace engine
