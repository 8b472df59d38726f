// The memory pool: one large block carved, without per-block bookkeeping,
// into game memory (whole run), level memory (reset as a whole at every part
// change), the mto area on top of level memory and two corridors that grow
// from both ends of the space above it.
#pragma once

#include <cstddef>

#include "shell/types.h"

struct MemPool {
  u32 pool_size_kb;
  u8* base;
  u8* end;
  u8* game_top;
  u8* level_base;
  u8* level_top;
  u8* mto_base;
  size_t mto_size;
  u8* mto_end;  // start of the corridor space
  size_t corridor_space;
  size_t corridor1_size;
  size_t corridor2_size;
};

extern MemPool mem_pool;

// An allocator the whole-file loaders take (pool_game_alloc, pool_level_alloc...).
using PoolAllocator = void* (*)(size_t size);

void pool_init();  // pool_size_kb from the shell state
void pool_free();
void* pool_game_alloc(size_t size);
void* pool_level_alloc(size_t size);
void pool_level_reset();
void* pool_mto_alloc(size_t size);
// The largest block pool_mto_alloc can give now.
size_t pool_mto_room();
void* corridor_alloc(size_t size);
void corridor_free(void* p);
void pool_stats();
[[noreturn]] void out_of_pool(size_t size);
