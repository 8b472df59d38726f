// The command handlers of the jump table (alien/script/script_run.h), by the
// command they carry out. Opcodes without a handler here step over their
// operands (reporting once that they are not carried out yet), so a script
// runs past them.
#pragma once

#include "alien/script/script_run.h"

// Flow, variables and flags words.
void command_set_resume(ScriptRun& run);      // 1
// The number after a handler is its opcode in decimal. The list goes by subject, so an opcode
// cannot be found by its place: 10 comes after 253, and 2 after 127.
void command_end(ScriptRun& run);             // 9
void command_random_goto(ScriptRun& run);     // 12
void command_if_timer(ScriptRun& run);        // 18
// An alien's wait can be ended from outside: a script or gosub order from another alien sets
// `wait` to 0 and points both `resume` and `wait_resume` at the new code.
void command_wait(ScriptRun& run);            // 64
void command_set_var(ScriptRun& run);         // 65
void command_add_var(ScriptRun& run);         // 66
void command_if_var(ScriptRun& run);          // 67
void command_set_bit(ScriptRun& run);         // 68
void command_clear_bit(ScriptRun& run);       // 69
void command_toggle_bit(ScriptRun& run);      // 70
void command_if_bit(ScriptRun& run);          // 71
void command_if_not_bit(ScriptRun& run);      // 72
void command_debug_print(ScriptRun& run);     // 77
void command_weighted_goto(ScriptRun& run);   // 94
void command_weighted_gosub(ScriptRun& run);  // 95
// The gosub state is a depth with arrays indexed by it, and they have to change together. A
// set-script order from another alien resets gosub_depth and gosub_count[0] and leaves the return
// slots as they are, since a depth of 0 makes them unused.
void command_clear_gosubs(ScriptRun& run);    // 125
void command_if_state_timer(ScriptRun& run);  // 155
void command_goto_indexed(ScriptRun& run);    // 182
void command_gosub_indexed(ScriptRun& run);   // 183
void command_add_var_timed(ScriptRun& run);   // 216
void command_if_command_count(ScriptRun& run);  // 222
void command_random_gosub(ScriptRun& run);    // 252
// Levels on the gosub stack need not come from the alien's own script. A gosub order stores the
// receiver's `resume` at the old depth and then raises it: at depth 1, slot 1 is filled and the
// depth becomes 2.
void command_return(ScriptRun& run);          // 253

// Conditions of the first range.
void command_if_count(ScriptRun& run);              // 10
void command_if_debug_key(ScriptRun& run);          // 13
void command_if_sees_hero(ScriptRun& run);          // 14
void command_if_anim_done(ScriptRun& run);          // 17
void command_if_hit(ScriptRun& run);                // 22
void command_if_alert(ScriptRun& run);              // 27
void command_if_path_point(ScriptRun& run);         // 33
// The leader is the `follow` field. Command 74 sets it on the alien itself, but script, gosub,
// formation and move orders set it from outside, so a script can find itself with a leader it
// never asked for.
void command_if_no_leader(ScriptRun& run);          // 34
void command_if_on_floor(ScriptRun& run);           // 37
void command_if_vertical_speed(ScriptRun& run);     // 38
void command_if_hit_part(ScriptRun& run);           // 42
// motion_mode can change between two commands of a script, because orders write it too: a
// formation order leaves 1 there and a move order 43, the same numbers as the actions.
void command_if_no_motion(ScriptRun& run);          // 44
void command_if_target_distance(ScriptRun& run);    // 45
void command_if_cover_found(ScriptRun& run);        // 46
void command_if_chance(ScriptRun& run);             // 47
void command_if_chance_per_second(ScriptRun& run);  // 48
void command_release_chain(ScriptRun& run);         // 49
// move_target is not private to the alien's script: a commander's formation or move order
// overwrites it, after which a distance to it refers to the ordered place.
void command_if_move_target_distance(ScriptRun& run);// 54
void command_if_not_sees_hero(ScriptRun& run);      // 57
void command_if_target_angle(ScriptRun& run);       // 62
void command_if_in_hero_view(ScriptRun& run);       // 87
void command_if_anim_frame(ScriptRun& run);         // 92
void command_if_hero_in_rect(ScriptRun& run);       // 96
void command_if_no_path(ScriptRun& run);            // 102
void command_if_hero_in_box(ScriptRun& run);        // 103
void command_if_touching_hero(ScriptRun& run);      // 108
void command_if_carrying_hero(ScriptRun& run);      // 114
void command_if_blocked(ScriptRun& run);            // 115
void command_if_type_count(ScriptRun& run);         // 119
void command_if_ground_below(ScriptRun& run);       // 121
void command_if_not_in_current_arena(ScriptRun& run);// 123
void command_if_health(ScriptRun& run);             // 127

