#pragma once

#include "level_source.h"

#include <string>
#include <vector>

namespace levelbuild {

// Checks the readable tutorial source against the levels' help steps and returns it as
// one line of JSON: "level%d" (level - 1) -> "tip_%d" -> role_pos, tip_pos, txt.
// Every help step needs its tip and every tip its step. Throws BuildError.
std::string tutorialJson(const std::string& file, const std::string& text, const std::vector<LevelSource>& levels);

}  // namespace levelbuild
