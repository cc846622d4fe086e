// Every resource the game asks for by name, in one place: sprite sheets and their frames, picture files,
// fonts, sounds, scene files with the nodes and timeline animations the code looks up in them, tile maps
// and data files. needs_code.cpp keeps it in step with Classes/, needs_resources.cpp checks Resources/.
#pragma once

#include <string>
#include <vector>

namespace needs {

enum class Kind { Sheet, Frame, Picture, Font, Sound, SceneFile, TileMap, Data };

const char* kindName(Kind kind);

// A name, or a printf pattern with one range per "%d" ("1..5", "1..5,8..15", "3").
struct Name {
    std::string pattern;
    std::vector<std::string> ranges;
};

struct Need {
    Kind kind;
    Name name;
    bool shipped = true;  // false: only code that nothing runs asks for it; no resource exists
};

struct SceneNeeds {
    std::string file;
    std::vector<Name> nodes;              // Utils::seekNodeByName lookups in this file's tree
    std::vector<std::string> animations;  // ActionTimeline::play names
};

// The eight resource folders a bare name is looked up in, in the game's order.
const std::vector<std::string>& folders();

// Everything but the scene files' own entries, shipped and not shipped.
const std::vector<Need>& resources();
const std::vector<SceneNeeds>& scenes();

// Expands a name over its ranges; false with a reason for a malformed entry.
bool expand(const Name& name, std::vector<std::string>& out, std::string& error);

// Number of "%d"-style conversions in a pattern; -1 when it holds any other conversion.
int placeholders(const std::string& pattern);

// Expanded names of one kind (scene files included), each once, in list order; the shipped frames end with
// those of the game's animation table (MyAnimation::frameNames).
std::vector<std::string> names(Kind kind, bool shipped = true);

// Expanded node names of one scene file (empty for an unknown file).
std::vector<std::string> nodeNames(const SceneNeeds& scene);

}  // namespace needs
