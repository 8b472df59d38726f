#include "shell/memory/mem_pool.h"

#include <cstdint>
#include <cstdio>

#include "shell/run/error_log.h"
#include "shell/run/fatal_exit.h"
#include "shell/memory/mem_heap.h"
#include "shell/shell_state.h"
#include "shell/files/font_table.h"

MemPool mem_pool{};

namespace {

// Largest pool accepted from the command line; anything above is refused
// like a pool the system cannot give.
constexpr u64 kMaxPoolKb = 4u * 1024 * 1024;

// Sizes round up to a multiple of 8; a size so large that rounding would
// wrap (a damaged length read from a file) cannot fit in any pool.
size_t round8(size_t size) {
  if (size > SIZE_MAX - 7) out_of_pool(size);
  return (size + 7) & ~size_t(7);
}

// True when `size` bytes fit between `at` and the end of the pool.
bool fits(const u8* at, size_t size) { return at <= mem_pool.end && size <= size_t(mem_pool.end - at); }

// No mto area and no corridor: the corridor space is everything above the
// level top.
void forget_upper_areas(u8* top) {
  mem_pool.mto_base = mem_pool.mto_end = top;
  mem_pool.mto_size = 0;
  mem_pool.corridor_space = top && top <= mem_pool.end ? size_t(mem_pool.end - top) : 0;
  mem_pool.corridor1_size = mem_pool.corridor2_size = 0;
}

}  // namespace

void pool_init() {
  mem_pool = MemPool{};
  mem_pool.pool_size_kb = u32(shell.pool_size_kb);
  u64 bytes = u64(u32(shell.pool_size_kb)) * 1024;
  void* block = nullptr;
  if (shell.pool_size_kb > 0 && u64(shell.pool_size_kb) <= kMaxPoolKb)
    block = mem_try_alloc(size_t(bytes), "memblock", "memblock", 17);
  if (!block) {
    std::printf("Insufficient memory available for ZUL\n");
    fatal_exit(1);
  }
  mem_pool.base = static_cast<u8*>(block);
  mem_pool.end = mem_pool.base + bytes;
  mem_pool.game_top = mem_pool.level_base = mem_pool.level_top = mem_pool.base;
  forget_upper_areas(mem_pool.base);
}

void pool_free() {
  if (mem_pool.base) MemFree(mem_pool.base, "memblock", 0);
  mem_pool = MemPool{};
}

void* pool_game_alloc(size_t size) {
  size = round8(size);
  if (!fits(mem_pool.game_top, size)) out_of_pool(size);
  u8* p = mem_pool.game_top;
  mem_pool.game_top += size;
  mem_pool.level_base = mem_pool.level_top = mem_pool.game_top;
  return p;
}

void* pool_level_alloc(size_t size) {
  size = round8(size);
  if (!fits(mem_pool.level_top, size)) out_of_pool(size);
  u8* p = mem_pool.level_top;
  mem_pool.level_top += size;
  return p;
}

// Level memory, and with it the mto area and both corridors, are forgotten.
void pool_level_reset() {
  mem_pool.level_base = mem_pool.level_top = mem_pool.game_top;
  forget_upper_areas(mem_pool.game_top);
}

void* pool_mto_alloc(size_t size) {
  size = round8(size);
  if (!fits(mem_pool.level_top, size)) out_of_pool(size);
  mem_pool.mto_base = mem_pool.level_top;
  mem_pool.mto_size = size;
  mem_pool.mto_end = mem_pool.mto_base + size;
  mem_pool.corridor_space = size_t(mem_pool.end - mem_pool.mto_end);
  mem_pool.corridor1_size = mem_pool.corridor2_size = 0;
  return mem_pool.mto_base;
}

size_t pool_mto_room() {
  if (!mem_pool.base || mem_pool.level_top > mem_pool.end) return 0;
  return size_t(mem_pool.end - mem_pool.level_top) & ~size_t(7);
}

void* corridor_alloc(size_t size) {
  size = round8(size);
  // Without an mto area the corridors take the space above the level top.
  if (mem_pool.mto_size == 0 && mem_pool.corridor1_size == 0 && mem_pool.corridor2_size == 0)
    forget_upper_areas(mem_pool.level_top);
  bool first;
  if (mem_pool.corridor1_size == 0) {
    first = true;
    mem_pool.corridor1_size = size;
  } else if (mem_pool.corridor2_size == 0) {
    first = false;
    mem_pool.corridor2_size = size;
  } else {
    error_fatal("3 Cooridors not allowed for arena");
  }
  if (mem_pool.corridor1_size > mem_pool.corridor_space ||
      mem_pool.corridor2_size > mem_pool.corridor_space - mem_pool.corridor1_size)
    out_of_pool(size);
  return first ? mem_pool.mto_end : mem_pool.end - size;
}

// Only the start of a corridor in use frees it; any other pointer is logged
// and frees nothing, so a stale block cannot release the other corridor.
void corridor_free(void* p) {
  if (!p) return;
  if (mem_pool.corridor1_size != 0 && p == mem_pool.mto_end) mem_pool.corridor1_size = 0;
  else if (mem_pool.corridor2_size != 0 && p == mem_pool.end - mem_pool.corridor2_size) mem_pool.corridor2_size = 0;
  else error_log("corridor_free: not a corridor in use");
}

void pool_stats() {
  error_logf("Total memblock size %8d", int(mem_pool.end - mem_pool.base));
  error_logf("Total game memory   %8d", int(mem_pool.game_top - mem_pool.base));
  error_logf("Total level memory  %8d", int(mem_pool.level_top - mem_pool.level_base));
  error_logf("Total mto           %8d", int(mem_pool.mto_size));
  error_logf("Used corridor       %8d", int(mem_pool.corridor1_size + mem_pool.corridor2_size));
  error_logf("Avail corridor      %8d",
             int(mem_pool.corridor_space - mem_pool.corridor1_size - mem_pool.corridor2_size));
}

void out_of_pool(size_t size) {
  error_logf("Out of pool memory (%lu bytes)", static_cast<unsigned long>(size));
  error_fatal(font_find_or("OOM", "Out of memory"));
}
