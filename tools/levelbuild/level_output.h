#pragma once

#include "level_source.h"

#include <string>
#include <vector>

namespace levelbuild {

constexpr int kTile = 78;

// The level table as one line of JSON, rows "level0".. in level order.
std::string levelTableJson(const std::vector<LevelSource>& levels);

// The tile map "level%d.tmx" of one level.
std::string tileMap(const LevelSource& level);

// "{x,y}" in the engine's point-string form.
std::string pointText(double x, double y);

}  // namespace levelbuild
