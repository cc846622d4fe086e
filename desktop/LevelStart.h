#pragma once

// --level N: the round of level N starts at once, the way the level map starts it
// when its button is tapped (the sprite sheets loaded, the round state filled, the
// play screen opened). False (logged) when the level table has no such level.
bool startLevelDirectly(int level);
