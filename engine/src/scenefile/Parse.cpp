// Scene files: JSON (comments and trailing commas allowed) checked member by
// member, so a typo in a hand-written file is an error that names it.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/FileUtils.h"
#include "Data.h"

namespace engine {
namespace scenefile {
namespace {

using rapidjson::Value;

// The root has depth 0, so a node at depth 64 still passes and one at 65 is refused. The limit
// bounds the recursion in node() and in the builder's addChildren().
constexpr int kMaxDepth = 64;

// These are the spellings a file uses for 'kind' as well as the words in messages, because
// kindFromName() compares against them. Changing one changes the file format.
const char* kindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::NODE: return "Node";
        case NodeKind::SPRITE: return "Sprite";
        case NodeKind::BUTTON: return "Button";
        case NodeKind::TEXT: return "TextBMFont";
        case NodeKind::BAR: return "LoadingBar";
        case NodeKind::SCROLL: return "ScrollView";
        case NodeKind::IMAGE: return "ImageView";
        case NodeKind::FILE: return "SceneFile";
    }
    return "?";
}

// The match is exact, including case, and `kind` is left alone when nothing matches. A new kind
// must be added to this list too, or no file can name it.
bool kindFromName(const std::string& s, NodeKind& kind) {
    static const NodeKind all[] = {NodeKind::NODE, NodeKind::SPRITE, NodeKind::BUTTON, NodeKind::TEXT,
                                   NodeKind::BAR,  NodeKind::SCROLL, NodeKind::IMAGE,  NodeKind::FILE};
    for (NodeKind k : all) {
        if (s == kindName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

// Gives the members a node of this kind may have. Allowing a name here does not make it read:
// node() or kindMembers() must also handle it, or the value is accepted and silently ignored. The
// sets are built on the first call and returned by reference, so callers make no copies.
const std::set<std::string>& membersOf(NodeKind kind) {
    static const std::set<std::string> common = {
        "kind",  "name",    "tag", "position",     "anchor",         "scale",    "rotation", "visible",
        "color", "opacity", "z",   "cascadeColor", "cascadeOpacity", "children", "timeline"};
    auto with = [](std::initializer_list<const char*> more, bool children = true) {
        std::set<std::string> s = common;
        for (const char* m : more) s.insert(m);
        // Used for SceneFile, whose children come from the nested file; 'children' on such a node
        // is reported as an unknown member.
        if (!children) s.erase("children");
        return s;
    };
    static const std::set<std::string> node = with({"size"});
    static const std::set<std::string> sprite = with({"frame", "file", "flipX", "flipY"});
    static const std::set<std::string> button =
        with({"normal", "pressed", "disabled", "size", "title", "titleFont", "titleColor", "enabled"});
    static const std::set<std::string> text = with({"font", "text"});
    static const std::set<std::string> bar = with({"frame", "file", "percent", "direction", "size"});
    static const std::set<std::string> scroll = with({"size", "innerSize", "direction", "touchEnabled"});
    static const std::set<std::string> image = with({"frame", "file", "size", "touchEnabled"});
    static const std::set<std::string> file = with({"file"}, false);
    switch (kind) {
        case NodeKind::NODE: return node;
        case NodeKind::SPRITE: return sprite;
        case NodeKind::BUTTON: return button;
        case NodeKind::TEXT: return text;
        case NodeKind::BAR: return bar;
        case NodeKind::SCROLL: return scroll;
        case NodeKind::IMAGE: return image;
        case NodeKind::FILE: return file;
    }
    return node;
}

// Fills the given description in one pass and throws at the first error, so a file with several
// mistakes reports them one at a time. Later steps build on earlier ones: nodes collect the
// tracks, and the tracks then give the last frame and the animated count.
class Parser {
public:
    explicit Parser(SceneDesc& out) : _out(out) {}

    // `where` is a node path, an entry such as "animations[2]" or a line and column; it is left
    // empty for errors about the file as a whole.
    [[noreturn]] void fail(const std::string& where, const std::string& reason) const {
        std::string msg = "SceneFile '" + _out.displayName + "': ";
        if (!where.empty()) msg += where + ": ";
        throw SceneFileError(msg + reason);
    }
    [[noreturn]] void failMember(const std::string& path, const char* member, const std::string& reason) const {
        fail(path, std::string("member '") + member + "': " + reason);
    }

    // Checks the top-level names first, then reads the root, the animations and the duration, in
    // that order, because the default duration depends on the two before it.
    void document(const Value& doc) {
        if (!doc.IsObject()) fail("", "the file must hold one JSON object");
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            std::string m = it->name.GetString();
            if (m != "version" && m != "root" && m != "duration" && m != "animations") {
                fail("", "unknown member '" + m + "'");
            }
        }
        // The version may be left out; if it is given, it has to be 1.
        if (doc.HasMember("version")) {
            const Value& v = doc["version"];
            if (!v.IsInt() || v.GetInt() != 1) fail("", "member 'version': only version 1 is known");
        }
        auto root = doc.FindMember("root");
        if (root == doc.MemberEnd()) fail("", "member 'root' is missing");
        if (!root->value.IsObject()) fail("", "member 'root': must be an object (a node)");
        node(root->value, _out.root, "", 0, 0);
        if (_out.root.kind != NodeKind::NODE)
            fail(_out.root.path, "a scene file's root is a plain node (kind \"Node\")");

        // Tracks are never empty and their frames rise, so the last key of a track is also its
        // latest.
        int lastFrame = 0;
        for (const NodeTracks& nt : _out.timeline.nodes) {
            for (const Track& t : nt.tracks) lastFrame = std::max(lastFrame, t.keys.back().frame);
        }
        // May raise lastFrame, so it has to run before the duration is chosen. With the last key
        // at 30 and an animation ending at 45, the default duration is 45.
        if (doc.HasMember("animations")) animations(doc["animations"], lastFrame);
        if (doc.HasMember("duration")) {
            // A given duration is taken as it is, even when keys or animations run past it. It
            // sets where a play call without an end frame stops.
            _out.timeline.duration = integer(doc["duration"], "", "duration", 0, 1 << 24);
        } else {
            _out.timeline.duration = lastFrame;
        }
        // The builder makes one slot for each node with tracks, and the indices handed out in
        // timeline() run from 0 to one below this count.
        _out.animatedCount = _out.timeline.nodes.size();
    }

private:
    // Numbers ----------------------------------------------------------------
    float number(const Value& v, const std::string& path, const char* member) const {
        if (!v.IsNumber()) failMember(path, member, "must be a number");
        double d = v.GetDouble();
        // Checked as a double, before the narrowing to float.
        if (!std::isfinite(d) || std::fabs(d) > 1e9) failMember(path, member, "number out of range");
        return static_cast<float>(d);
    }
    int integer(const Value& v, const std::string& path, const char* member, long lo, long hi) const {
        if (!v.IsNumber()) failMember(path, member, "must be a whole number");
        double d = v.GetDouble();
        // Tests the value and not how it is written, so 3.0 counts as a whole number and 2.5 does
        // not.
        if (d != std::floor(d)) failMember(path, member, "must be a whole number");
        // Has to come before the cast, because converting a double that does not fit in an int is
        // undefined.
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
            failMember(path, member, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
        }
        return static_cast<int>(d);
    }
    bool boolean(const Value& v, const std::string& path, const char* member) const {
        if (!v.IsBool()) failMember(path, member, "must be true or false");
        return v.GetBool();
    }
    std::string string(const Value& v, const std::string& path, const char* member) const {
        if (!v.IsString()) failMember(path, member, "must be a string");
        // Passes the length along, so an escaped zero character does not cut the text short.
        return std::string(v.GetString(), v.GetStringLength());
    }
    Vec2 pair(const Value& v, const std::string& path, const char* member) const {
        if (!v.IsArray() || v.Size() != 2) failMember(path, member, "must be [x, y]");
        return Vec2(number(v[0], path, member), number(v[1], path, member));
    }
    Size size(const Value& v, const std::string& path, const char* member) const {
        if (!v.IsArray() || v.Size() != 2) failMember(path, member, "must be [width, height]");
        Size s(number(v[0], path, member), number(v[1], path, member));
        // Only sizes have this rule; positions, anchors and scales go through pair() and may be
        // negative.
        if (s.width < 0 || s.height < 0) failMember(path, member, "a size cannot be negative");
        return s;
    }
    Color3B color(const Value& v, const std::string& path, const char* member) const {
        if (v.IsString()) {
            std::string s = v.GetString();
            unsigned r, g, b;
            char tail;
            // The length and the hex-digit search are both needed, since sscanf alone would also
            // take spaces, signs or a "0x" inside a field. A result of 3 means three numbers and
            // no character after them: "#ff8000" gives 255, 128 and 0.
            if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x%c", &r, &g, &b, &tail) == 3 &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
            }
            failMember(path, member, "must be [r, g, b] or \"#rrggbb\"");
        }
        if (!v.IsArray() || v.Size() != 3) failMember(path, member, "must be [r, g, b] or \"#rrggbb\"");
        // The range of 0 to 255 is what keeps the narrowing casts from changing the value.
        return Color3B(static_cast<uint8_t>(integer(v[0], path, member, 0, 255)),
                       static_cast<uint8_t>(integer(v[1], path, member, 0, 255)),
                       static_cast<uint8_t>(integer(v[2], path, member, 0, 255)));
    }
    // A picture: "name" (a sprite frame), {"frame": "name"} or {"file": "name"}.
    PictureRef picture(const Value& v, const std::string& path, const char* member) const {
        // The type starts as PLIST, so the plain string form means a sprite frame without setting
        // anything more.
        PictureRef p;
        p.set = true;
        if (v.IsString()) {
            p.name = v.GetString();
        } else if (v.IsObject() && v.MemberCount() == 1 && (v.HasMember("frame") || v.HasMember("file"))) {
            bool frame = v.HasMember("frame");
            p.name = string(frame ? v["frame"] : v["file"], path, member);
            p.type = frame ? ui::TextureResType::PLIST : ui::TextureResType::LOCAL;
        } else {
            failMember(path, member, "must be a frame name, {\"frame\": name} or {\"file\": name}");
        }
        if (p.name.empty()) failMember(path, member, "the picture has no name");
        return p;
    }

    // Nodes ------------------------------------------------------------------
    void node(const Value& v, NodeDesc& d, const std::string& parentPath, size_t index, int depth) {
        // Uses the parent's path, since this node has no path of its own yet.
        if (depth > kMaxDepth) fail(parentPath, "nodes nested deeper than " + std::to_string(kMaxDepth));
        // A provisional path by index, used only if the name itself turns out to be wrong.
        std::string here = parentPath.empty() ? "(root)" : parentPath + "/[" + std::to_string(index) + "]";
        if (v.HasMember("name")) d.name = string(v["name"], here, "name");
        // Unnamed nodes are shown by their position, counted from 0. The third child of "menu"
        // under a root named "hud" becomes "hud/menu/[2]".
        std::string self = d.name && !d.name->empty() ? *d.name : "[" + std::to_string(index) + "]";
        if (depth == 0 && (!d.name || d.name->empty())) self = "(root)";
        d.path = parentPath.empty() ? self : parentPath + "/" + self;
        // A reference into `d`, so the description must not move while its node is being read.
        const std::string& path = d.path;
        std::string kind = "Node";
        if (v.HasMember("kind")) kind = string(v["kind"], path, "kind");
        if (!kindFromName(kind, d.kind)) {
            failMember(path, "kind",
                       "unknown kind '" + kind +
                           "' (Node, Sprite, Button, TextBMFont, LoadingBar, ScrollView, ImageView, SceneFile)");
        }
        // Every name is checked before the values below are read. That is why 'size' and
        // 'touchEnabled' can be read further down without asking for the kind.
        const std::set<std::string>& allowed = membersOf(d.kind);
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            std::string m = it->name.GetString();
            if (!allowed.count(m)) {
                std::string why = "unknown member '" + m + "' for a " + kindName(d.kind);
                // A more helpful message for a likely mistake: these kinds do not take a size, so
                // the text points to 'scale'.
                if (m == "size" &&
                    (d.kind == NodeKind::SPRITE || d.kind == NodeKind::TEXT || d.kind == NodeKind::FILE)) {
                    why = std::string("a ") + kindName(d.kind) + " takes its size from its content; use 'scale'";
                }
                fail(path, why);
            }
        }

        // The lower bound is written as a subtraction because 2147483648 does not fit in a 32-bit
        // long.
        if (v.HasMember("tag")) d.tag = integer(v["tag"], path, "tag", -2147483647L - 1, 2147483647L);
        if (v.HasMember("z")) d.z = integer(v["z"], path, "z", -2147483647L - 1, 2147483647L);
        if (v.HasMember("position")) d.position = pair(v["position"], path, "position");
        if (v.HasMember("anchor")) d.anchor = pair(v["anchor"], path, "anchor");
        if (v.HasMember("scale")) {
            const Value& s = v["scale"];
            // One number scales both axes alike: 0.5 is stored as (0.5, 0.5).
            if (s.IsNumber()) {
                float k = number(s, path, "scale");
                d.scale = Vec2(k, k);
            } else {
                d.scale = pair(s, path, "scale");
            }
        }
        if (v.HasMember("rotation")) d.rotation = number(v["rotation"], path, "rotation");
        if (v.HasMember("visible")) d.visible = boolean(v["visible"], path, "visible");
        if (v.HasMember("color")) d.color = color(v["color"], path, "color");
        if (v.HasMember("opacity")) d.opacity = integer(v["opacity"], path, "opacity", 0, 255);
        if (v.HasMember("cascadeColor")) d.cascadeColor = boolean(v["cascadeColor"], path, "cascadeColor");
        if (v.HasMember("cascadeOpacity")) d.cascadeOpacity = boolean(v["cascadeOpacity"], path, "cascadeOpacity");
        if (v.HasMember("size")) d.size = size(v["size"], path, "size");
        if (v.HasMember("touchEnabled")) d.touchEnabled = boolean(v["touchEnabled"], path, "touchEnabled");

        // Comes after the common members because the ScrollView case looks at the size read above.
        kindMembers(v, d);

        // Comes before the children, so a parent gets its animated index ahead of its descendants.
        // If the root and its first child both have tracks, they get 0 and 1.
        if (v.HasMember("timeline")) timeline(v["timeline"], d);

        if (v.HasMember("children")) {
            const Value& c = v["children"];
            if (!c.IsArray()) failMember(path, "children", "must be an array of nodes");
            // Sized once, up front: the recursive calls hold references to these elements, and
            // growing the vector between them would leave those references dangling.
            d.children.resize(c.Size());
            for (rapidjson::SizeType i = 0; i < c.Size(); ++i) {
                if (!c[i].IsObject()) fail(path, "children[" + std::to_string(i) + "]: must be an object (a node)");
                node(c[i], d.children[i], path, i, depth + 1);
            }
        }
    }

    // Reads a picture given directly by the node's own 'frame' or 'file' member, unlike picture(),
    // which reads a button's picture values. Without either member `picture.set` stays false,
    // which only a Sprite may do.
    void pictureOf(const Value& v, NodeDesc& d, bool required) {
        bool frame = v.HasMember("frame"), file = v.HasMember("file");
        if (frame && file) fail(d.path, "give either 'frame' or 'file', not both");
        if (frame || file) {
            d.picture.set = true;
            d.picture.name = string(frame ? v["frame"] : v["file"], d.path, frame ? "frame" : "file");
            d.picture.type = frame ? ui::TextureResType::PLIST : ui::TextureResType::LOCAL;
            if (d.picture.name.empty()) failMember(d.path, frame ? "frame" : "file", "the picture has no name");
        } else if (required) {
            fail(d.path, std::string("a ") + kindName(d.kind) + " needs a picture: 'frame' or 'file'");
        }
    }

    void kindMembers(const Value& v, NodeDesc& d) {
        const std::string& path = d.path;
        switch (d.kind) {
            case NodeKind::NODE: break;
            case NodeKind::SPRITE:
                pictureOf(v, d, false);
                if (v.HasMember("flipX")) d.flipX = boolean(v["flipX"], path, "flipX");
                if (v.HasMember("flipY")) d.flipY = boolean(v["flipY"], path, "flipY");
                break;
            case NodeKind::BUTTON:
                if (v.HasMember("normal")) d.normal = picture(v["normal"], path, "normal");
                if (v.HasMember("pressed")) d.pressed = picture(v["pressed"], path, "pressed");
                if (v.HasMember("disabled")) d.disabled = picture(v["disabled"], path, "disabled");
                if (v.HasMember("title")) d.title = string(v["title"], path, "title");
                if (v.HasMember("titleFont")) d.titleFont = string(v["titleFont"], path, "titleFont");
                if (v.HasMember("titleColor")) d.titleColor = color(v["titleColor"], path, "titleColor");
                if (v.HasMember("enabled")) d.enabled = boolean(v["enabled"], path, "enabled");
                // An empty title needs no font; a title with text does, because the builder loads
                // the font by this name.
                if (d.title && !d.title->empty() && d.titleFont.empty()) {
                    failMember(path, "title", "a title needs 'titleFont' (a bitmap font)");
                }
                break;
            case NodeKind::TEXT:
                if (!v.HasMember("font")) fail(path, "a TextBMFont needs 'font' (a \".fnt\" file)");
                d.font = string(v["font"], path, "font");
                if (d.font.empty()) failMember(path, "font", "the font has no name");
                if (v.HasMember("text")) d.text = string(v["text"], path, "text");
                break;
            case NodeKind::BAR:
                pictureOf(v, d, true);
                if (v.HasMember("percent")) d.percent = number(v["percent"], path, "percent");
                if (v.HasMember("direction")) {
                    std::string s = string(v["direction"], path, "direction");
                    if (s == "left") {
                        d.barDirection = ui::LoadingBar::Direction::LEFT;
                    } else if (s == "right") {
                        d.barDirection = ui::LoadingBar::Direction::RIGHT;
                    } else {
                        failMember(path, "direction", "must be \"left\" or \"right\"");
                    }
                }
                break;
            case NodeKind::SCROLL:
                // The builder reads the size of a ScrollView without checking it, so this test
                // must stay.
                if (!d.size) fail(path, "a ScrollView needs 'size' (the visible window)");
                if (v.HasMember("innerSize")) d.innerSize = size(v["innerSize"], path, "innerSize");
                if (v.HasMember("direction")) {
                    std::string s = string(v["direction"], path, "direction");
                    if (s == "vertical") {
                        d.scrollDirection = ui::ScrollView::Direction::VERTICAL;
                    } else if (s == "horizontal") {
                        d.scrollDirection = ui::ScrollView::Direction::HORIZONTAL;
                    } else if (s == "both") {
                        d.scrollDirection = ui::ScrollView::Direction::BOTH;
                    } else if (s == "none") {
                        d.scrollDirection = ui::ScrollView::Direction::NONE;
                    } else {
                        failMember(path, "direction", "must be \"vertical\", \"horizontal\", \"both\" or \"none\"");
                    }
                }
                break;
            case NodeKind::IMAGE: pictureOf(v, d, true); break;
            case NodeKind::FILE:
                // Here 'file' names a scene file and not a picture, so it goes into d.file.
                // Whether that file exists is found out only when the builder opens it.
                if (!v.HasMember("file")) fail(path, "a SceneFile needs 'file' (the scene file to nest)");
                d.file = string(v["file"], path, "file");
                if (d.file.empty()) failMember(path, "file", "the file has no name");
                break;
        }
    }

    // Timelines ----------------------------------------------------------------
    void timeline(const Value& v, NodeDesc& d) {
        const std::string& path = d.path;
        if (!v.IsObject()) failMember(path, "timeline", "must be an object of tracks");
        NodeTracks nt;
        // The place this entry will have once it is pushed. It holds because nothing else is added
        // to the list before the end of this method.
        nt.node = _out.timeline.nodes.size();
        nt.path = path;
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            std::string name = it->name.GetString();
            std::string member = "timeline." + name;
            Track t;
            // How many values must follow the frame number in each key; a negative arity stands
            // for one or two.
            int arity;
            if (name == "position") {
                t.kind = TrackKind::POSITION;
                arity = 2;
            } else if (name == "scale") {
                t.kind = TrackKind::SCALE;
                arity = -1;  // one or two numbers
            } else if (name == "rotation") {
                t.kind = TrackKind::ROTATION;
                arity = 1;
            } else if (name == "visible") {
                t.kind = TrackKind::VISIBLE;
                arity = 1;
            } else if (name == "opacity") {
                t.kind = TrackKind::OPACITY;
                arity = 1;
            } else if (name == "frame") {
                t.kind = TrackKind::FRAME;
                arity = 1;
                // Playback sets sprite frames only on Sprite nodes, so on another kind the track
                // would do nothing; it is refused here instead.
                if (d.kind != NodeKind::SPRITE) failMember(path, member.c_str(), "only a Sprite has sprite frames");
            } else {
                fail(path, "unknown track '" + name + "' (position, scale, rotation, visible, opacity, frame)");
            }
            const Value& keys = it->value;
            // Playback reads a key without testing for an empty list, and document() takes the
            // last key of each track, so both depend on this check.
            if (!keys.IsArray() || keys.Empty()) {
                failMember(path, member.c_str(), "must be a non-empty array of key frames [frame, value...]");
            }
            for (rapidjson::SizeType i = 0; i < keys.Size(); ++i) {
                // The index goes into the member name, so a message points at the exact key, such
                // as 'timeline.position[2]'.
                t.keys.push_back(keyframe(keys[i], t.kind, arity, path, member + "[" + std::to_string(i) + "]"));
                // Equal frames are refused as well: frames 0, 10, 10 fail at index 2. The search
                // in keyAt() needs the order, and interpolate() divides by the gap between two
                // keys.
                if (i > 0 && t.keys[i].frame <= t.keys[i - 1].frame) {
                    failMember(path, (member + "[" + std::to_string(i) + "]").c_str(),
                               "key frames must come in rising frame order");
                }
            }
            nt.tracks.push_back(std::move(t));
        }
        // An empty timeline object is accepted but takes no slot, so the node's animatedIndex
        // stays at -1.
        if (nt.tracks.empty()) return;
        d.animatedIndex = static_cast<int>(nt.node);
        _out.timeline.nodes.push_back(std::move(nt));
    }

