#include "level/level_trace.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "alien/alien.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "level/events/airstrike.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/fall/fall3d_state.h"
#include "level/hero/hero.h"
#include "level/hero/inventory.h"
#include "level/hero/sniper.h"
#include "level/stream/stream_level.h"
#include "render/scene_walk.h"
#include "shell/screens/message_queue.h"
#include "shell/shell_state.h"
#include "shell/run/state_trace.h"
#include "shell/input/typed_codes.h"

namespace {

// Aliens alive on an arena's chain.
int aliens_alive(const Arena* arena) {
  int n = 0;
  if (arena)
    for (const Alien* a = arena->alien_chain; a; a = a->next) n += a->alive ? 1 : 0;
  return n;
}

// Every living alien of the arena but shots and pickups, under its type's
// name and its number ("XG.2"): where it is, its heading and health, and
// the mask of the model parts blown off it. Then how many shots fly in the
// arena, and where the piece last blown off an alien there is.
void put_aliens(TraceLine& line, const Arena* arena) {
  if (!arena) return;
  int shots = 0;
  for (const Alien* a = arena->alien_chain; a; a = a->next) {
    if (!a->alive) continue;
    if (a->motion_mode == MMODE_SHOT) ++shots;
    if ((a->flags[1] & AF1_BULLET) || !a->type || !a->type->name[0]) continue;
    char key[32];
    std::snprintf(key, sizeof key, "%s.%d", a->type->name, int(a->id));
    for (char* c = key; *c; ++c)
      if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '.' && *c != '_') *c = '_';
    char value[64];
    std::snprintf(value, sizeof value, "%.2f,%.2f,%.2f,%.2f,%d,%x", double(a->pos[0]), double(a->pos[1]),
                  double(a->pos[2]), double(a->heading), int(a->health), unsigned(a->part_blown));
    trace_put_text(line, key, value);
  }
  trace_put_int(line, "alien_shots", shots);
  for (const Chunk& c : chunk_state.pool)
    if (c.live && c.owner == arena && c.model.part && std::strcmp(c.model.part->name, "BLOWOFF") == 0) {
      char value[64];
      std::snprintf(value, sizeof value, "%.2f,%.2f,%.2f", double(c.matrix.m[3]), double(c.matrix.m[7]),
                    double(c.matrix.m[11]));
      trace_put_text(line, "blowoff", value);
      break;
    }
}

void put_position(TraceLine& line, const f32* p) {
  trace_put_float(line, "x", p[0]);
  trace_put_float(line, "y", p[1]);
  trace_put_float(line, "z", p[2]);
}

// Numbers joined by commas ("-" for none), e.g. the five ammunition counts.
void put_list(TraceLine& line, const char* key, const i32* values, int count) {
  char text[128];
  int n = 0;
  text[0] = 0;
  for (int i = 0; i < count && n < int(sizeof text) - 16; ++i)
    n += std::snprintf(text + n, sizeof text - size_t(n), i ? ",%d" : "%d", values[i]);
  trace_put_text(line, key, text);
}

// The special weapons' ammunition and the carried items' codes and counts.
void put_carried(TraceLine& line) {
  const HeroPlay& p = hero_play;
  put_list(line, "ammo", p.ammo, HERO_AMMO_KINDS);
  i32 codes[HERO_ITEM_SLOTS];
  const int count = p.item_count < 0 ? 0 : p.item_count > HERO_ITEM_SLOTS ? HERO_ITEM_SLOTS : p.item_count;
  for (int i = 0; i < count; ++i) codes[i] = p.items[i].code;
  put_list(line, "items", codes, count);
  // How many of each: the gatling's slot counts its ammunition.
  for (int i = 0; i < count; ++i) codes[i] = p.items[i].code == ITEM_GATT ? p.gatling_ammo : p.items[i].count;
  put_list(line, "item_counts", codes, count);
}

// What the hero plays with: his state, the special weapon and its
// ammunition, the carried items and what he rides.
void put_play(TraceLine& line) {
  const HeroDamp& d = hero_damp;
  const HeroPlay& p = hero_play;
  trace_put_int(line, "state", d.state);
  trace_put_int(line, "weapon", p.weapon_kind);
  put_carried(line);
  const Alien* ridden = d.control_alien;
  trace_put_text(line, "ride", ridden && ridden->type ? ridden->type->name : "");
}

// Inside a traverse level: the scripted scene shown, the air strike's own
// frames and the scripts' global flags word (hexadecimal; the level timer
// keeps its bits in its top byte).
void side_level_trace_keys(TraceLine& line) {
  trace_put_int(line, "event", hero_damp.EventViewMode);
  trace_put_int(line, "strike", airstrike_running);
  char flags[16];
  std::snprintf(flags, sizeof flags, "%x", unsigned(hero_damp.script_flags));
  trace_put_text(line, "script_flags", flags);
}