// Commands on the Alien's own state.
void command_follow_path(ScriptRun& run);           // 2
void command_play_anim(ScriptRun& run);             // 3
void command_move_mode6(ScriptRun& run);            // 6
// command_priority counts both for commanding and for leading. A higher one reaches receivers with
// higher obey levels, and it also guards the aliens already led, since another commander must
// exceed it to take them over.
void command_set_priority(ScriptRun& run);          // 11
void command_start_alert(ScriptRun& run);           // 15
void command_set_health(ScriptRun& run);            // 16
void command_stop_anim(ScriptRun& run);             // 19
// `path` is also cleared from outside by formation and move orders, while script and gosub orders
// leave it alone.
void command_clear_path(ScriptRun& run);            // 20
void command_set_path_stop(ScriptRun& run);         // 21
void command_set_rocking(ScriptRun& run);           // 23
void command_set_anim_sound(ScriptRun& run);        // 24
void command_set_death_sound(ScriptRun& run);       // 25
void command_set_hit_sound(ScriptRun& run);         // 26
void command_hide_parts(ScriptRun& run);            // 31
void command_show_parts(ScriptRun& run);            // 32
void command_set_collide(ScriptRun& run);           // 35
void command_gravity(ScriptRun& run);               // 36
void command_set_platform(ScriptRun& run);          // 41
void command_set_top_speed(ScriptRun& run);         // 50
void command_set_accel(ScriptRun& run);             // 51
void command_set_decel(ScriptRun& run);             // 52
void command_set_speed(ScriptRun& run);             // 53
void command_set_gravity(ScriptRun& run);           // 55
void command_damage(ScriptRun& run);                // 56
void command_set_anim_speed(ScriptRun& run);        // 58
void command_loop_anim(ScriptRun& run);             // 59
void command_set_targetable(ScriptRun& run);        // 63
// Raising obey_level opens an alien to commanders of higher priority, but does not free it from a
// leader whose priority equals or exceeds theirs. For the linked alien (mode 9 of command 4) the
// level is not consulted.
void command_set_obey_level(ScriptRun& run);        // 73
void command_stop_moving(ScriptRun& run);           // 75
void command_set_death_script(ScriptRun& run);      // 76
void command_set_position(ScriptRun& run);          // 79
void command_set_drag(ScriptRun& run);              // 82
void command_set_scale(ScriptRun& run);             // 83
void command_set_height_offset(ScriptRun& run);     // 84
void command_set_rolling(ScriptRun& run);           // 85
void command_move_mode88(ScriptRun& run);           // 88
void command_delta_anim(ScriptRun& run);            // 90
void command_set_path_speed(ScriptRun& run);        // 91
void command_set_banking(ScriptRun& run);           // 97
void command_set_behaviour_value(ScriptRun& run);   // 106
void command_vanish(ScriptRun& run);                // 110
// The ID is part of how others find an alien: command 74 matches type name and ID together, mode 5
// of command 4 compares both, and alien_max_id takes the highest of a type. A changed ID therefore
// changes what these find, and nothing in them rejects duplicates.
void command_set_id(ScriptRun& run);                // 111
void command_set_flags(ScriptRun& run);             // 116
void command_clear_flags(ScriptRun& run);           // 117
void command_set_anim_hold(ScriptRun& run);         // 118
void command_set_pitch(ScriptRun& run);             // 120
void command_set_path_side(ScriptRun& run);         // 124
void command_blow_off(ScriptRun& run);              // 129
void command_paint_mark(ScriptRun& run);            // 130

// Turning, aiming, moves and pushes.
void command_set_heading(ScriptRun& run);           // 8
void command_advance_move_target(ScriptRun& run);   // 39
void command_turn(ScriptRun& run);                  // 40
// COMMAND_MOVE_TO_POINT shares this number and is the form given to other aliens. There the
// commander works the point out once from its own position and target, so all receivers of one
// order get the same point.
void command_move_near_target(ScriptRun& run);      // 43
void command_face_target(ScriptRun& run);           // 60
void command_move_to(ScriptRun& run);               // 78
void command_push_relative(ScriptRun& run);         // 80
void command_thrust(ScriptRun& run);                // 81
void command_push_toward(ScriptRun& run);           // 93
void command_face_and_pitch_at_target(ScriptRun& run);// 101
void command_aim_at_target_scatter(ScriptRun& run); // 104
void command_turn_to_aim_point(ScriptRun& run);     // 105
void command_turn_pitch(ScriptRun& run);            // 122
void command_aim_at_target(ScriptRun& run);         // 126

// Commanding other aliens.
void command_command_aliens(ScriptRun& run);        // 4
// Sets `follow` along with attach_to, so the alien ridden also counts as the leader when
// alien_obeys weighs a later command.
void command_follow_alien(ScriptRun& run);          // 74

// Creating aliens.
void command_create_chain(ScriptRun& run);          // 29
void command_fire_bullet(ScriptRun& run);           // 61
void command_create_enemy(ScriptRun& run);          // 86
void command_create_enemy_relative(ScriptRun& run); // 113

// Sounds.
void command_sfx(ScriptRun& run);                   // 89
void command_play_loop_sound(ScriptRun& run);       // 107

// The world: face groups, arenas, the hero, the sniper view, sprites.
void command_sniper_zoom_at_least(ScriptRun& run);  // 5
void command_switch_bullet_to_path(ScriptRun& run); // 28
void command_set_group_state(ScriptRun& run);       // 98
void command_set_group_hit_script(ScriptRun& run);  // 99
void command_bsp_show(ScriptRun& run);              // 100
void command_hurt_hero(ScriptRun& run);             // 109
void command_teleport_hero(ScriptRun& run);         // 112
void command_sl_sprite(ScriptRun& run);             // 128

// Opcodes without a command (0, 7, 30, 141, 254): the script stops.
void command_unknown(ScriptRun& run);
