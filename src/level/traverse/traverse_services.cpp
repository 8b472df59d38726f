/*
 * Holds the record of function pointers through which the level calls the platform, the shell and
 * its neighbours. The live record starts as a copy of a constant one, so replacing an entry leaves
 * the constant untouched, and the reset copies all of it back.
 */
#include "level/traverse/traverse_services.h"

#include "alien/actors/alien_frame.h"
#include "alien/actors/alien_pool.h"
#include "alien/script/interpreter.h"
#include "level/traverse/arena_draw.h"
#include "level/events/end_level.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "level/hero/hud.h"
#include "level/hero/inventory.h"
#include "platform/display.h"
#include "platform/force_feedback.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "render/backdrop.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/run/new_game.h"
#include "shell/input/typed_codes.h"

namespace {

// Filled by position, so the order must match the struct's fields; two swapped routines of the
// same signature would still compile.
const TraverseServices game_services = {
    present_frame,     present_frame_at, present_fullscreen, display_clear,   palette_brighten,
    palette_flush,     SndUpdate,        FfUpdateFrame,      wait_keys_released, out_of_time_check,
    frame_clock_step,  typed_code_check, hero_control,       aliens_frame,    arena_reap_aliens,
    alien_run_commands, draw_backdrop,   draw_arena,         inventory_draw,  hud_draw,
    end_level_start,
};

}  // namespace

TraverseServices traverse_services = game_services;

void traverse_services_reset() { traverse_services = game_services; }
