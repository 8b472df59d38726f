/*
 * Checks where each kind of allocation lands inside one block of fixed size. Game memory lies at
 * the bottom, level memory above it and the mto area above that; the two corridors then share the
 * rest, one from each end. The order of calls matters: pool_init reads its size from
 * shell.pool_size_kb, and a game allocation throws away the level memory. Running out ends the
 * process, so those cases run in child processes and leave the parent's pool as it was.
 */
#include "shell/memory/mem_pool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/run/error_log.h"
#include "shell/memory/mem_heap.h"
#include "shell/shell_state.h"

namespace {

class MemPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_state_clear();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
  }
  void TearDown() override {
    // Also runs after the test whose pool_init calls happen only in child processes, so it must
    // cope with a pool that was never set up.
    pool_free();
    EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
    mem_heap_forget();
  }
  void init_kb(i32 kb) {
    shell.pool_size_kb = kb;
    pool_init();
  }
};

}  // namespace

TEST_F(MemPoolTest, DefaultSizeIsTenMegabytesLess) {
  init_kb(10230);
  // 10230 * 1024 bytes, which is 10 KB short of ten megabytes.
  EXPECT_EQ(mem_pool.end - mem_pool.base, 10475520);
  EXPECT_EQ(mem_pool.game_top, mem_pool.base);
  EXPECT_EQ(mem_pool.level_top, mem_pool.base);
}

TEST_F(MemPoolTest, AllocationsRoundToEightAndStack) {
  init_kb(1);
  // The sizes 3, 9 and 1 take 8, 16 and 8 bytes, so the blocks start at offsets 0, 8 and 24.
  auto* g = static_cast<u8*>(pool_game_alloc(3));
  auto* l1 = static_cast<u8*>(pool_level_alloc(9));
  auto* l2 = static_cast<u8*>(pool_level_alloc(1));
  EXPECT_EQ(g, mem_pool.base);
  EXPECT_EQ(l1, mem_pool.base + 8);
  EXPECT_EQ(l2, mem_pool.base + 24);
  EXPECT_EQ(mem_pool.level_base, mem_pool.base + 8);
}

TEST_F(MemPoolTest, GameAllocationDiscardsLevelMemory) {
  init_kb(1);
  // These 64 bytes are given up by the next line, so a level pointer must not be used after a game
  // allocation.
  pool_level_alloc(64);
  auto* g = static_cast<u8*>(pool_game_alloc(16));
  EXPECT_EQ(g, mem_pool.base);  // game memory starts below the discarded level memory
  EXPECT_EQ(mem_pool.level_top, mem_pool.base + 16);
  pool_level_alloc(8);
  pool_level_reset();
  EXPECT_EQ(mem_pool.level_top, mem_pool.game_top);
}

TEST_F(MemPoolTest, CorridorsGrowFromBothEndsOfTheSpaceAboveMto) {
  init_kb(1);  // 1024 bytes
  pool_level_alloc(24);
  auto* mto = static_cast<u8*>(pool_mto_alloc(100));  // rounds to 104
  EXPECT_EQ(mto, mem_pool.base + 24);
  EXPECT_EQ(mem_pool.level_top, mem_pool.base + 24);  // not raised
  // The mto area ends at 24 + 104 = 128, which leaves 896 bytes, exactly the 400 and 496 taken
  // below.
  EXPECT_EQ(mem_pool.corridor_space, size_t(1024 - 128));
  auto* c1 = static_cast<u8*>(corridor_alloc(400));
  auto* c2 = static_cast<u8*>(corridor_alloc(496));  // exactly fills the space
  EXPECT_EQ(c1, mem_pool.mto_end);
  EXPECT_EQ(c2 + 496, mem_pool.end);
  corridor_free(c1);
  // A size of 0 marks a corridor as free. The next request takes the first corridor again, even
  // while the second is in use.
  EXPECT_EQ(mem_pool.corridor1_size, 0u);
  EXPECT_EQ(static_cast<u8*>(corridor_alloc(8)), mem_pool.mto_end);
  corridor_free(c2);
  EXPECT_EQ(mem_pool.corridor2_size, 0u);
}

