#pragma once
// The picture of the curve: win rate and moves left per level over the five islands.
#include <map>
#include <string>

#include "Curve.h"

namespace quillbot {

// Writes a PNG (whole: a temporary file, then renamed); false when it cannot.
bool writeCurvePlot(const std::string& path, const std::map<int, LevelStats>& stats, int games);

}  // namespace quillbot
