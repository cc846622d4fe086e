#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class ActionTimeline;

// Loads the project's scene files (JSON, stored under ".csb" names; see
// docs/scene-files.md). Names are found through FileUtils. Failures are logged
// with the file's name, and the node path and member for bad content, and
// give nullptr; nothing half built is returned.
class SceneFile {
public:
    static Node* createNode(const std::string& fileName);
    static ActionTimeline* createTimeline(const std::string& fileName);
    // What a screen built from the file will draw, known before it is built: the picture
    // files and the sprite frames its nodes and timeline show, nested files' included,
    // each once, in file order. Empty (with a log line) when the file does not read.
    struct Pictures {
        std::vector<std::string> files;
        std::vector<std::string> frames;
    };
    static Pictures pictures(const std::string& fileName);

    // Depth first in child order, the root included: the first match, or nullptr.
    static Node* seekNodeByName(Node* root, const std::string& name);
    static Node* seekNodeByTag(Node* root, int tag);
};

// The root of a tree built from a scene file. It keeps the nodes that the
// file's timeline animates, so a timeline made from the same file finds them.
class SceneFileNode : public Node {
public:
    static SceneFileNode* create();
    // The scene file's full path.
    const std::string& getFileName() const { return _fileName; }
    // The animated node with this index (in file order), or nullptr.
    Node* getAnimatedNode(size_t index) const;

private:
    friend class SceneFileBuilder;
    std::string _fileName;
    std::vector<RefPtr<Node>> _animated;  // the root itself is not among them: it would keep itself alive
    long _selfIndex = -1;                 // the root's own index when it is animated
};

}  // namespace engine