TEST_F(MemPoolTest, ALevelResetForgetsTheMtoAreaAndBothCorridors) {
  init_kb(1);
  pool_game_alloc(16);
  pool_level_alloc(64);
  pool_mto_alloc(100);
  corridor_alloc(200);
  corridor_alloc(200);
  // Only the 16 bytes of game memory outlive this, so the next level block starts at offset 16.
  pool_level_reset();
  EXPECT_EQ(mem_pool.mto_size, 0u);
  EXPECT_EQ(mem_pool.corridor1_size + mem_pool.corridor2_size, 0u);
  // The next level's arenas get both corridors again (no "3 Cooridors").
  pool_level_alloc(40);
  auto* c1 = static_cast<u8*>(corridor_alloc(80));
  auto* c2 = static_cast<u8*>(corridor_alloc(80));
  // Without an mto area the first corridor starts above the level memory.
  EXPECT_EQ(c1, mem_pool.base + 16 + 40);
  EXPECT_EQ(c2 + 80, mem_pool.end);
  // The space is what lies above the 16 + 40 bytes in use, and it does not shrink when corridors
  // are taken from it.
  EXPECT_EQ(mem_pool.corridor_space, size_t(1024 - 56));
}

TEST_F(MemPoolTest, OnlyTheStartOfACorridorInUseFreesIt) {
  init_kb(1);
  pool_mto_alloc(64);
  auto* c1 = static_cast<u8*>(corridor_alloc(96));
  auto* c2 = static_cast<u8*>(corridor_alloc(96));
  // A corridor is recognised by its exact start address; an address inside it, null or one already
  // freed changes nothing.
  corridor_free(c1 + 8);  // not a corridor: both stay
  corridor_free(nullptr);
  EXPECT_EQ(mem_pool.corridor1_size, 96u);
  EXPECT_EQ(mem_pool.corridor2_size, 96u);
  corridor_free(c2);
  corridor_free(c2);  // freed already: the first corridor stays
  EXPECT_EQ(mem_pool.corridor1_size, 96u);
  EXPECT_EQ(mem_pool.corridor2_size, 0u);
  corridor_free(c1);
  EXPECT_EQ(mem_pool.corridor1_size, 0u);
}

TEST_F(MemPoolTest, ExhaustionIsFatal) {
  init_kb(1);
  // 1025 bytes round up to 1032, more than the 1024 in the pool.
  EXPECT_EXIT(pool_level_alloc(1025), testing::ExitedWithCode(999 & 0xFF), "Out of memory");
  EXPECT_EXIT(pool_game_alloc(2048), testing::ExitedWithCode(999 & 0xFF), "Out of memory");
  // An empty mto area leaves all 1024 bytes to the corridors. After 512 are taken, 520 no longer
  // fit.
  pool_mto_alloc(0);
  corridor_alloc(512);
  EXPECT_EXIT(corridor_alloc(520), testing::ExitedWithCode(999 & 0xFF), "Out of memory");
  corridor_alloc(8);
  // Refused for its number, not its size: 504 bytes are still unused, but both corridors are
  // taken.
  EXPECT_EXIT(corridor_alloc(8), testing::ExitedWithCode(999 & 0xFF), "3 Cooridors not allowed for arena");
  // A damaged length whose rounding would wrap to a small size.
  EXPECT_EXIT(pool_level_alloc(SIZE_MAX - 2), testing::ExitedWithCode(999 & 0xFF), "Out of memory");
}

TEST_F(MemPoolTest, UnusablePoolSizeStopsWithCodeOne) {
  // Zero, a negative size and one whose byte count does not fit in 32 bits. These stop with code
  // 1, unlike running out of memory, which gives 231.
  for (i32 kb : {0, -5, 0x7FFFFFFF}) {
    shell.pool_size_kb = kb;
    EXPECT_EXIT(pool_init(), testing::ExitedWithCode(1), "") << kb;
  }
}

TEST_F(MemPoolTest, StatsGoToTheLogAsSixLines) {
  auto dir = std::filesystem::temp_directory_path() / ("zul_pool_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  shell.development_mode = 1;
  error_log_reset();
  init_kb(1);
  pool_game_alloc(16);
  pool_level_alloc(40);
  pool_mto_alloc(64);
  corridor_alloc(100);  // 104
  corridor_alloc(8);
  pool_stats();
  std::ifstream f("debug.err");
  std::stringstream text;
  text << f.rdbuf();
  // The corridors use 104 + 8 = 112 bytes. Available is 1024 - 16 - 40 - 64 = 904 less those 112,
  // which is 792.
  EXPECT_EQ(text.str(),
            "Total memblock size     1024\n"
            "Total game memory         16\n"
            "Total level memory        40\n"
            "Total mto                 64\n"
            "Used corridor            112\n"
            "Avail corridor           792\n");
  error_log_reset();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}
