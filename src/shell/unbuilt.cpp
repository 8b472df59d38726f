// Entry points whose subsystems are not built yet.
//
// Every routine here is declared in the header of the subsystem that will own
// it and does the least its callers need (a game mode with nothing behind it
// returns to the title). When the real routine is written, delete its stub
// from this file: a routine defined twice does not link.
//
// This file is the list of what is still missing; keep it short and sorted by
// subsystem.

#include <algorithm>
#include <utility>

#include "alien/alien.h"
#include "alien/alien_arena_move.h"
#include "alien/alien_motion.h"
#include "alien/alien_type.h"
#include "alien/level_hooks.h"
#include "alien/part_blow_off.h"
#include "alien/special_behaviours.h"
#include "level/arena_switch.h"
#include "level/bullet.h"
#include "level/camera.h"
#include "level/damp_anim.h"
#include "level/end_level.h"
#include "level/fall3d.h"
#include "level/hero.h"
#include "level/hero_control.h"
#include "level/hud.h"
#include "level/inventory.h"
#include "level/level_samples.h"
#include "level/ride.h"
#include "level/sniper.h"
#include "level/traverse.h"
#include "platform/display.h"
#include "render/screen_buffer.h"
#include "shell/control_screens.h"
#include "shell/front_end.h"
#include "shell/name_compare.h"
#include "shell/shell_state.h"
#include "shell/stats_screens.h"

// --- game parts: each returns to the title, or goes on to the next ---------------
// The free fall is not built: it ends at once, and the game goes on to the
// traverse level.
void fall3d_load() { shell.GameMode = MODE_FREE_FALL; }
int fall3d_frame() { return 1; }
void fall3d_shutdown() {}
