#pragma once

// The round state lives in TopGame's statics. These are the one place that clears
// it and the one place that fills it for a level, shared by the level map, the
// desktop host, the bot and the tests.

// Clears every round static of TopGame and the booster held on the play screen.
void resetRoundState();

// Fills the round state for level n (1-based) from the level table and the stored
// stars: moves, spawn list, targets with fresh zero scores, battle flag, no
// start boosters. False (logged, state reset) when the table has no such level.
bool fillRoundState(int n);
