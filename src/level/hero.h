// The hero's state records as the shell uses them. Level play owns them and
// gives them their full layout; the fields named here keep their names.
#pragma once

#include "shell/types.h"

struct HeroPlay {
  i32 health;  // 0..100; dead at 0
};

struct HeroDamp {
  i32 level_timer_stop;  // non-zero: the level countdown does not run
  u32 script_flags;      // its top byte carries the level timer's warning bits 0x20, 0x40, 0x80
  i32 sniper_state;      // 0 off, 1 fading out, 2 fading in, 3 steady
  i32 chute_open;        // the parachute is open
  i32 always_run;        // run without the turbo key (toggled by KeySturbo)
};

extern HeroPlay hero_play;
extern HeroDamp hero_damp;

// An empty routine that start-up calls once, right before the main loop.
void hero_init_stub();
