// Builds node trees and timelines from checked scene-file descriptions.
#include <algorithm>
#include <memory>

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/UI.h"
#include "Data.h"

namespace engine {

using namespace scenefile;

SceneFileNode* SceneFileNode::create() { return createObject<SceneFileNode>(); }

// The root's own slot in _animated stays empty, because build only notes its index in _selfIndex.
// That index is therefore answered with the node itself; an index past the end gives nullptr.
Node* SceneFileNode::getAnimatedNode(size_t index) const {
    if (_selfIndex >= 0 && index == static_cast<size_t>(_selfIndex)) return const_cast<SceneFileNode*>(this);
    return index < _animated.size() ? _animated[index].get() : nullptr;
}

// Turns one parsed file into a node tree. Each nested file gets its own builder, description and
// root, so animated indexes count per file; only the stack of open files is shared.
class SceneFileBuilder {
public:
    // Throws SceneFileError; `stack` holds the files being built, outermost first.
    static SceneFileNode* build(const std::string& fileName, std::vector<std::string>& stack) {
        SceneDesc desc = parseSceneFile(fileName);
        // Compares full paths, so two spellings that resolve to the same path still count as one
        // file. Only files still being built are on the stack: using one file twice side by side
        // is allowed, while a nesting b nesting a is refused.
        if (std::find(stack.begin(), stack.end(), desc.fullPath) != stack.end()) {
            throw SceneFileError("SceneFile '" + fileName + "': the file nests itself");
        }
        stack.push_back(desc.fullPath);
        SceneFileBuilder b(desc, stack);
        SceneFileNode* root = SceneFileNode::create();
        root->_fileName = desc.fullPath;
        // Sized before any child is made, since make() stores nodes by index and does not grow the
        // vector.
        root->_animated.resize(desc.animatedCount);
        b._root = root;
        root->_selfIndex = desc.root.animatedIndex;
        b.apply(desc.root, root, false);
        // The root has no parent here that could take its z through addChild, so it is set on the
        // node directly.
        if (desc.root.z) root->setLocalZOrder(*desc.root.z);
        b.addChildren(desc.root, root);
        // An exception skips this pop. That does no harm as long as nested() throws on and
        // createNode drops the whole stack; code that caught the error and carried on would find
        // stale entries.
        stack.pop_back();
        return root;
    }

private:
    SceneFileBuilder(const SceneDesc& desc, std::vector<std::string>& stack) : _desc(desc), _stack(stack) {}

    [[noreturn]] void fail(const NodeDesc& d, const std::string& reason) const {
        throw SceneFileError("SceneFile '" + _desc.displayName + "': " + d.path + ": " + reason);
    }

    // Each child is made and given its properties before it is attached, then its own children
    // follow, in file order. Children listed under a FILE node are added to the nested file's
    // root, beside those the nested file brought itself.
    void addChildren(const NodeDesc& d, Node* node) {
        for (const NodeDesc& c : d.children) {
            Node* child = make(c);
            if (c.z) {
                node->addChild(child, *c.z);
            } else {
                node->addChild(child);
            }
            addChildren(c, child);
        }
    }

    // Returns a finished node or throws. The cases skip their set-up when a create() returns null,
    // so that this ends in the one check after the switch.
    Node* make(const NodeDesc& d) {
        Node* n = nullptr;
        switch (d.kind) {
            case NodeKind::NODE: n = Node::create(); break;
            case NodeKind::SPRITE: n = sprite(d); break;
            case NodeKind::BUTTON: n = button(d); break;
            case NodeKind::TEXT: {
                auto* t = ui::TextBMFont::create();
                if (t && !t->setFntFile(d.font)) fail(d, "member 'font': cannot load the font '" + d.font + "'");
                if (t) t->setString(d.text);
                n = t;
                break;
            }
            case NodeKind::BAR: {
                auto* bar = ui::LoadingBar::create();
                if (bar && !bar->loadTexture(d.picture.name, d.picture.type)) pictureMissing(d, d.picture);
                if (bar && d.percent) bar->setPercent(*d.percent);
                if (bar && d.barDirection) bar->setDirection(*d.barDirection);
                n = bar;
                break;
            }
            case NodeKind::SCROLL: {
                auto* s = ui::ScrollView::create();
                if (s) {
                    // Reads size without a test, so a SCROLL description must carry one by now.
                    // Without innerSize the inner container is as large as the view.
                    s->setContentSize(*d.size);
                    s->setInnerContainerSize(d.innerSize ? *d.innerSize : *d.size);
                    if (d.scrollDirection) s->setDirection(*d.scrollDirection);
                }
                n = s;
                break;
            }
            case NodeKind::IMAGE: {
                auto* image = ui::ImageView::create();
                if (image && !image->loadTexture(d.picture.name, d.picture.type)) pictureMissing(d, d.picture);
                n = image;
                break;
            }
            case NodeKind::FILE: n = nested(d); break;
        }
        if (!n) fail(d, "out of memory");
        // Only a FILE node counts as a nested root: its own file has already been applied to it,
        // and this second pass lays the outer file's values on top.
        apply(d, n, d.kind == NodeKind::FILE);
        if (d.animatedIndex >= 0) _root->_animated[static_cast<size_t>(d.animatedIndex)] = n;
        return n;
    }

