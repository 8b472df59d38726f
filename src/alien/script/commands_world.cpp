// Commands on the world around the running Alien: the arena's face groups
// and their hit scripts, the shown neighbour arena, the hero (hurt,
// teleported) and the sniper view's zoom, the hero's lobbed shot, and the
// slime sprites an Alien carries.
#include <cstring>

#include "alien/actors/alien_type.h"
#include "alien/script/commands.h"
#include "level/traverse/arena.h"
#include "level/hero/bullet.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "render/face_groups.h"
#include "render/palette_fx.h"
#include "render/triangle.h"
#include "shell/run/error_log.h"

namespace {

constexpr const char* SPRITE_OFF = "OFF";
constexpr int TELEPORT_STROBES = 5;
constexpr int TELEPORT_STROBE_STEPS = 1;

// SetGroupState actions, as model_group_set takes them.
void record_group_state(FaceGroups& groups, u32 bit, u8 action) {
  // Hiding and solidity are separate bits. GROUP_HIDE, for example, leaves a group as solid as it
  // was.
  switch (action) {
    case GROUP_HIDE_AND_NOT_SOLID:
      groups.hide_mask |= bit;
      groups.not_solid_mask |= bit;
      break;
    case GROUP_HIDE: groups.hide_mask |= bit; break;
    case GROUP_SHOW: groups.hide_mask &= ~bit; break;
    case GROUP_NOT_SOLID: groups.not_solid_mask |= bit; break;
    case GROUP_SOLID: groups.not_solid_mask &= ~bit; break;
    // Any action byte not named above clears both bits, which records the group as shown and
    // solid.
    default:
      groups.hide_mask &= ~bit;
      groups.not_solid_mask &= ~bit;
      break;
  }
}

}  // namespace

void command_sniper_zoom_at_least(ScriptRun& run) {
  const f32 z = read_f32(run);
  if (run.fault) return;
  // Only ever raises the zoom, and only while the sniper view is up with a positive state. A zoom
  // already at or above z is kept.
  if (SniperView && hero_damp.sniper_state > 0 && camera_block.zoom < z) camera_block.zoom = z;
}

void command_switch_bullet_to_path(ScriptRun& run) {
  const u8* path = read_offset(run);
  if (!run.fault) bullet_switch_behaviour(path);
}

void command_set_group_state(ScriptRun& run) {
  const u8 group = read_u8(run);
  const u8 action = read_u8(run);
  if (run.fault) return;
  Arena* arena = run.alien->arena;
  if (!arena) return;
  // The faces change at once, and the masks then record the same action in the arena.
  model_group_set(group, action, std::span<Face>(arena->block.faces, size_t(arena->block.face_count)));
  // The remainder keeps the shift inside the mask. Groups that lie a multiple of
  // FACE_GROUP_MASK_BITS apart share one bit, so the last action on either is what the mask holds.
  record_group_state(arena->groups, 1u << (group % FACE_GROUP_MASK_BITS), action);
}

void command_set_group_hit_script(ScriptRun& run) {
  const u8 kind = read_u8(run);
  const u8 group = read_u8(run);
  const u8* script = read_offset(run);
  if (run.fault) return;
  Arena* arena = run.alien->arena;
  if (!arena || group == 0) return;  // group 0 has no entry
  // Group 1 uses entry 0. Groups a whole table length apart share an entry, and the later command
  // replaces the earlier one's script.
  const u32 k = u32(group - 1) % FACE_GROUP_TABLE;
  arena->groups.handler_kind[k] = kind;
  // Kept as an offset from the start of the command image, so it does not depend on where the
  // image is loaded. The value 0 stands for no script.
  arena->groups.handler[k] = script ? u32(script - run.image.data()) : 0;
}

void command_bsp_show(ScriptRun& run) {
  const char* name = read_name(run);
  if (!run.fault) arena_bsp_show(name);
}

void command_hurt_hero(ScriptRun& run) {
  const u8 amount = read_u8(run);
  if (!run.fault) hero_damage_script(amount, run.alien->heading);
}

// Works in two ways. An empty name moves the hero and camera at once within the present arena. A
// named arena is only looked up and stored with the place and heading in the teleport fields of
// hero_damp, and the hero does not move here.
void command_teleport_hero(ScriptRun& run) {
  const char* name = read_name(run);
  f32 p[4];
  for (f32& v : p) v = read_f32(run);
  if (run.fault) return;
  if (!*name) {
    hero_damp.pos = {p[0], p[1], p[2]};
    hero_damp.prev_pos = hero_damp.pos;  // no arena crossing is seen on the way
    hero_damp.heading = p[3];
    for (int k = 0; k < 3; ++k) camera_block.position[k] = p[k];
    // Has to follow the change of position, because the platform is sought for the new place.
    hero_find_platform();
    palette_strobe(TELEPORT_STROBES, TELEPORT_STROBE_STEPS);
    return;
  }
  Arena* arena = arena_find(name);
  if (!arena) {
    error_logf("Teleport %s not found", name);
    // An unknown arena ends the whole script, not just this command, and leaves the teleport
    // fields untouched.
    script_end(run);
    return;
  }
  hero_damp.teleport_arena = arena;
  for (int k = 0; k < 3; ++k) hero_damp.teleport_pos[k] = p[k];
  hero_damp.teleport_heading = p[3];
}

void command_sl_sprite(ScriptRun& run) {
  const char* name = read_name(run);
  const u8 slot = read_u8(run);
  const u8 kind = read_u8(run);
  if (slot >= ALIEN_CHUNKS) run.fault = true;  // the Alien holds 8 chunks
  // With DetailFlag off nothing is spawned or released, but the operands have been read and a bad
  // slot still faults.
  if (run.fault || !DetailFlag) return;
  Alien& a = *run.alien;
  // Releasing needs the name OFF and also a kind equal to the slot. OFF with a different kind
  // falls through to the spawn branch.
  if (std::strcmp(name, SPRITE_OFF) == 0 && slot == kind) {
    if (a.chunks[slot]) chunk_release(a.chunks[slot]);
    // An emptied slot must be null, both to avoid a second release and to let a later command fill
    // it.
    a.chunks[slot] = nullptr;
  } else if (!a.chunks[slot]) {
    // Reached only for an empty slot, so a script that repeats the command keeps its first sprite.
    a.chunks[slot] = chunk_spawn_sl(&a, slot, kind, a.arena);
  }
}