    Keyframe keyframe(const Value& v, TrackKind kind, int arity, const std::string& path,
                      const std::string& member) const {
        const char* m = member.c_str();
        // At least two elements are required here for every track, so v[0] and v[1] exist below;
        // the count against the arity then covers v[2].
        if (!v.IsArray() || v.Size() < 2) failMember(path, m, "a key frame is [frame, value...]");
        Keyframe k;
        k.frame = integer(v[0], path, m, 0, 1 << 24);
        size_t values = v.Size() - 1;
        // The frame number is not counted: [10, 5, 6] has two values, which suits position and
        // scale but not rotation.
        bool ok = arity < 0 ? (values == 1 || values == 2) : values == static_cast<size_t>(arity);
        if (!ok) failMember(path, m, "wrong number of values for this track");
        switch (kind) {
            case TrackKind::POSITION:
                k.a = number(v[1], path, m);
                k.b = number(v[2], path, m);
                break;
            case TrackKind::SCALE:
                k.a = number(v[1], path, m);
                // A single scale value is used for both axes, so playback always finds a full
                // pair.
                k.b = values == 2 ? number(v[2], path, m) : k.a;
                break;
            case TrackKind::ROTATION: k.a = number(v[1], path, m); break;
            // The file must say true or false, not 1 or 0. The number is only the stored form,
            // which applyTrack() compares with zero.
            case TrackKind::VISIBLE: k.a = boolean(v[1], path, m) ? 1.f : 0.f; break;
            case TrackKind::OPACITY: k.a = static_cast<float>(integer(v[1], path, m, 0, 255)); break;
            case TrackKind::FRAME:
                // Only the name is kept. The sprite frame is looked up in createTimeline(), so
                // building nodes from the file does not need the animation's frames in the cache.
                k.frameName = string(v[1], path, m);
                if (k.frameName.empty()) failMember(path, m, "the sprite frame has no name");
                break;
        }
        return k;
    }

