// The jump table of the interpreter and the two paths for opcodes that have
// no handler: those without a command, and those not carried out yet.
#include <array>

#include "alien/alien_type.h"
#include "alien/commands.h"
#include "alien/commands2.h"
#include "alien/interpreter.h"
#include "alien/opcodes.h"
#include "level/arena.h"
#include "shell/error_log.h"

namespace {

// One row of the tables below. Rows are read only by make_table, which turns them into an array
// indexed by opcode, so running scripts do not search them.
struct Handled {
  u8 opcode;
  CommandHandler handler;
};

// The order of rows carries no meaning, since make_table stores each one by its opcode. An opcode
// given twice compiles and quietly keeps the later row. A new command needs a row here or in
// HANDLED_SECOND_RANGE; without one its opcode stays with command_not_built or command_unknown.
constexpr Handled HANDLED[] = {
    {1, command_set_resume},        {9, command_end},
    {12, command_random_goto},      {18, command_if_timer},
    {64, command_wait},             {65, command_set_var},
    {66, command_add_var},          {67, command_if_var},
    {68, command_set_bit},          {69, command_clear_bit},
    {70, command_toggle_bit},       {71, command_if_bit},
    {72, command_if_not_bit},       {77, command_debug_print},
    {94, command_weighted_goto},    {95, command_weighted_gosub},
    {125, command_clear_gosubs},    {155, command_if_state_timer},
    {182, command_goto_indexed},    {183, command_gosub_indexed},
    {216, command_add_var_timed},   {222, command_if_command_count},
    {252, command_random_gosub},    {253, command_return},
    {2, command_follow_path},
    {3, command_play_anim},
    {4, command_command_aliens},
    {5, command_sniper_zoom_at_least},
    {6, command_move_mode6},
    {8, command_set_heading},
    {10, command_if_count},
    {11, command_set_priority},
    {13, command_if_debug_key},
    {14, command_if_sees_hero},
    {15, command_start_alert},
    {16, command_set_health},
    {17, command_if_anim_done},
    {19, command_stop_anim},
    {20, command_clear_path},
    {21, command_set_path_stop},
    {22, command_if_hit},
    {23, command_set_rocking},
    {24, command_set_anim_sound},
    {25, command_set_death_sound},
    {26, command_set_hit_sound},
    {27, command_if_alert},
    {28, command_switch_bullet_to_path},
    {29, command_create_chain},
    {31, command_hide_parts},
    {32, command_show_parts},
    {33, command_if_path_point},
    {34, command_if_no_leader},
    {35, command_set_collide},
    {36, command_gravity},
    {37, command_if_on_floor},
    {38, command_if_vertical_speed},
    {39, command_advance_move_target},
    {40, command_turn},
    {41, command_set_platform},
    {42, command_if_hit_part},
    {43, command_move_near_target},
    {44, command_if_no_motion},
    {45, command_if_target_distance},
    {46, command_if_cover_found},
    {47, command_if_chance},
    {48, command_if_chance_per_second},
    {49, command_release_chain},
    {50, command_set_top_speed},
    {51, command_set_accel},
    {52, command_set_decel},
    {53, command_set_speed},
    {54, command_if_move_target_distance},
    {55, command_set_gravity},
    {56, command_damage},
    {57, command_if_not_sees_hero},
    {58, command_set_anim_speed},
    {59, command_loop_anim},
    {60, command_face_target},
    {61, command_fire_bullet},
    {62, command_if_target_angle},
    {63, command_set_targetable},
    {73, command_set_obey_level},
    {74, command_follow_alien},
    {75, command_stop_moving},
    {76, command_set_death_script},
    {78, command_move_to},
    {79, command_set_position},
    {80, command_push_relative},
    {81, command_thrust},
    {82, command_set_drag},
    {83, command_set_scale},
    {84, command_set_height_offset},
    {85, command_set_rolling},
    {86, command_create_enemy},
    {87, command_if_in_hero_view},
    {88, command_move_mode88},
    {89, command_sfx},
    {90, command_delta_anim},
    {91, command_set_path_speed},
    {92, command_if_anim_frame},
    {93, command_push_toward},
    {96, command_if_hero_in_rect},
    {97, command_set_banking},
    {98, command_set_group_state},
    {99, command_set_group_hit_script},
    {100, command_bsp_show},
    {101, command_face_and_pitch_at_target},
    {102, command_if_no_path},
    {103, command_if_hero_in_box},
    {104, command_aim_at_target_scatter},
    {105, command_turn_to_aim_point},
    {106, command_set_behaviour_value},
    {107, command_play_loop_sound},
    {108, command_if_touching_hero},
    {109, command_hurt_hero},
    {110, command_vanish},
    {111, command_set_id},
    {112, command_teleport_hero},
    {113, command_create_enemy_relative},
    {114, command_if_carrying_hero},
    {115, command_if_blocked},
    {116, command_set_flags},
    {117, command_clear_flags},
    {118, command_set_anim_hold},
    {119, command_if_type_count},
    {120, command_set_pitch},
    {121, command_if_ground_below},
    {122, command_turn_pitch},
    {123, command_if_not_in_current_arena},
    {124, command_set_path_side},
    {126, command_aim_at_target},
    {127, command_if_health},
    {128, command_sl_sprite},
    {129, command_blow_off},
    {130, command_paint_mark},
};

// The conditions and actions of the second opcode range.
constexpr Handled HANDLED_SECOND_RANGE[] = {
    {154, command_wait_anim_frame},         {160, command_if_heading},
    {163, command_if_arena_counter},        {165, command_if_no_second_special},
    {166, command_if_sees_second_special},  {171, command_if_control_alien},
    {174, command_if_hero_counter},         {175, command_if_item_count},
    {176, command_if_taken_by_hero},        {185, command_if_speed},
    {188, command_if_target_distance_xy},   {191, command_if_hero_offset},
    {192, command_if_probe_limit},          {195, command_if_hit_kind},
    {197, command_if_pick_roam_point},      {208, command_if_part_hidden},
    {209, command_if_carrying_hero_low},    {212, command_if_hit_fd},
    {213, command_if_linked_distance},      {214, command_if_linked_bearing},
    {219, command_if_pick_heading},         {221, command_if_pick_patrol_point},
    {225, command_if_hero_on_floor},        {229, command_if_jump_to_target},
    {231, command_if_stopped},              {232, command_if_effects_flag},
    {233, command_if_sound_playing},        {234, command_if_target_bearing},
    {236, command_if_probe_clear},          {237, command_if_in_box},
    {238, command_if_position},             {241, command_if_hero_health},
    {243, command_if_point_sees_hero},      {249, command_if_own_sound},
    {250, command_if_in_area},
    {134, command_spin},                    {150, command_set_door_anims},
    {151, command_set_door_sounds},         {152, command_set_door_options},
    {153, command_set_door_radius},         {157, command_move_away_from},
    {158, command_touch_damage},            {164, command_set_pacing},
    {167, command_approach_second_special}, {169, command_set_roll_radius},
    {170, command_inherit_hero_motion},     {177, command_set_blast_reach},
    {180, command_snap_to_linked},          {184, command_blow_up},
    {186, command_anim_speed_from_speed},   {187, command_random_kick},
    {189, command_lob_at_hero},             {193, command_face_motion},
    {198, command_set_weak_points},         {199, command_set_path_heading_offset},
    {200, command_move_toward},             {201, command_push},
    {203, command_camera_pitch_toward},     {204, command_avoid_neighbours},
    {205, command_set_hit_effect},          {207, command_turn_toward},
    {210, command_set_touch_scale},         {211, command_stop},
    {218, command_set_pitch2},              {220, command_pick_lane_x},
    {226, command_set_pendulum},            {227, command_dodge_linked},
    {228, command_pair_up},                 {235, command_aim_at_target_offset},
    {239, command_set_limit_box},           {242, command_set_line},
    {245, command_pick_other},              {246, command_turn_toward_linked},
    {251, command_set_role},
    {149, command_create_door},             {156, command_create_enemy_at_point},
    {159, command_create_enemy_from},       {161, command_create_special_enemy},
    {172, command_explode},                 {178, command_explode_with_blast},
    {179, command_create_linked},           {206, command_spawn_along_path},
    {230, command_create_enemy_heading},
    {131, command_level_event},             {132, command_spawn_chunks},
    {133, command_advance_delta_anim},      {135, command_camera_shake},
    {136, command_spawn_chunk_burst},       {137, command_break_group},
    {138, command_break_group_aimed},       {139, command_break_group_up},
    {140, command_set_group_material},      {142, command_create_fan},
    {143, command_remove_fan},              {144, command_create_fan_box},
    {145, command_set_fan_strength},        {146, command_create_directional_fan},
    {147, command_remove_fan},              {148, command_set_fan_strength},
    {162, command_set_arena_counter},       {168, command_set_group_state_byte},
    {173, command_teleport_hero_by},        {181, command_show_meter},
    {190, command_enable_fan},              {194, command_set_group_states_near_hero},
    {196, command_set_camera_value},        {202, command_set_backdrop},
    {215, command_flash},                   {217, command_add_stat},
    {223, command_set_neighbour},           {224, command_slide_zone},
    {240, command_set_knock},               {244, command_set_safe_time},
    {247, command_message},                 {248, command_knock_hero},
};

// Fills the table in two passes: first a fallback for every opcode, then the real handlers over
// the top. As the first pass leaves no slot empty, dispatch can call through any opcode byte
// without testing for null.
std::array<CommandHandler, 256> make_table() {
  std::array<CommandHandler, 256> t{};
  // The counter is a size_t because a u8 would wrap from 255 to 0 and never reach 256. The name
  // decides the fallback: a named opcode has operands that can be walked, an unnamed one does not.
  // It also means that command_not_built has a name to print.
  for (size_t op = 0; op < t.size(); ++op) t[op] = opcode_info(u8(op)).name ? command_not_built : command_unknown;
  // This must follow the fallback pass, which would otherwise overwrite the handlers.
  for (const Handled& h : HANDLED) t[h.opcode] = h.handler;
  for (const Handled& h : HANDLED_SECOND_RANGE) t[h.opcode] = h.handler;
  return t;
}

// The operand walk of a command stepped over: every operand is read (and so
// checked) in order; a condition's action is kept and taken as for a false
// test once all operands are read.
struct Skip {
  // The walk passes its context as a bare pointer, so the script run travels in here to reach
  // skip_take.
  ScriptRun* run;
  // Meaningful only while has_action is set. A second kept action in the same command would
  // replace the first.
  Action action;
  bool has_action;
};

// Steps over a name and gives back its first byte, so the start has to be noted before read_name
// moves pc on. After a fault that byte is not looked at and 0 is returned instead.
u32 skip_name(ScriptRun& run) {
  const u8* at = run.pc;
  read_name(run);
  return run.fault ? 0 : *at;
}

// Only stores the action. Taking it here could redirect the script while later operands of the
// same command are still unread, so command_not_built takes it after the walk.
void skip_condition_action(Skip& s) {
  s.action = read_action(*s.run);
  s.has_action = true;
}

// Called back by the operand walk with a letter for the operand's encoding. It moves run.pc past
// that operand and returns its value, or the byte that tells its form; kinds whose value is of no
// use in a skip return 0. The reads must match the encoding exactly, because one byte too many or
// too few makes the script go on in the middle of an operand.
u32 skip_take(void* context, char kind) {
  Skip& s = *static_cast<Skip*>(context);
  ScriptRun& run = *s.run;
  switch (kind) {
    case 'b':
    case 'g': return read_u8(run);
    // Going through u8 keeps the result to one byte: -1 comes back as 255, not as 0xFFFFFFFF.
    case 'c': return u32(u8(read_s8(run)));
    case 'h':
    case 's': return read_u16(run);
    case 'u': return read_u32(run);
    case 'f': read_f32(run); return 0;
    case 'o':
    case 'l': read_offset(run); return 0;
    case 'v': read_value(run); return 0;
    case 'r': read_var(run); return 0;
    case 'n': return skip_name(run);
    case 'k': read_comparison(run); return 0;
    // Lower case keeps the action for command_not_built to take; upper case below reads one only
    // to get past it, and that action is dropped.
    case 'a': skip_condition_action(s); return s.action.kind;
    case 'A': return read_action(run).kind;
    case 't':  // 0xFF, or a condition's action
      // 0xFF stands alone, so has_action stays false and no action is taken afterwards. Testing
      // the fault here also keeps the step back below from running after a failed read.
      if (read_u8(run) == 0xFF || run.fault) return 0xFF;
      // The byte just read was the first of the action, so it is put back for read_action to see
      // the whole of it.
      --run.pc;
      skip_condition_action(s);
      return s.action.kind;
    case 'x': {  // 0xFF and a ramp, or a value
      // Unlike the peeked byte of 't', 'p' and 'q', this one is a tag of its own and is not put
      // back. After it come two f32 for 0xFF, one f32 for 3 and a single u8 for anything else.
      const u8 first = read_u8(run);
      if (first == 0xFF) {
        read_f32(run);
        read_f32(run);
      } else if (first == 3) {
        read_f32(run);
      }
      else read_u8(run);
      return first;
    }
    case 'p':  // 0 and a u8, or a name
    case 'q':  // 0, a u8 and a name, or a name
      // A failed read takes this branch too, so that pc is not moved back after a fault.
      if (read_u8(run) == 0 || run.fault) {
        read_u8(run);
        if (kind == 'q') skip_name(run);
        return 0;
      }
      // A byte other than 0 already belongs to the name, so it is put back first. The result is
      // then that same byte, for instance 68 for a name starting with "D", which keeps it distinct
      // from the 0 of the other form unless the read faults.
      --run.pc;
      return skip_name(run);
    // The length of an operand of unknown kind cannot be told, so the walk cannot go on from here.
    default: run.fault = true; return 0;
  }
}

}  // namespace

