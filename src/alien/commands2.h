// The command handlers of the second opcode range (131 to 253) besides the
// flow commands of alien/commands.h: conditions and branches, actions on the
// running Alien, and actions on the world around it.
#pragma once

#include "alien/script_run.h"

// Conditions and the animation wait.
void command_wait_anim_frame(ScriptRun& run);         // 154
void command_if_heading(ScriptRun& run);              // 160
void command_if_arena_counter(ScriptRun& run);        // 163
void command_if_no_second_special(ScriptRun& run);    // 165
void command_if_sees_second_special(ScriptRun& run);  // 166
void command_if_control_alien(ScriptRun& run);        // 171
void command_if_hero_counter(ScriptRun& run);         // 174
void command_if_item_count(ScriptRun& run);           // 175
void command_if_taken_by_hero(ScriptRun& run);        // 176
void command_if_speed(ScriptRun& run);                // 185
void command_if_target_distance_xy(ScriptRun& run);   // 188
void command_if_hero_offset(ScriptRun& run);          // 191
void command_if_probe_limit(ScriptRun& run);          // 192
void command_if_hit_kind(ScriptRun& run);             // 195
void command_if_pick_roam_point(ScriptRun& run);      // 197
void command_if_part_hidden(ScriptRun& run);          // 208
void command_if_carrying_hero_low(ScriptRun& run);    // 209
void command_if_hit_fd(ScriptRun& run);               // 212
void command_if_linked_distance(ScriptRun& run);      // 213
void command_if_linked_bearing(ScriptRun& run);       // 214
void command_if_pick_heading(ScriptRun& run);         // 219
void command_if_pick_patrol_point(ScriptRun& run);    // 221
void command_if_hero_on_floor(ScriptRun& run);        // 225
void command_if_jump_to_target(ScriptRun& run);       // 229
void command_if_stopped(ScriptRun& run);              // 231
void command_if_effects_flag(ScriptRun& run);         // 232
void command_if_sound_playing(ScriptRun& run);        // 233
void command_if_target_bearing(ScriptRun& run);       // 234
void command_if_probe_clear(ScriptRun& run);          // 236
void command_if_in_box(ScriptRun& run);               // 237
void command_if_position(ScriptRun& run);             // 238
void command_if_hero_health(ScriptRun& run);          // 241
void command_if_point_sees_hero(ScriptRun& run);      // 243
void command_if_own_sound(ScriptRun& run);            // 249
void command_if_in_area(ScriptRun& run);              // 250

// The heading brought into 0..360 as the heading test sees it.
f32 heading_test_wrap(f32 h);
// The Alien's heading minus the bearing from it to the point, in -180..180.
f32 relative_bearing(const Alien& alien, const f32 point[3]);
