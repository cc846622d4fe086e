#pragma once

#include <ctime>
#include <string>

namespace engine {
class Node;
}

// Small helpers every screen uses: the data-file codec, widget lookup, the local time.
class Utils {
public:
    // Decodes a shipped data file's text (the program's own base 64). Stops silently at
    // the first character outside the alphabet; the caller's JSON parse judges the result.
    static std::string decode(std::string text);
    // Writes the encoding of `content` as `name` in the writable folder.
    static void encode(std::string content, std::string name);
    // Reads `source` through the resource lookup and encodes it as `name`.
    // Unused: kept because the game's interface names it.
    static void encodeFile(std::string source, std::string name);
    // The characters of `text` in a random order.
    // Unused: kept because the game's interface names it.
    static std::string massup(std::string text);

    // Depth first, pre-order, the root included; first match wins; null when none.
    static engine::Node* seekNodeByName(engine::Node* root, const std::string& name);
    static engine::Node* seekNodeByTag(engine::Node* root, int tag);

    // Local time of now (the engine's wall clock, so tests can set it).
    static struct tm* getDateNow();
};