// Built once at program start and constant from then on. Initialisers of globals in other source
// files may run earlier, so they cannot count on it being filled.
const std::array<CommandHandler, 256> command_table = make_table();

// With no operand layout for the opcode there is no way to find the next command, so the script is
// ended instead of stepped on.
void command_unknown(ScriptRun& run) {
  Alien& a = *run.alien;
  // Handlers are entered with pc just past the opcode byte, so the opcode is the byte behind it.
  // This holds only until the first operand is read.
  const u8 opcode = run.pc[-1];
  // The last number is the offset of pc in the image, one past the opcode itself: an opcode at
  // 0x40 is reported as 41. An Alien without an arena or type prints an empty string in its place,
  // as %s must not be given null.
  error_logf("%s %s Unknown command opcode %d %x", a.arena ? a.arena->name : "", a.type ? a.type->name : "",
             int(opcode), u32(run.pc - run.image.data()));
  script_end(run);
}

void command_not_built(ScriptRun& run) {
  // Fetched before the walk, which moves pc away from the opcode.
  const u8 opcode = run.pc[-1];
  // The mark is kept per opcode in the shared script_state, not per Alien, so a command met in a
  // loop or by many Aliens does not flood the log.
  if (!script_state.not_built_reported[opcode]) {
    script_state.not_built_reported[opcode] = 1;
    error_logf("Command %s not carried out yet", opcode_info(opcode).name);
  }
  Skip s{&run, {}, false};
  OperandWalk w{&s, skip_take, true};
  walk_operands(opcode, w);
  // A walk that failed is passed on as a fault of the run, since pc can no longer be relied on to
  // stand at the next command.
  if (!w.ok) run.fault = true;
  // Done last, when pc is past all operands, so that the action starts from the end of the
  // command. A command that kept no action simply goes on to the next one.
  if (s.has_action) take_action(run, s.action, false);
}
