#include "level/level_trace.h"

#include "alien/alien.h"
#include "level/arena.h"
#include "level/fall3d_state.h"
#include "level/hero.h"
#include "level/sniper.h"
#include "level/stream_level.h"
#include "shell/shell_state.h"
#include "shell/state_trace.h"

namespace {

// Aliens alive on an arena's chain.
int aliens_alive(const Arena* arena) {
  int n = 0;
  if (arena)
    for (const Alien* a = arena->alien_chain; a; a = a->next) n += a->alive ? 1 : 0;
  return n;
}

void put_position(TraceLine& line, const f32* p) {
  trace_put_float(line, "x", p[0]);
  trace_put_float(line, "y", p[1]);
  trace_put_float(line, "z", p[2]);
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
  trace_put_int(line, "item", hero_play.item_selected);
  trace_put_int(line, "shots", i64(d.shots) + d.sniper_shots);
  trace_put_int(line, "hits", i64(d.hits) + d.sniper_hits);
  trace_put_int(line, "aliens", aliens_alive(d.current_arena));
  trace_put_int(line, "flash", d.flash_red);
}

void fall_trace_keys(TraceLine& line) {
  if (fall.head) put_position(line, fall.head->pos);
  trace_put_int(line, "health", hero_play.health);
}

void stream_trace_keys(TraceLine& line) {
  trace_put_int(line, "segment", stream.first);
  trace_put_int(line, "health", hero_play.health);
}