    // Without a member name the picture's type decides: PLIST is reported as 'frame', LOCAL as
    // 'file'. Buttons pass the name, as they have three pictures to tell apart.
    [[noreturn]] void pictureMissing(const NodeDesc& d, const PictureRef& p, const char* member = nullptr) const {
        bool frame = p.type == ui::TextureResType::PLIST;
        std::string m = member ? member : (frame ? "frame" : "file");
        fail(d,
             "member '" + m + "': " + (frame ? "no sprite frame named '" : "cannot load the picture '") + p.name + "'");
    }

    Node* sprite(const NodeDesc& d) {
        if (!d.picture.set) return Sprite::create();
        Sprite* s = nullptr;
        if (d.picture.type == ui::TextureResType::PLIST) {
            SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(d.picture.name);
            if (frame) s = Sprite::createWithSpriteFrame(frame);
        } else {
            s = Sprite::create(d.picture.name);
        }
        // Both a frame name missing from the cache and a picture that fails to load arrive here as
        // null.
        if (!s) pictureMissing(d, d.picture);
        if (d.flipX) s->setFlippedX(*d.flipX);
        if (d.flipY) s->setFlippedY(*d.flipY);
        return s;
    }

    Node* button(const NodeDesc& d) {
        auto* b = ui::Button::create();
        if (!b) return nullptr;
        if (d.normal.set && !b->loadTextureNormal(d.normal.name, d.normal.type)) pictureMissing(d, d.normal, "normal");
        if (d.pressed.set && !b->loadTexturePressed(d.pressed.name, d.pressed.type)) {
            pictureMissing(d, d.pressed, "pressed");
        }
        if (d.disabled.set && !b->loadTextureDisabled(d.disabled.name, d.disabled.type)) {
            pictureMissing(d, d.disabled, "disabled");
        }
        // The title font is loaded only when there is a title; without one, titleFont is not
        // looked at.
        if (d.title) {
            b->setTitleText(*d.title);
            if (!b->setTitleFontName(d.titleFont)) {
                fail(d, "member 'titleFont': cannot load the font '" + d.titleFont + "'");
            }
        }
        if (d.titleColor) b->setTitleColor(*d.titleColor);
        if (d.enabled) b->setEnabled(*d.enabled);
        return b;
    }

    // Logs the inner error and throws a new one naming the outer node, so a failure leaves one
    // line per level, innermost first. If a nests b, b nests c and c fails, the log shows c, then
    // b, then a.
    Node* nested(const NodeDesc& d) {
        try {
            return build(d.file, _stack);
        } catch (const SceneFileError& e) {
            log("%s", e.what());
            fail(d, "member 'file': the nested scene file '" + d.file + "' did not load");
        }
    }

    // Only what the file gives; nodes of other kinds keep their class's defaults.
    // Loaded nodes pass their colour and opacity on, unless the file says not to.
    void apply(const NodeDesc& d, Node* n, bool nestedRoot) {
        if (d.anchor) n->setAnchorPoint(*d.anchor);
        if (d.size) n->setContentSize(*d.size);
        if (d.position) n->setPosition(*d.position);
        if (d.scale) n->setScale(d.scale->x, d.scale->y);
        if (d.rotation) n->setRotation(*d.rotation);
        if (d.visible) n->setVisible(*d.visible);
        if (d.color) n->setColor(*d.color);
        // The cast keeps only the low 8 bits, so the value must already lie within 0 to 255; 256
        // would become 0.
        if (d.opacity) n->setOpacity(static_cast<uint8_t>(*d.opacity));
        // A nested root keeps what its own file chose unless the outer file speaks up: with false
        // inside and nothing outside it stays false, where the default would have turned it to
        // true.
        if (d.cascadeColor || !nestedRoot) n->setCascadeColorEnabled(d.cascadeColor.value_or(true));
        if (d.cascadeOpacity || !nestedRoot) n->setCascadeOpacityEnabled(d.cascadeOpacity.value_or(true));
        if (d.tag) n->setTag(*d.tag);
        if (d.name) n->setName(*d.name);
        if (d.touchEnabled) {
            // touchEnabled on a node that is not a widget is ignored without a message.
            if (auto* w = dynamic_cast<ui::Widget*>(n)) w->setTouchEnabled(*d.touchEnabled);
        }
    }

