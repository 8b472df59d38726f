// Room alien/actors: the pool of Alien records, types, creation, the frame, animation, pose, drawing, hits and death.
//
// The pool of Alien records: 400 of them, built when a level's files are
// loaded. A record in use sits on exactly one arena's chain (newest first);
// a free record sits on the free list. Freeing is split in two: alien_free
// releases what the alien owns at once and leaves a dead record on its
// chain, arena_reap_aliens unchains the dead after the update pass.
#pragma once

#include <array>

#include "alien/alien.h"

constexpr int ALIEN_POOL_SIZE = 400;

struct AlienPool {
  std::array<Alien, ALIEN_POOL_SIZE> records;
  Alien* free_list;
  Alien* tracked_alien;  // the role-1 alien, set each frame by the update
  // The Alien outside the pool that runs command streams which have no
  // Alien of their own (the hit scripts of face groups), and whether it is
  // running one.
  Alien scratch;
  bool scratch_running;
};

extern AlienPool alien_pool;

// Clears every record and the enemy table, and chains the records into the
// free list, record 0 first.
void alien_pool_build();
// A cleared record at the head of the arena's chain (alive, its arena set),
// or none. With the free list empty, one alien of a recyclable type in an
// arena that is neither the current nor the neighbour arena is recycled;
// failing that, "No Aliens available!" is logged.
Alien* alien_alloc(Arena* arena);
// Takes the record out of its arena's chain, clears it and puts it on the
// free list. A record missing from its own chain is logged and the game is
// asked to quit; the record is then left as it was.
void alien_unchain(Alien* alien);
// Releases the chunks, the sound and the type clone the alien owns and
// clears the record, which stays on its chain, dead, until it is reaped.
void alien_free(Alien* alien);
// Clears every pointer to the alien that other aliens and the hero hold.
void alien_clear_refs(Alien* alien);
// For the current arena, counts the retired types down and frees those whose
// time is up; then returns the arena's dead records to the free list.
void arena_reap_aliens(Arena* arena);
