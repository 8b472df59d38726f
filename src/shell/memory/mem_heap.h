// Room shell/memory: the debug heap and the memory pool every subsystem allocates from.
//
// The debug heap: every block carries a header with a magic word, its size,
// list links and the caller's source file and line, and is guarded at both
// ends by a 16-byte pattern. Statistics are kept, and the blocks never freed
// can be listed at exit.
#pragma once

#include <cstddef>

#include "shell/types.h"

enum : u32 {
  MEM_MAGIC = 0x12345678,        // a block of MemAlloc ("Mem")
  MEM_MAGIC_LEVEL = 0x12345679,  // a block of MemAllocLevel ("Level")
  MEM_MAGIC_FREED = 0x33ABCDEF,
  MEM_MAGIC_SENTINEL = 0x71625344,
};

// Heap flags (the argument of MemInit).
enum : u32 {
  MEM_FLAG_GUARDS = 1u << 0,
  MEM_FLAG_REPORT = 1u << 2,
};

struct MemHeader {
  u32 magic;
  u32 size;
  MemHeader* next;
  MemHeader* prev;
  char file[20];
  u32 line;
};

struct MemStats {
  u32 total_allocs;
  u32 current_allocs;
  u32 max_allocs;
  u32 total_bytes;
  u32 current_bytes;
  u32 max_bytes;
  u32 largest;
};

struct MemHeapState {
  bool initialised;
  u32 flags;
  MemStats stats;
  MemHeader sentinel;  // circular list of live blocks
};

extern MemHeapState mem_heap;

void MemInit(u32 flags);
// Never returns null: an exhausted heap (or a size of 0) is fatal.
void* MemAlloc(size_t size, const char* tag, const char* file = __builtin_FILE(), u32 line = __builtin_LINE());
void* MemAllocLevel(size_t size, const char* tag, const char* file = __builtin_FILE(), u32 line = __builtin_LINE());
void MemFree(void* p, const char* file = __builtin_FILE(), u32 line = __builtin_LINE());
void MemFreeBlock(void* p, const char* file = __builtin_FILE(), u32 line = __builtin_LINE());
// 1 when the block is sound. A damaged guard is logged and repaired.
int MemVfy(MemHeader* header);
// Called after every bad header or damaged guard has been logged; does
// nothing unless a debugging session (or a test) puts a routine here.
extern void (*mem_corrupt_hook)();
// Checks every live block in list order; stops at the first bad one.
void mem_verify_all();
// Lists the live blocks on standard error (flag bit 2).
void mem_report_unfreed();

// Like MemAlloc, but gives null instead of stopping the program.
void* mem_try_alloc(size_t size, const char* tag, const char* file, u32 line);
// The header of a block handed out while headers are on.
MemHeader* mem_header_of(void* p);
// The name kept in a header for a source path: the text after the last
// separator, up to the last '.', at most 19 characters.
void mem_file_base(const char* path, char out[20]);
// Back to the uninitialised state (tests only; live blocks are forgotten).
void mem_heap_forget();
