/*
 * Allocates blocks, damages the bytes around them on purpose and checks the counters, the text in
 * debug.err and the exit status. Each block has a header before it, reached with mem_header_of,
 * and guard bytes on both sides; MemVfy tests them and MemFree runs the same test before it
 * releases anything. The heap is one global that accepts a single MemInit, so mem_heap_forget has
 * to come before every fresh start.
 */
#include "shell/memory/mem_heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/run/error_log.h"
#include "shell/shell_state.h"

namespace {

// Kept at file scope so that the hook, a lambda without captures, can count into it.
int corruptions = 0;

// Gives an empty string if the file does not exist, so a search in a missing log simply finds
// nothing.
std::string read_file(const char* name) {
  std::ifstream f(name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Each test starts with a fresh heap (headers, guards and report on) and
// development mode, in a scratch directory so debug.err can be read.
class MemHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's log.
    dir_ = std::filesystem::temp_directory_path() / ("zul_mem_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    shell_state_clear();
    shell.development_mode = 1;
    error_log_reset();
    // Must come before MemInit, which otherwise logs a repeated call and keeps the old flags.
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    corruptions = 0;
    mem_corrupt_hook = [] { ++corruptions; };
  }
  void TearDown() override {
    mem_corrupt_hook = [] {};
    mem_heap_forget();
    // The directory is left before it is deleted, or the next test would start in one that no
    // longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    shell_state_clear();
  }
  std::filesystem::path dir_, old_;
};

}  // namespace

TEST_F(MemHeap, CountsAllocationsOnRequestedSizes) {
  void* a = MemAlloc(100, "a");
  void* b = MemAlloc(50, "b");
  MemFree(a);
  // Totals, peaks and the largest size never go down: 100 + 50 stays 150 after the first block is
  // freed, while the current bytes fall to 50.
  const MemStats& s = mem_heap.stats;
  EXPECT_EQ(s.total_allocs, 2u);
  EXPECT_EQ(s.current_allocs, 1u);
  EXPECT_EQ(s.max_allocs, 2u);
  EXPECT_EQ(s.total_bytes, 150u);
  EXPECT_EQ(s.current_bytes, 50u);
  EXPECT_EQ(s.max_bytes, 150u);
  EXPECT_EQ(s.largest, 100u);
  MemFree(b);
  EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
}

TEST_F(MemHeap, HeaderKeepsMagicSizeFileBaseAndLine) {
  void* p = MemAlloc(10, "t", "main\\memblock.c", 0x12345);
  MemHeader* h = mem_header_of(p);
  EXPECT_EQ(h->magic, MEM_MAGIC);
  EXPECT_EQ(h->size, 10u);
  EXPECT_STREQ(h->file, "memblock");
  EXPECT_EQ(h->line, 0x2345u);  // taken as 16 bits
  // The header and front guard must not disturb the 16-byte alignment of the pointer handed out.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  // Level blocks carry a magic of their own, and MemFree accepts either kind.
  void* q = MemAllocLevel(4, "t");
  EXPECT_EQ(mem_header_of(q)->magic, MEM_MAGIC_LEVEL);
  MemFree(p);
  MemFree(q);
}

TEST_F(MemHeap, FileBaseNameRules) {
  // The base name starts after the last slash, backslash or colon and ends before the last dot. It
  // is cut to 19 characters, which with the closing null fill the 20-byte buffer.
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {
      {"main\\memblock", "memblock"},
      {"c:optload.cpp", "optload"},
      {"src/shell/a.b.cpp", "a.b"},
      {"abcdefghijklmnopqrstuvwxyz.c", "abcdefghijklmnopqrs"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[20];
    mem_file_base(c.path, out);
    EXPECT_STREQ(out, c.base) << c.path;
  }
}

TEST_F(MemHeap, OverrunIsFoundRepairedAndLoggedAtFree) {
  auto* p = static_cast<u8*>(MemAlloc(8, "t", "probe.c", 42));
  p[8] = 'x';  // one byte past the end lands in the rear guard
  MemHeader* h = mem_header_of(p);
  EXPECT_EQ(MemVfy(h), 1);  // still sound, guard rewritten
  EXPECT_EQ(p[8], '0');
  std::string log = read_file("debug.err");
  EXPECT_NE(log.find("Crpt end pkt sz/ad 8/"), std::string::npos) << log;
  EXPECT_NE(log.find("  from probe line 42"), std::string::npos) << log;
  // The byte just before the block belongs to the front guard, not to the header, so the magic
  // stays intact.
  p[-1] = 0;  // front guard
  MemFree(p);
  log = read_file("debug.err");
  EXPECT_NE(log.find("Crpt strt pkt sz/ad 8/"), std::string::npos) << log;
  // A damaged guard is logged but does not stop the free; only a bad magic does.
  EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
  EXPECT_EQ(corruptions, 2);
}

TEST_F(MemHeap, ABlockWithAnOverwrittenHeaderIsNeitherFreedNorUncounted) {
  void* p = MemAlloc(24, "t", "smash.c", 9);
  MemHeader* h = mem_header_of(p);
  h->magic = 0xDEADBEEF;
  EXPECT_EQ(MemVfy(h), 0);
  MemFree(p);
  EXPECT_EQ(mem_heap.stats.current_allocs, 1u);
  EXPECT_EQ(mem_heap.stats.current_bytes, 24u);
  // One report from the direct MemVfy and one from the check inside MemFree.
  EXPECT_EQ(corruptions, 2);
  std::string log = read_file("debug.err");
  EXPECT_NE(log.find("MemVfy: Bad magic"), std::string::npos) << log;
  EXPECT_NE(log.find("  from smash line 9"), std::string::npos) << log;
  h->magic = MEM_MAGIC;  // mended, so the block can go
  MemFree(p);
  EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
}

TEST_F(MemHeap, NullAndDoubleFreeFreeNothing) {
  MemFree(nullptr);
  void* p = MemAlloc(16, "t");
  void* q = MemAlloc(16, "t");
  MemFree(p);
  MemFree(p, "twice.c", 7);
  // Only q is still counted. The null free passes without a report, so the single corruption below
  // comes from freeing p again.
  EXPECT_EQ(mem_heap.stats.current_allocs, 1u);
  EXPECT_NE(read_file("debug.err").find("MemVfy: Bad magic"), std::string::npos);
  EXPECT_EQ(corruptions, 1);
  MemFree(q);
}

TEST_F(MemHeap, SecondInitIsLoggedAndChangesNothing) {
  MemInit(0);
  EXPECT_EQ(mem_heap.flags, 0xFFFFFFFFu);
  EXPECT_NE(read_file("debug.err").find("MemInit: Multiple calls to initialization"), std::string::npos);
}

TEST_F(MemHeap, UnfreedReportListsLiveBlocksInOrder) {
  void* a = MemAlloc(12, "a", "first.c", 3);
  void* b = MemAlloc(34, "b", "second.c", 4);
  // The report goes to the error stream and not to debug.err, so it is captured there.
  testing::internal::CaptureStderr();
  mem_report_unfreed();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Unfreed memory found...\n"), 0u);
  size_t first = err.find("Memory block size 12 at ");
  size_t second = err.find("Memory block size 34 at ");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(err.find("  from MemAlloc in first at line 3\n"), std::string::npos);
  MemFree(a);
  MemFree(b);
  testing::internal::CaptureStderr();
  mem_report_unfreed();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(MemHeap, ZeroSizeIsFatal) {
  // The call ends the process, so it runs in a child. An exit status keeps only the low 8 bits,
  // which turns 999 into 231. The message is a regular expression, hence the escaped brackets.
  EXPECT_EXIT(MemAlloc(0, "nothing", "zero.c", 5), testing::ExitedWithCode(999 & 0xFF),
              "No memory for nothing \\(0 bytes\\)\\(zero.c:5\\)");
}

// Stands outside the fixture, because SetUp would already have initialised the heap with every
// flag on. With flags 0 nothing is counted.
TEST(MemHeapPlain, FlagsZeroUsesPlainHeap) {
  mem_heap_forget();
  void* p = MemAlloc(4, "t");  // first use initialises with flags 0
  EXPECT_TRUE(mem_heap.initialised);
  EXPECT_EQ(mem_heap.flags, 0u);
  EXPECT_EQ(mem_heap.stats.total_allocs, 0u);
  MemFree(p);
  mem_heap_forget();
}