    // Reads the named ranges that play() looks up, and raises lastFrame to the latest end so that
    // the default duration covers them all.
    void animations(const Value& v, int& lastFrame) {
        if (!v.IsArray()) fail("", "member 'animations': must be an array of {\"name\", \"start\", \"end\"}");
        std::set<std::string> seen;
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
            std::string where = "animations[" + std::to_string(i) + "]";
            const Value& a = v[i];
            if (!a.IsObject()) fail(where, "must be {\"name\", \"start\", \"end\"}");
            for (auto it = a.MemberBegin(); it != a.MemberEnd(); ++it) {
                std::string m = it->name.GetString();
                if (m != "name" && m != "start" && m != "end") fail(where, "unknown member '" + m + "'");
            }
            // All three members are required, so the reads below can index them directly.
            if (!a.HasMember("name") || !a.HasMember("start") || !a.HasMember("end")) {
                fail(where, "needs 'name', 'start' and 'end'");
            }
            AnimationInfo info;
            info.name = string(a["name"], where, "name");
            if (info.name.empty()) failMember(where, "name", "an animation needs a name");
            // Lookups by name stop at the first match, so a second animation with the same name
            // could never be played.
            if (!seen.insert(info.name).second) failMember(where, "name", "'" + info.name + "' is named twice");
            info.startIndex = integer(a["start"], where, "start", 0, 1 << 24);
            info.endIndex = integer(a["end"], where, "end", 0, 1 << 24);
            // Start and end may be equal, which makes an animation of one frame. Since the start
            // is at least 0 as well, gotoFrameAndPlay() accepts every range that passes here.
            if (info.endIndex < info.startIndex) failMember(where, "end", "ends before it starts");
            lastFrame = std::max(lastFrame, info.endIndex);
            _out.timeline.animations.push_back(std::move(info));
        }
    }

    SceneDesc& _out;
};

}  // namespace

