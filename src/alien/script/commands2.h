// The command handlers of the second opcode range (131 to 253) besides the
// flow commands of alien/script/commands.h: conditions and branches, actions on the
// running Alien, and actions on the world around it.
#pragma once

#include "alien/script/script_run.h"

// Conditions and the animation wait.
void command_wait_anim_frame(ScriptRun& run);         // 154
// The comparison uses the wrapped copy that heading_test_wrap returns; the Alien's own heading is
// not changed.
void command_if_heading(ScriptRun& run);              // 160
// Counters are numbered from 1: 1 to 16 are valid, and any other number is logged and makes the
// test false.
void command_if_arena_counter(ScriptRun& run);        // 163
void command_if_no_second_special(ScriptRun& run);    // 165
void command_if_sees_second_special(ScriptRun& run);  // 166
void command_if_control_alien(ScriptRun& run);        // 171
void command_if_hero_counter(ScriptRun& run);         // 174
void command_if_item_count(ScriptRun& run);           // 175
void command_if_taken_by_hero(ScriptRun& run);        // 176
void command_if_speed(ScriptRun& run);                // 185
void command_if_target_distance_xy(ScriptRun& run);   // 188
// The operand's low seven bits pick the axis (0 to 2). Its top bit keeps the sign of hero minus
// Alien; without it only the size of the gap is compared.
void command_if_hero_offset(ScriptRun& run);          // 191
// Finding no face makes this true as well, unlike command_if_probe_clear, where any face found
// makes the test false.
void command_if_probe_limit(ScriptRun& run);          // 192
// The value tested is state_byte, for equality only; hit_part is neither read nor cleared, unlike
// in command_if_part_hidden and command_if_hit_fd.
void command_if_hit_kind(ScriptRun& run);             // 195
// The test itself acts: each run calls pick_roam_point on the Alien before the outcome is known,
// so it is not a free query.
void command_if_pick_roam_point(ScriptRun& run);      // 197
// A true result also clears hit_part, so a later test in the script no longer finds the hit.
void command_if_part_hidden(ScriptRun& run);          // 208
void command_if_carrying_hero_low(ScriptRun& run);    // 209
void command_if_hit_fd(ScriptRun& run);               // 212
// An Alien without a partner compares as distance 0, while a linked one never compares as less
// than 1, so a test for below 1 finds the missing partner.
void command_if_linked_distance(ScriptRun& run);      // 213
void command_if_linked_bearing(ScriptRun& run);       // 214
void command_if_pick_heading(ScriptRun& run);         // 219
void command_if_pick_patrol_point(ScriptRun& run);    // 221
void command_if_hero_on_floor(ScriptRun& run);        // 225
void command_if_jump_to_target(ScriptRun& run);       // 229
// Having no motion mode is not enough: stuck_count must be above 0 too, so an Alien that is idle
// with a count of 0 fails the test.
void command_if_stopped(ScriptRun& run);              // 231
void command_if_effects_flag(ScriptRun& run);         // 232
void command_if_sound_playing(ScriptRun& run);        // 233
void command_if_target_bearing(ScriptRun& run);       // 234
void command_if_probe_clear(ScriptRun& run);          // 236
void command_if_in_box(ScriptRun& run);               // 237
void command_if_position(ScriptRun& run);             // 238
void command_if_hero_health(ScriptRun& run);          // 241
void command_if_point_sees_hero(ScriptRun& run);      // 243
// Mode 0 asks whether the Alien has a sound, mode 1 whether its loop_sound has the given name, and
// any other mode whether it has no sound.
void command_if_own_sound(ScriptRun& run);            // 249
// The first operand is either 0xFF, followed by a type name, or a mask of bullet kinds with no
// name after it.
void command_if_in_area(ScriptRun& run);              // 250

// The heading brought into 0..360 as the heading test sees it.
f32 heading_test_wrap(f32 h);
// The Alien's heading minus the bearing from it to the point, in -180..180.
f32 relative_bearing(const Alien& alien, const f32 point[3]);

