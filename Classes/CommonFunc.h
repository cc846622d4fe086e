#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {
class Node;
class RenderTexture;
}  // namespace engine

class CommonFunc {
public:
    // Removes every node from its parent with clean-up, first to last, then empties the list.
    // Unused: kept because the game's interface names it.
    static void cleanUpArrayList(std::vector<engine::RefPtr<engine::Node>>& list);
    // A new render texture of the visible size with `node` drawn into it once.
    static engine::RenderTexture* screenshot(engine::Node* node);
    // Unused: kept because the game's interface names it.
    static struct tm* get_date_now();
    // The local time now as "2024-02-03 07:05:09".
    // Unused: kept because the game's interface names it.
    static std::string get_string_date_now();
};
