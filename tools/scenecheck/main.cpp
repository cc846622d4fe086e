// scenecheck: loads scene files (".csb") and tile maps (".tmx") the way the
// game does, prints what each holds, and exits non-zero when one fails.
//
//   scenecheck [--root DIR] [--search DIR]... [--sheet PLIST]... [--tree] FILE...
//
// --root sets the resource root (default: the working directory), --search
// adds a search path under it, --sheet loads a sprite sheet first (scene files
// name sprite frames), --tree prints each scene file's nodes.
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/UI.h"

namespace {

using namespace engine;

// The first match wins, and dynamic_cast also succeeds for classes derived from the one named, so
// a class must be tested before any base of it. The general Widget test therefore comes after the
// specific controls, and "Node" is the fallback.
const char* kindOf(Node* n) {
    if (dynamic_cast<SceneFileNode*>(n)) return "SceneFile";
    if (dynamic_cast<ui::Button*>(n)) return "Button";
    if (dynamic_cast<ui::TextBMFont*>(n)) return "TextBMFont";
    if (dynamic_cast<ui::LoadingBar*>(n)) return "LoadingBar";
    if (dynamic_cast<ui::ScrollView*>(n)) return "ScrollView";
    if (dynamic_cast<ui::ImageView*>(n)) return "ImageView";
    if (dynamic_cast<Sprite*>(n)) return "Sprite";
    if (dynamic_cast<ui::Widget*>(n)) return "Widget";
    return "Node";
}

// Counts the node itself plus its whole subtree, so a root with two childless children gives 3.
size_t count(Node* n) {
    size_t c = 1;
    for (Node* child : n->getChildren()) c += count(child);
    return c;
}

// Prints a node before its children. "%*s" with an empty string pads by depth * 2 blanks, so a
// node at depth 2 is indented by 4 beyond the fixed two.
void tree(Node* n, int depth) {
    std::printf("  %*s%s \"%s\"", depth * 2, "", kindOf(n), n->getName().c_str());
    if (n->getTag() != Node::INVALID_TAG) std::printf(" tag %d", n->getTag());
    if (auto* t = dynamic_cast<ui::TextBMFont*>(n)) std::printf(" text \"%s\"", t->getString().c_str());
    std::printf("\n");
    for (Node* child : n->getChildren()) tree(child, depth + 1);
}

// The size test must come first: it keeps s.size() - n from wrapping round when s is shorter than
// the tail. Letter case counts.
bool endsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool checkMap(const std::string& file) {
    TMXTiledMap* map = TMXTiledMap::create(file);
    if (!map) return false;
    std::printf("ok: %s: %.0f x %.0f tiles of %.0f x %.0f, %zu tile layer(s), %zu tileset(s)", file.c_str(),
                map->getMapSize().width, map->getMapSize().height, map->getTileSize().width, map->getTileSize().height,
                map->getLayers().size(), map->getTilesets().size());
    for (const auto& g : map->getObjectGroups()) {
        std::printf(", group \"%s\" of %zu object(s)", g->getGroupName().c_str(), g->getObjects().size());
    }
    std::printf("\n");
    return true;
}

// Both the node tree and the timeline must load for the file to pass. Nothing is printed here on
// failure; main prints the FAILED line.
bool checkScene(const std::string& file, bool showTree) {
    Node* root = SceneFile::createNode(file);
    ActionTimeline* timeline = SceneFile::createTimeline(file);
    if (!root || !timeline) return false;
    std::printf("ok: %s: %zu node(s), timeline of %d frame(s)", file.c_str(), count(root), timeline->getDuration());
    for (const AnimationInfo& a : timeline->getAnimationInfos()) {
        std::printf(", \"%s\" %d-%d", a.name.c_str(), a.startIndex, a.endIndex);
    }
    std::printf("\n");
    if (showTree) tree(root, 0);
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: scenecheck [--root DIR] [--search DIR]... [--sheet PLIST]... [--tree] FILE...\n");
    return 2;
}

}  // namespace

// Exit codes: 0 when all loaded, 1 when a sheet or file failed, 2 for bad usage. The arguments are
// read completely before anything loads, so an option also applies to files named before it.
int main(int argc, char** argv) {
    std::vector<std::string> sheets, files, search;
    std::string root;
    bool showTree = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that is the last argument has no value to take, so it falls through to the '-'
        // branch and ends in the usage message.
        if ((a == "--root" || a == "--search" || a == "--sheet") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--root") root = v;
            if (a == "--search") search.push_back(v);
            if (a == "--sheet") sheets.push_back(v);
        } else if (a == "--tree") {
            showTree = true;
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return usage();

    FileUtils* fu = FileUtils::getInstance();
    // The root is passed on with a closing slash: "res" becomes "res/".
    if (!root.empty()) fu->setDefaultResourceRootPath(root.back() == '/' ? root : root + "/");
    if (!search.empty()) fu->setSearchPaths(search);
    bool ok = true;
    for (const std::string& s : sheets) {
        // Success is judged by whether the frame count changed. A sheet that adds nothing makes
        // the run fail, but the remaining sheets and the files are still checked.
        size_t before = SpriteFrameCache::getInstance()->getSpriteFrameCount();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(s);
        if (SpriteFrameCache::getInstance()->getSpriteFrameCount() == before) {
            std::fprintf(stderr, "scenecheck: sheet '%s' gave no frames\n", s.c_str());
            ok = false;
        }
    }
    for (const std::string& f : files) {
        // A name that does not end in ".tmx" is treated as a scene file, whatever its extension.
        bool good = endsWith(f, ".tmx") ? checkMap(f) : checkScene(f, showTree);
        if (!good) std::printf("FAILED: %s\n", f.c_str());
        ok = ok && good;
        // Clearing the pool after each file keeps autoreleased objects from piling up over a long
        // list. Node and map pointers stay inside the check functions, so none is used after this.
        AutoreleasePool::getInstance().clear();
    }
    Director::getInstance()->reset();
    return ok ? 0 : 1;
}
