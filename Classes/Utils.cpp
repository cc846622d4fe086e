#include "Utils.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BaseData.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace {

// The first node of the tree below root (root itself first, then depth-first in child order) that matches.
template <typename Match>
engine::Node* seekNode(engine::Node* root, const Match& match) {
    if (!root) return nullptr;
    if (match(root)) return root;
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = seekNode(child, match)) return found;
    }
    return nullptr;
}

}  // namespace

std::string Utils::decode(std::string text) { return BaseData::parseData(text); }

void Utils::encode(std::string content, std::string name) {
    std::string path = engine::FileUtils::getInstance()->getWritablePath() + name;
    std::string encoded = BaseData::saveData(content.data(), static_cast<unsigned int>(content.size()));
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        engine::log("save file error.");
        return;
    }
    std::fwrite(encoded.data(), 1, encoded.size(), file);
    std::fclose(file);
    engine::trace("save file success:%s.", path.c_str());
}

void Utils::encodeFile(std::string source, std::string name) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string path = files->fullPathForFilename(source);
    // A missing source would otherwise leave an empty file behind and report success.
    if (path.empty()) {
        engine::log("encodeFile: no file %s", source.c_str());
        return;
    }
    encode(files->getStringFromFile(path), name);
}

std::string Utils::massup(std::string text) {
    std::vector<char> left(text.begin(), text.end());
    std::string result;
    while (!left.empty()) {
        // Seeded again before every pick, as the shuffler always did.
        srand48(static_cast<long>(engine::wallTimeSeconds()));
        long r = lrand48();
        char picked = left[static_cast<size_t>(r) % left.size()];
        result += picked;
        engine::trace("%s", result.c_str());
        for (auto it = left.begin(); it != left.end(); ++it) {
            if (*it == picked) {
                left.erase(it);
                break;
            }
        }
    }
    engine::trace("%s", result.c_str());
    return result;
}

engine::Node* Utils::seekNodeByName(engine::Node* root, const std::string& name) {
    return seekNode(root, [&name](engine::Node* node) { return node->getName() == name; });
}

engine::Node* Utils::seekNodeByTag(engine::Node* root, int tag) {
    return seekNode(root, [tag](engine::Node* node) { return node->getTag() == tag; });
}

struct tm* Utils::getDateNow() {
    engine::trace("Call gettimeofday");
    // One buffer per thread; valid until this thread's next call, as with localtime().
    static thread_local struct tm now;
    now = engine::localTimeNow();
    return &now;
}
