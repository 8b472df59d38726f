// The chunk pool, the arenas' chunk lists and the per-frame update.
#include <cstring>

#include "alien/alien.h"
#include "level/traverse/arena_switch.h"
#include "level/effects/chunk.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "level/effects/segment.h"
#include "shell/memory/mem_heap.h"

ChunkState chunk_state{};

namespace {

void unlink(Chunk& c) {
  if (c.list) {
    (c.prev ? c.prev->next : c.list->first) = c.next;
    (c.next ? c.next->prev : c.list->last) = c.prev;
  }
  c.next = c.prev = nullptr;
  c.list = nullptr;
}

void push_front(ChunkList& list, Chunk& c) {
  c.list = &list;
  c.prev = nullptr;
  c.next = list.first;
  (list.first ? list.first->prev : list.last) = &c;
  list.first = &c;
}

void push_back(ChunkList& list, Chunk& c) {
  c.list = &list;
  c.next = nullptr;
  c.prev = list.last;
  (list.last ? list.last->next : list.first) = &c;
  list.last = &c;
}

// (priority, life) ordering of a list.
bool before(const Chunk& a, const Chunk& b) { return a.priority < b.priority || (a.priority == b.priority && a.life < b.life); }

// Insertion sort: every chunk smaller than its predecessor moves back to
// its place.
void sort_list(ChunkList& list) {
  Chunk* c = list.first ? list.first->next : nullptr;
  while (c) {
    Chunk* next = c->next;
    if (before(*c, *c->prev)) {
      Chunk* at = c->prev;
      while (at->prev && before(*c, *at->prev)) at = at->prev;
      unlink(*c);
      c->list = &list;
      c->next = at;
      c->prev = at->prev;
      (at->prev ? at->prev->next : list.first) = c;
      at->prev = c;
    }
    c = next;
  }
}

bool live_arena(const Arena* a) {
  return a && (a == hero_damp.current_arena || a == hero_damp.neighbour_arena);
}

}  // namespace

void chunk_pool_init() {
  for (Chunk& c : chunk_state.pool) std::memset(static_cast<void*>(&c), 0, sizeof c);
  for (size_t i = 0; i + 1 < chunk_state.pool.size(); ++i) chunk_state.pool[i].next = &chunk_state.pool[i + 1];
  chunk_state.free = &chunk_state.pool[0];
  chunk_state.moving = nullptr;
}

void chunks_free() {}

Chunk* chunk_alloc(ChunkList* anchor, i32 priority) {
  if (!chunk_state.free) {
    // Take the place of the least important chunk of the arena, if it is
    // less important than this one.
    if (!anchor || !anchor->owner) return nullptr;
    Chunk* victim = anchor->owner->chunks.first;
    if (victim && victim == chunk_state.moving) victim = victim->next;
    if (!victim || victim->priority >= priority) return nullptr;
    chunk_release(victim);
  }
  Chunk* c = chunk_state.free;
  chunk_state.free = c->next;
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  c->live = 1;
  if (anchor && !anchor->owner) {
    push_front(*anchor, *c);
  } else if (anchor) {
    push_back(anchor->owner->chunks, *c);
    c->owner = anchor->owner;
  }
  c->priority = priority;
  return c;
}

void chunk_release(Chunk* c) {
  // A chunk already given back (its holder kept the pointer) stays free.
  if (!c || !c->live) return;
  // A slime sprite sits in a slot of its Alien: the slot empties with it, so
  // the Alien neither counts the slot as filled nor later releases the chunk
  // that takes this record next (an arena that goes, or a more important
  // chunk taking the slime's place, gives it back behind the Alien's back).
  if (c->move == chunk_move_sl && c->sprite.alien && c->sprite.ref_a >= 0 && c->sprite.ref_a < ALIEN_CHUNKS) {
    Chunk*& held = c->sprite.alien->chunks[c->sprite.ref_a];
    if (held == c) held = nullptr;
  }
  if (c->flags & CHUNK_OWNS_RIBBON) segment_give(c->segment.ribbon, nullptr);
  if ((c->flags & CHUNK_OWNS_MEMORY) && c->memory) MemFree(c->memory);
  c->flags = 0;
  c->pending = nullptr;
  c->memory = nullptr;
  unlink(*c);
  c->owner = nullptr;
  c->live = 0;
  c->next = chunk_state.free;
  chunk_state.free = c;
}

void chunks_update(Arena& arena) {
  ChunkList& list = arena.chunks;
  Chunk* c = list.first;
  while (c) {
    chunk_state.moving = c;
    const i32 finished = c->move ? c->move(*c) : 1;
    // Read after the move: it may have added chunks or taken the place of
    // the one that followed.
    Chunk* next = c->next;
    if (finished) {
      chunk_release(c);
    } else if (c->pending) {
      Arena* to = c->pending;
      c->pending = nullptr;
      if (live_arena(to)) {
        unlink(*c);
        push_front(to->chunks, *c);
        c->owner = to;
      } else {
        chunk_release(c);
      }
    }
    c = next;
  }
  chunk_state.moving = nullptr;
  sort_list(list);
}

const BspNode* chunk_collide(Chunk& c, const f32 target[3]) {
  f32 pos[3];
  chunk_position(c, pos);
  Arena* order[3] = {c.owner, nullptr, nullptr};
  if (hero_damp.current_arena != c.owner) order[1] = hero_damp.current_arena;
  if (hero_damp.neighbour_visible && hero_damp.neighbour_arena != c.owner) order[2] = hero_damp.neighbour_arena;
  for (Arena* a : order) {
    if (!a) continue;
    f32 hit[3];
    if (const BspNode* n = ray_query(pos, target, a->block, hit)) {
      if (a != c.owner) c.pending = a;
      return n;
    }
  }
  c.pending = c.owner ? arena_crossing(c.owner, pos, target) : nullptr;
  return nullptr;
}
