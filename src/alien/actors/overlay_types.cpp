#include "alien/actors/overlay_types.h"

#include "alien/alien.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/special/alien_arena_move.h"
#include "level/effects/chunk.h"

namespace {

// A type whose model goes with the entry: a table entry that took it, or
// a clone of one.
bool from_overlay(const AlienType& t) { return t.no_model && t.parts; }

bool is_part_of(const ModelPart* part, const AlienType& t) {
  return part && part >= t.parts && part < t.parts + t.part_count;
}

// The chunk draws a part of the type's model or with its material table.
bool draws_from(const Chunk& c, const AlienType& t) {
  if (c.draw != chunk_draw_model) return false;
  return is_part_of(c.model.part, t) || (t.materials && c.model.materials.table == t.materials);
}

void release_chunks_of(const AlienType& t) {
  for (Chunk& c : chunk_state.pool)
    if (c.live && draws_from(c, t)) chunk_release(&c);
}

}  // namespace

void overlay_types_release() {
  for (Alien& a : alien_pool.records)
    if (a.alive && a.type && a.type != &enemy_table.entries[0] && a.type != &enemy_table.entries[1] &&
        from_overlay(*a.type))
      alien_type_drop(a);
  for (AlienType** link = &enemy_table.retired_types; *link;) {
    AlienType* t = *link;
    if (!from_overlay(*t)) {
      link = &t->variant;
      continue;
    }
    release_chunks_of(*t);
    *link = t->variant;
    alien_type_free(t);
  }
  for (AlienType& t : enemy_table.entries) {
    if (!from_overlay(t)) continue;
    release_chunks_of(t);
    alien_type_release(t);
  }
}
