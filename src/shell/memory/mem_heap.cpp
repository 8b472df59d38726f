/*
 * Wraps malloc and free with optional bookkeeping chosen by the flags given to MemInit. With flags
 * of 0 blocks are plain malloc memory; with other flags each gets a header, is counted, and is
 * entered both in a circular list and in a set of live headers. The list serves the walks that
 * verify and report, the set lets MemFree refuse a pointer before reading its header. The flags
 * must stay the same while blocks are live, because they decide where a header lies.
 */
#include "shell/memory/mem_heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unordered_set>

#include "shell/run/error_log.h"
#include "shell/run/fatal_exit.h"

MemHeapState mem_heap{};

namespace {
void mem_corrupt_nothing() {}
}  // namespace

// Starts at an empty routine rather than null, so it is called without a test; a replacement must
// not be null either.
void (*mem_corrupt_hook)() = mem_corrupt_nothing;

namespace {

// The headers of the live blocks. A pointer that is not here (freed twice,
// never allocated) is refused without reading the memory it points to.
std::unordered_set<const MemHeader*>& live_blocks() {
  // Built on the first call, so it is ready even for an allocation made while other files' globals
  // are being set up.
  static std::unordered_set<const MemHeader*> live;
  return live;
}

constexpr char kGuard[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
constexpr size_t kGuardSize = sizeof kGuard;
// User data starts 16-byte aligned behind the header.
constexpr size_t kHeaderSize = (sizeof(MemHeader) + 15) & ~size_t(15);

bool guards_on() { return (mem_heap.flags & MEM_FLAG_GUARDS) != 0; }
// Distance from header to user data. With a header of 48 bytes that is 64 with guards and 48
// without.
size_t front_size() { return kHeaderSize + (guards_on() ? kGuardSize : 0); }

u8* user_of(MemHeader* h) { return reinterpret_cast<u8*>(h) + front_size(); }

// The sentinel closes the circle, so an empty list needs no special case; MemInit must have
// pointed it at itself first.
void link_tail(MemHeader* h) {
  MemHeader* s = &mem_heap.sentinel;
  h->next = s;
  h->prev = s->prev;
  s->prev->next = h;
  s->prev = h;
}

void unlink(MemHeader* h) {
  h->prev->next = h->next;
  h->next->prev = h->prev;
}

// Counts the caller's sizes, without header and guards. Allocating 100, freeing it and allocating
// 60 leaves total_bytes 160, current_bytes 60 and max_bytes 100.
void count_alloc(u32 size) {
  MemStats& s = mem_heap.stats;
  ++s.total_allocs;
  if (++s.current_allocs > s.max_allocs) s.max_allocs = s.current_allocs;
  s.total_bytes += size;
  s.current_bytes += size;
  if (s.current_bytes > s.max_bytes) s.max_bytes = s.current_bytes;
  if (size > s.largest) s.largest = size;
}

// A damaged guard: log it, repair it, call the hook.
void guard_damaged(const char* what, MemHeader* h, u8* guard) {
  error_logf("%s %lu/%lX", what, static_cast<unsigned long>(h->size),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(user_of(h))));
  error_logf("  from %s line %d", h->file, int(h->line));
  std::memcpy(guard, kGuard, kGuardSize);
  mem_corrupt_hook();
}

void* alloc_core(size_t size, const char* tag, const char* file, u32 line, u32 magic, bool fatal) {
  // An allocation before MemInit starts the heap with flags of 0, and a later MemInit is then
  // logged and ignored.
  if (!mem_heap.initialised) MemInit(0);
  void* result = nullptr;
  // Sizes are kept in 32 bits. Zero and anything larger count as a failed allocation.
  if (size != 0 && size <= 0xFFFFFFFFu) {
    if (mem_heap.flags == 0) {
      result = std::malloc(size);
    } else {
      // With a 48-byte header and guards, 100 bytes take 48 + 16 + 100 + 16 = 180.
      size_t total = front_size() + size + (guards_on() ? kGuardSize : 0);
      auto* h = static_cast<MemHeader*>(std::malloc(total));
      if (h) {
        count_alloc(u32(size));
        // Clears the header alone; the user's bytes are left as malloc gave them.
        std::memset(h, 0, kHeaderSize);
        h->magic = magic;
        h->size = u32(size);
        mem_file_base(file, h->file);
        h->line = line & 0xFFFF;
        link_tail(h);
        live_blocks().insert(h);
        if (guards_on()) {
          std::memcpy(reinterpret_cast<u8*>(h) + kHeaderSize, kGuard, kGuardSize);
          // The rear guard follows the last user byte with no padding, so even a one-byte overrun
          // changes it.
          std::memcpy(user_of(h) + size, kGuard, kGuardSize);
        }
        result = user_of(h);
      }
    }
  }
  if (!result && fatal) {
    char text[256];
    std::snprintf(text, sizeof text, "No memory for %s (%ld bytes)(%s:%d)", tag ? tag : "", long(size),
                  file ? file : "", int(line));
    error_log(text);
    std::fprintf(stderr, "%s\n", text);
    fatal_exit(999);
  }
  return result;
}

}  // namespace

