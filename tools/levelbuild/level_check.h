#pragma once

#include "level_source.h"

#include <string>
#include <vector>

namespace levelbuild {

constexpr int kMaxSpawn = 20;
constexpr int kMaxTargets = 4;    // the play screen has four target slots
constexpr int kMaxListText = 99;  // the game cuts each list in a 100-byte buffer
constexpr int kMaxListItem = 19;  // ... into item slots of 20 bytes

// "code:amount,code:amount" as the level table stores it.
std::string listText(const std::vector<ListItem>& items);

// Checks what the form alone cannot: spawn weights and colours, targets that something can
// credit, list sizes, cells the refill can reach. Throws BuildError naming the source line.
void checkLevel(const LevelSource& level);

}  // namespace levelbuild