    // A reference, not a copy: the description has to outlive the builder, as the local one in
    // build() does.
    const SceneDesc& _desc;
    std::vector<std::string>& _stack;
    SceneFileNode* _root = nullptr;
};

namespace {

// Depth first, parent before children, starting with root itself. With several matches the first
// in that order wins, even if another lies nearer the root.
template <typename Match>
Node* seek(Node* root, const Match& match) {
    if (!root) return nullptr;
    if (match(root)) return root;
    for (Node* child : root->getChildren()) {
        if (Node* found = seek(child, match)) return found;
    }
    return nullptr;
}

void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// Declared ahead because the two overloads call each other: a file leads to its nodes, and a FILE
// node leads to another file.
void collectPictures(const NodeDesc& d, std::vector<std::string>& stack, SceneFile::Pictures& out);

void collectPictures(const SceneDesc& desc, std::vector<std::string>& stack, SceneFile::Pictures& out) {
    collectPictures(desc.root, stack, out);
    // Frames shown only by the animation appear in no node description, so the FRAME tracks are
    // searched as well.
    for (const NodeTracks& nt : desc.timeline.nodes) {
        for (const Track& t : nt.tracks) {
            if (t.kind != TrackKind::FRAME) continue;
            for (const Keyframe& k : t.keys) addOnce(out.frames, k.frameName);
        }
    }
}

void collectPictures(const NodeDesc& d, std::vector<std::string>& stack, SceneFile::Pictures& out) {
    for (const PictureRef* p : {&d.picture, &d.normal, &d.pressed, &d.disabled}) {
        if (p->set) addOnce(p->type == ui::TextureResType::LOCAL ? out.files : out.frames, p->name);
    }
    // Names are compared as written in the file. A file already open further up is skipped, which
    // ends the recursion without an error, whereas build() refuses such a file. Files nested twice
    // are walked twice, and addOnce keeps the lists free of duplicates.
    if (d.kind == NodeKind::FILE && std::find(stack.begin(), stack.end(), d.file) == stack.end()) {
        stack.push_back(d.file);
        collectPictures(parseSceneFile(d.file), stack, out);
        stack.pop_back();
    }
    for (const NodeDesc& child : d.children) collectPictures(child, stack, out);
}

}  // namespace

SceneFile::Pictures SceneFile::pictures(const std::string& fileName) {
    Pictures out;
    // Starts with the file's own name, so that a node nesting it again is recognised at the first
    // level.
    std::vector<std::string> stack{fileName};
    try {
        collectPictures(parseSceneFile(fileName), stack, out);
    } catch (const SceneFileError& e) {
        log("%s", e.what());
        // Drops what was gathered before the error: the caller gets empty lists, not half of them.
        out = Pictures();
    }
    return out;
}

Node* SceneFile::seekNodeByName(Node* root, const std::string& name) {
    return seek(root, [&name](Node* n) { return n->getName() == name; });
}

Node* SceneFile::seekNodeByTag(Node* root, int tag) {
    return seek(root, [tag](Node* n) { return n->getTag() == tag; });
}

Node* SceneFile::createNode(const std::string& fileName) {
    // Starts empty, because build() pushes each file itself once its full path is known.
    std::vector<std::string> stack;
    try {
        return SceneFileBuilder::build(fileName, stack);
    } catch (const SceneFileError& e) {
        log("%s", e.what());
        return nullptr;
    }
}

ActionTimeline* SceneFile::createTimeline(const std::string& fileName) {
    try {
        SceneDesc desc = parseSceneFile(fileName);
        auto data = std::make_shared<TimelineData>(std::move(desc.timeline));
        for (NodeTracks& nt : data->nodes) {
            for (Track& t : nt.tracks) {
                if (t.kind != TrackKind::FRAME) continue;
                for (Keyframe& k : t.keys) {
                    // Names are resolved once, here, so the sprite frames must be in the cache
                    // before this call. A single missing name makes the whole timeline fail with
                    // nullptr.
                    k.spriteFrame = SpriteFrameCache::getInstance()->getSpriteFrameByName(k.frameName);
                    if (!k.spriteFrame) {
                        throw SceneFileError("SceneFile '" + fileName + "': " + nt.path +
                                             ": member 'timeline.frame': no sprite frame named '" + k.frameName +
                                             "' (at frame " + std::to_string(k.frame) + ")");
                    }
                }
            }
        }
        auto* timeline = new (std::nothrow) ActionTimeline(std::move(data));
        if (!timeline) return nullptr;
        // The caller does not own the result and must retain it to keep it beyond the current
        // autorelease cycle.
        timeline->autorelease();
        return timeline;
    } catch (const SceneFileError& e) {
        log("%s", e.what());
        return nullptr;
    }
}

}  // namespace engine
