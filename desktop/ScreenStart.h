#pragma once
#include <string>

// --screen NAME: opens the coin shop ("coins"), the lives shop ("lives") or the settings
// dialog ("settings") right after the launch, pushed the way the game pushes it, over the
// level's start dialog when a level was opened, else over the level map. False (logged)
// for another name.
bool isScreenName(const std::string& name);
bool openScreenDirectly(const std::string& name, bool overLevel);