void mem_file_base(const char* path, char out[20]) {
  std::memset(out, 0, 20);
  if (!path) return;
  const char* start = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
  // Searched from the file name on, so a dot in a directory name does not cut it.
  // "src/shell/files/bank.cpp" gives "bank".
  const char* end = std::strrchr(start, '.');
  if (!end) end = start + std::strlen(start);
  size_t n = size_t(end - start);
  // One of the 20 cleared bytes stays zero as the terminator.
  if (n > 19) n = 19;
  std::memcpy(out, start, n);
}

void MemInit(u32 flags) {
  if (mem_heap.initialised) {
    error_log("MemInit: Multiple calls to initialization");
    return;
  }
  mem_heap.initialised = true;
  mem_heap.flags = flags;
  mem_heap.stats = MemStats{};
  mem_heap.sentinel = MemHeader{};
  mem_heap.sentinel.magic = MEM_MAGIC_SENTINEL;
  // A sentinel linked to itself is the empty list.
  mem_heap.sentinel.next = mem_heap.sentinel.prev = &mem_heap.sentinel;
}

void mem_heap_forget() {
  mem_heap = MemHeapState{};
  live_blocks().clear();
}

void* MemAlloc(size_t size, const char* tag, const char* file, u32 line) {
  return alloc_core(size, tag, file, line, MEM_MAGIC, true);
}

void* MemAllocLevel(size_t size, const char* tag, const char* file, u32 line) {
  return alloc_core(size, tag, file, line, MEM_MAGIC_LEVEL, true);
}

void* mem_try_alloc(size_t size, const char* tag, const char* file, u32 line) {
  return alloc_core(size, tag, file, line, MEM_MAGIC, false);
}

// Only arithmetic, nothing is read, so MemFree can use it on a pointer it has not yet checked.
MemHeader* mem_header_of(void* p) { return reinterpret_cast<MemHeader*>(static_cast<u8*>(p) - front_size()); }

// Gives 0 only for a wrong magic word; a damaged guard is repaired and still gives 1. The magic is
// tested first because the rear guard is found through the header's size.
int MemVfy(MemHeader* h) {
  if (mem_heap.flags == 0) return 1;
  if (h->magic != MEM_MAGIC && h->magic != MEM_MAGIC_LEVEL) {
    error_logf("MemVfy: Bad magic %lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(user_of(h))));
    char file[20];
    // Copied and closed with a zero, since the name in a damaged header may have lost its
    // terminator.
    std::memcpy(file, h->file, sizeof file);
    file[19] = 0;
    error_logf("  from %s line %d", file, int(h->line));
    mem_corrupt_hook();
    return 0;
  }
  if (guards_on()) {
    u8* front = reinterpret_cast<u8*>(h) + kHeaderSize;
    u8* rear = user_of(h) + h->size;
    if (std::memcmp(front, kGuard, kGuardSize) != 0) guard_damaged("Crpt strt pkt sz/ad", h, front);
    if (std::memcmp(rear, kGuard, kGuardSize) != 0) guard_damaged("Crpt end pkt sz/ad", h, rear);
  }
  return 1;
}

void MemFree(void* p, const char* file, u32 line) {
  if (!p) return;
  if (!mem_heap.initialised) MemInit(0);
  if (mem_heap.flags == 0) {
    std::free(p);
    return;
  }
  MemHeader* h = mem_header_of(p);
  if (!live_blocks().contains(h)) {
    // Freed already or never ours: its header may not be read.
    error_logf("MemVfy: Bad magic %lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    error_logf("  from %s line %d", file ? file : "", int(line));
    mem_corrupt_hook();
    return;
  }
  if (!MemVfy(h)) return;  // a bad block is neither freed nor uncounted
  --mem_heap.stats.current_allocs;
  mem_heap.stats.current_bytes -= h->size;
  // The header's links and size are used up before the free, after which it may not be touched.
  unlink(h);
  live_blocks().erase(h);
  h->magic = MEM_MAGIC_FREED;
  std::free(h);
}

void MemFreeBlock(void* p, const char* file, u32 line) { MemFree(p, file, line); }

void mem_verify_all() {
  if (mem_heap.flags == 0 || !mem_heap.initialised) return;
  for (MemHeader* h = mem_heap.sentinel.next; h != &mem_heap.sentinel; h = h->next)
    if (!MemVfy(h)) break;
}

void mem_report_unfreed() {
  if (!mem_heap.initialised || mem_heap.flags == 0) return;
  // The check runs with any non-zero flags; only the listing needs the report bit.
  mem_verify_all();
  if (!(mem_heap.flags & MEM_FLAG_REPORT)) return;
  bool first = true;
  for (MemHeader* h = mem_heap.sentinel.next; h != &mem_heap.sentinel; h = h->next) {
    if (first) std::fprintf(stderr, "Unfreed memory found...\n");
    first = false;
    std::fprintf(stderr, "Memory block size %lu at %lX\n", static_cast<unsigned long>(h->size),
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(user_of(h))));
    std::fprintf(stderr, "  from MemAlloc in %s at line %d\n", h->file, int(h->line));
  }
}