// Finds, reads and parses the file, then hands the JSON to Parser. The result is returned only
// when every check has passed; otherwise the exception leaves and the partly filled description is
// dropped.
SceneDesc parseSceneFile(const std::string& fileName) {
    SceneDesc out;
    // Set before the first possible failure, since each message begins with this name.
    out.displayName = fileName;
    Parser parser(out);
    if (fileName.empty()) parser.fail("", "no file name");
    FileUtils* files = FileUtils::getInstance();
    // The full path identifies the file later on: the builder compares it to detect nesting loops,
    // and a timeline compares it with its root's file.
    out.fullPath = files->fullPathForFilename(fileName);
    if (out.fullPath.empty() || !files->isFileExist(out.fullPath)) parser.fail("", "file not found");
    std::string text = files->getStringFromFile(out.fullPath);
    out.timeline.fileName = out.fullPath;
    out.timeline.displayName = fileName;

    rapidjson::Document doc;
    // The iterative mode keeps deeply nested JSON from using up the call stack while parsing, so
    // such a file gets as far as the depth check in node().
    doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag | rapidjson::kParseIterativeFlag>(
        text.data(), text.size());
    if (doc.HasParseError()) {
        // Keeps the offset inside the text, so the iterator arithmetic below stays valid.
        size_t offset = std::min(doc.GetErrorOffset(), text.size());
        size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
        size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
        size_t column = offset - (lineStart == std::string::npos || offset == 0 ? 0 : lineStart + 1) + 1;
        if (offset == 0) column = 1;
        parser.fail("line " + std::to_string(line) + ", column " + std::to_string(column),
                    rapidjson::GetParseError_En(doc.GetParseError()));
    }
    // Fills `out` through the reference the parser was given.
    parser.document(doc);
    return out;
}

}  // namespace scenefile
}  // namespace engine