// The switches the code words turn: one letter for each that is on (the
// developer key groups in capitals), and the timing line's mask.
void put_switches(TraceLine& line) {
  const struct {
    i32 on;
    char letter;
  } switches[] = {
      {shell.debug_keys_v, 'V'},  {shell.debug_keys_m, 'M'},        {shell.debug_keys_l, 'L'},
      {shell.debug_keys_d, 'D'},  {shell.debug_keys_t, 'T'},        {shell.debug_keys_g, 'G'},
      {shell.extra_effects, 'e'}, {shell.nodie, 'n'},               {debug_switches.camera_swing, 'w'},
      {debug_switches.camera_freeze, 'f'}, {debug_switches.arena_draw, 'a'}, {ObjectSortFlag, 'o'},
      {PartSplitFlag, 's'},
  };
  char letters[sizeof switches / sizeof switches[0] + 1];
  size_t n = 0;
  for (const auto& s : switches)
    if (s.on) letters[n++] = s.letter;
  letters[n] = 0;
  trace_put_text(line, "switches", letters);
  char mask[16];
  std::snprintf(mask, sizeof mask, "%x", unsigned(shell.timing_mask));
  trace_put_text(line, "timing", mask);
}

// The camera's eye: where it stands, in which of the drawn arenas, how far
// from the hero's head, and whether the hero is in view from it.
void put_eye(TraceLine& line) {
  const f32* e = camera_block.position;
  char value[64];
  std::snprintf(value, sizeof value, "%.2f,%.2f,%.2f", double(e[0]), double(e[1]), double(e[2]));
  trace_put_text(line, "eye", value);
  const Arena* in = camera_follow.eye_in_neighbour ? hero_damp.neighbour_arena : hero_damp.current_arena;
  trace_put_text(line, "eye_arena", in ? in->name : "");
  trace_put_float(line, "eye_gap", camera_eye_gap());
  trace_put_int(line, "hero_seen", camera_sees_hero() ? 1 : 0);
}

}  // namespace

void traverse_trace_keys(TraceLine& line) {
  const HeroDamp& d = hero_damp;
  trace_put_int(line, "level", shell.level_number);
  trace_put_text(line, "arena", d.current_arena ? d.current_arena->name : "");
  const f32 pos[3] = {d.pos.x, d.pos.y, d.pos.z};
  put_position(line, pos);
  trace_put_float(line, "heading", d.heading);
  trace_put_int(line, "health", hero_play.health);
  trace_put_int(line, "air", (d.ground_flags & GROUND_ON) ? 0 : 1);
  trace_put_int(line, "sniper", SniperView ? 1 : 0);
  // The view: its pitch (degrees) and the camera's zoom (2.4 outside the
  // scope, at most 1.0 inside it).
  trace_put_float(line, "pitch", camera_block.view_pitch);
  trace_put_float(line, "zoom", camera_block.zoom);
  trace_put_int(line, "item", hero_play.item_selected);
  trace_put_int(line, "shots", i64(d.shots) + d.sniper_shots);
  trace_put_int(line, "hits", i64(d.hits) + d.sniper_hits);
  trace_put_int(line, "aliens", aliens_alive(d.current_arena));
  trace_put_int(line, "flash", d.flash_red);
  // The first line of the message on the screen, if one is.
  const MessageQueue& m = message_queue;
  trace_put_text(line, "message", m.time_left > 0.0f || m.zoom > 0.0f ? m.line1 : "");
  const Arena* shown = d.neighbour_visible ? d.neighbour_arena : nullptr;
  trace_put_text(line, "neighbour", shown ? shown->name : "");
  put_play(line);
  trace_put_int(line, "rounds", hero_play.burst_left);
  side_level_trace_keys(line);
  put_switches(line);
  put_eye(line);
  put_aliens(line, d.current_arena);
}

void fall_trace_keys(TraceLine& line) {
  if (fall.head) put_position(line, fall.head->pos);
  trace_put_int(line, "health", hero_play.health);
  // The steering: the hero's sideways velocity.
  if (fall.head) {
    trace_put_float(line, "vx", fall.head->vel[0]);
    trace_put_float(line, "vy", fall.head->vel[1]);
  }
  // What the power-ups caught gave.
  put_carried(line);
  // The power-ups in the air, and where the newest falls.
  int pickups = 0;
  const Alien* newest = nullptr;
  for (const Alien* a = fall.head; a; a = a->next)
    if (a->type_index == FALL_PICKUP) {
      if (!newest) newest = a;
      ++pickups;
    }
  trace_put_int(line, "pickups", pickups);
  if (newest) {
    trace_put_float(line, "pux", newest->pos[0]);
    trace_put_float(line, "puy", newest->pos[1]);
  }
  // The dog of the later levels' falls: how high it is.
  if (fall.dog) trace_put_float(line, "dogz", fall.dog->pos[2]);
}

void stream_trace_keys(TraceLine& line) {
  trace_put_int(line, "segment", stream.first);
  trace_put_int(line, "health", hero_play.health);
  // The steering: the hero's turn and his place across the tube.
  if (const Alien* h = stream.hero) {
    const StreamActor& a = stream_actor(h);
    trace_put_float(line, "heading", h->heading);
    trace_put_float(line, "pitch", h->pitch);
    trace_put_float(line, "ox", a.offset[0]);
    trace_put_float(line, "oz", a.offset[2]);
  }
  trace_put_int(line, "rescue", stream.rescue);
}

