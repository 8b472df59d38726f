// The statistics and briefing screens between levels (GameMode 6): an
// intermission picture, the typed-out debriefing over the map of the level
// just played, the level's figures counting up with a row of turning heads,
// the save prompt, and the typed-out briefing over the map of the next
// level. A new game, a demo and a level-start save of this mode open it at
// the briefing.
//
// Resources: the bank MISC\STATS.BNI (sounds CGUN, SNIPER, RICO1..3, ALDIE,
// XGHEAD1, XGHEAD2, TELETYPE; palette images L1_INTRM and L<n>_MAP; the
// palette PAL; the head model XGHEAD) and the materials MISC\STATS.MTI.
#pragma once

#include <array>

#include "shell/types.h"

struct Alien;
struct SndSample;

enum StatsPage : i32 { STATS_FIGURES = 1, STATS_INTERMISSION = 2, STATS_BRIEFING = 3, STATS_DEBRIEFING = 4 };

constexpr int STATS_ROWS = 6;  // five figures and the head row
constexpr int STATS_HEAD_ROW = 5;

struct StatsScreenState {
  i32 page;        // StatsPage
  i32 page_ready;  // the page's entry has run
  f32 fade_in, fade_out;  // progress 0..1
  f32 fade_in_rate, fade_out_rate;  // per second
  i32 waiting;  // the page waits for a key once its content is complete
  i32 skip;     // Esc this frame
  i32 fast;     // fire or jump held this frame
  // The typewriter.
  f32 char_pos;
  i32 line;
  i32 shown_chars;  // characters of the line shown last frame
  u32 cursor_ticks;
  // The figures page.
  i32 rows_revealed;  // rows before it are complete; it is the row running
  std::array<i32, STATS_ROWS> shown;
  std::array<f32, STATS_ROWS> progress;
  f32 row_delay;
  f32 step_timer;
  i32 row_started;  // the running row's delay has run out
  i32 head_limit[2];
  Alien* heads;  // the head models placed, newest first
  f32 head_turn;  // degrees
  // What the pages show.
  u8 palette[768];
  const u8* picture;  // the page's palette image (palette, u16 width, u16 height, pixels)
  const char* labels[8];
  std::array<SndSample*, 9> sounds;
  i32 loaded;
};

extern StatsScreenState stats_state;

// The figures the rows count up to, from the hero's counters.
struct StatsFigures {
  i32 value[5];
  i32 maximum[5];
};
StatsFigures stats_figures();
// The head-row limits of a head count: below 5 both are the count, below 17
// (count + 1) / 2 and the count, else 8 and 16.
void stats_head_limits(i32 head_count, i32 out[2]);
// The debriefing's suffix from the top three bits of the level result.
const char* stats_debrief_suffix(u32 level_result);
// The text key of the debriefing of the level just played ("DEB3F").
using StatsTextKey = char[24];
void stats_debrief_key(StatsTextKey& key);

// Enters the screens; briefing_only 1 shows the briefing alone.
void stats_enter(int briefing_only);
// One frame; 1 when the player has left the screens (level_number is then
// the next level's).
int stats_screen();
void stats_free();
// Counts a kill for the level's statistics when the type name is one of
// the level's targets.
void stats_count_kill(const char* type_name);
// Counts one more target of the level when the type name is one of its
// targets.
void stats_count_target(const char* type_name);

// The figures page (from the screen's frame): true when its wait is over
// and it has faded out.
bool stats_figures_page();
// Frees the head models' records.
void stats_heads_free();
// The screen's sounds, in the order they are loaded.
enum StatsSound : int {
  SOUND_CGUN, SOUND_SNIPER, SOUND_RICO1, SOUND_RICO2, SOUND_RICO3, SOUND_ALDIE, SOUND_XGHEAD1, SOUND_XGHEAD2,
  SOUND_TELETYPE
};
// Whether a page whose content is complete has had its key and faded out;
// starts the fade-out when the key comes.
bool stats_page_end(bool content_complete);