// Actions on the running Alien.
void command_spin(ScriptRun& run);                     // 134
void command_set_door_anims(ScriptRun& run);           // 150
void command_set_door_sounds(ScriptRun& run);          // 151
void command_set_door_options(ScriptRun& run);         // 152
void command_set_door_radius(ScriptRun& run);          // 153
void command_move_away_from(ScriptRun& run);           // 157
void command_touch_damage(ScriptRun& run);             // 158
void command_set_pacing(ScriptRun& run);               // 164
void command_approach_second_special(ScriptRun& run);  // 167
void command_set_roll_radius(ScriptRun& run);          // 169
void command_inherit_hero_motion(ScriptRun& run);      // 170
void command_set_blast_reach(ScriptRun& run);          // 177
void command_snap_to_linked(ScriptRun& run);           // 180
void command_blow_up(ScriptRun& run);                  // 184
void command_anim_speed_from_speed(ScriptRun& run);    // 186
void command_random_kick(ScriptRun& run);              // 187
void command_lob_at_hero(ScriptRun& run);              // 189
void command_face_motion(ScriptRun& run);              // 193
void command_set_weak_points(ScriptRun& run);          // 198
void command_set_path_heading_offset(ScriptRun& run);  // 199
void command_move_toward(ScriptRun& run);              // 200
void command_push(ScriptRun& run);                     // 201
void command_camera_pitch_toward(ScriptRun& run);      // 203
void command_avoid_neighbours(ScriptRun& run);         // 204
void command_set_hit_effect(ScriptRun& run);           // 205
void command_turn_toward(ScriptRun& run);              // 207
void command_set_touch_scale(ScriptRun& run);          // 210
void command_stop(ScriptRun& run);                     // 211
void command_set_pitch2(ScriptRun& run);               // 218
void command_pick_lane_x(ScriptRun& run);              // 220
void command_set_pendulum(ScriptRun& run);             // 226
void command_dodge_linked(ScriptRun& run);             // 227
void command_pair_up(ScriptRun& run);                  // 228
void command_aim_at_target_offset(ScriptRun& run);     // 235
void command_set_limit_box(ScriptRun& run);            // 239
void command_set_line(ScriptRun& run);                 // 242
void command_pick_other(ScriptRun& run);               // 245
void command_turn_toward_linked(ScriptRun& run);       // 246
void command_set_role(ScriptRun& run);                 // 251

// A float operand truncated toward zero as a whole number; 0 for a value
// that is not a number or that no 32-bit integer holds.
i32 operand_whole(f32 v);
// The start of a move to `move_target` in the motion mode: no path, a
// detour planned round what blocks the way, no stuck state.
void script_move_start(Alien& alien, u8 motion_mode);

// Actions that create aliens and explosions.
void command_create_door(ScriptRun& run);             // 149
// The new alien gets the ID after the highest of its type in the arena. A point number out of
// range is logged and makes nothing.
void command_create_enemy_at_point(ScriptRun& run);   // 156
// Mode 1 reads an offset in the Alien's frame and mode 2 a point used as it is; any other mode
// reads no point and starts from the Alien's position. These modes differ from those of
// command_explode.
void command_create_enemy_from(ScriptRun& run);       // 159
// Two type names go through enemy_create with fixed sizes and the rest through enemy_spawn with
// the next ID; whichever way is taken, an alien that was made gets the same flags word.
void command_create_special_enemy(ScriptRun& run);    // 161
void command_explode(ScriptRun& run);                 // 172
// The explosion is spawned first, then the damage is dealt at the same point, with the damage
// operand cut to a whole number by operand_whole.
void command_explode_with_blast(ScriptRun& run);      // 178
// The link is set on both sides, and only once the spawn has succeeded; a failed spawn leaves the
// Alien's earlier link in place.
void command_create_linked(ScriptRun& run);           // 179
// Aliens stand at path times 0, step, twice the step and so on, below the path's last time: a last
// time of 10 with step 4 gives 0, 4 and 8. Their IDs are consecutive.
void command_spawn_along_path(ScriptRun& run);        // 206
// With the top bit of the id operand set, the next free number of the type is used; otherwise its
// low 16 bits are the ID, so 0x00010005 gives 5.
void command_create_enemy_heading(ScriptRun& run);    // 230

// Actions on the world: chunks, face groups, fans, arena state, the level
// and the hero.
void command_level_event(ScriptRun& run);               // 131
void command_spawn_chunks(ScriptRun& run);              // 132
void command_advance_delta_anim(ScriptRun& run);        // 133
void command_camera_shake(ScriptRun& run);              // 135
void command_spawn_chunk_burst(ScriptRun& run);         // 136
void command_break_group(ScriptRun& run);               // 137
void command_break_group_aimed(ScriptRun& run);         // 138
void command_break_group_up(ScriptRun& run);            // 139
void command_set_group_material(ScriptRun& run);        // 140
void command_create_fan(ScriptRun& run);                // 142
void command_remove_fan(ScriptRun& run);                // 143
void command_remove_fan_cmd(ScriptRun& run);            // 147
void command_create_fan_box(ScriptRun& run);            // 144
void command_set_fan_strength(ScriptRun& run);          // 145
void command_set_fan_strength_cmd(ScriptRun& run);      // 148
void command_create_directional_fan(ScriptRun& run);    // 146
void command_set_arena_counter(ScriptRun& run);         // 162
void command_set_group_state_byte(ScriptRun& run);      // 168
void command_teleport_hero_by(ScriptRun& run);          // 173
void command_show_meter(ScriptRun& run);                // 181
void command_enable_fan(ScriptRun& run);                // 190
void command_set_group_states_near_hero(ScriptRun& run);  // 194
void command_set_camera_value(ScriptRun& run);          // 196
void command_set_backdrop(ScriptRun& run);              // 202
void command_flash(ScriptRun& run);                     // 215
void command_add_stat(ScriptRun& run);                  // 217
void command_set_neighbour(ScriptRun& run);             // 223
void command_slide_zone(ScriptRun& run);                // 224
void command_set_knock(ScriptRun& run);                 // 240
void command_set_safe_time(ScriptRun& run);             // 244
void command_message(ScriptRun& run);                   // 247
void command_knock_hero(ScriptRun& run);                // 248

