// The statistics and briefing screens between levels (GameMode 6).
#pragma once

// Enters the screens; briefing_only 1 at the start of a new game.
void stats_enter(int briefing_only);
// One frame; 1 when the player has left the screens.
int stats_screen();
void stats_free();
// Counts a kill for the level's statistics when the type name is one of
// the level's targets.
void stats_count_kill(const char* type_name);
// Counts one more target of the level when the type name is one of its
// targets.
void stats_count_target(const char* type_name);
