#pragma once

// What the loading screen would have registered and read: the sprite sheets and the sound
// switches, for a start that skips it.
void prepareWithoutLoadingScreen();

// --level N opens the level-start dialog of level N, the way the level map opens it when
// its button is tapped (the sprite sheets loaded, the round state filled, the dialog in
// place of the running scene). False (logged) when the level table has no such level.
bool openLevelStart(int level);

// The bot's start: the same preparation, then the play screen at once, without the dialog.
bool startLevelDirectly(int level);
