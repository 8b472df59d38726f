// Starting a new game, and the level's countdown.
#pragma once

// Resets the play state for a new game (or before a saved game is loaded).
void new_game_reset();
// A new game from the briefing of `level`.
void new_game_start(int level);
// Once a frame in the traverse level: counts the level timer down and, when
// it runs out, shakes the view and shows the out-of-time message.
void out_of_time_check();
