// Level-play tests run in a temporary directory with development mode on
// (so debug.err can be read), a memory pool for level memory and an empty
// arena table.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "level/traverse/arena.h"
#include "level/traverse/level_data.h"
#include "mkdata/level_writer.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/shell_state.h"
#include "support/temp_dir.h"

constexpr int EXIT_BAD_DATA = 999 & 0xFF;

class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_state_clear();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = 2048;
    pool_init();
    shell.development_mode = 1;
    error_log_reset();
    arena_table = ArenaTable{};
  }
  void TearDown() override {
    arena_table = ArenaTable{};
    pool_free();
    mem_heap_forget();
    shell.development_mode = 0;
  }
  // Reads the level data file into level_ (its bytes stay in file_).
  void parse(const mkdata::LevelFile& level) {
    file_ = mkdata::level_data_file(level);
    level_data_parse(std::span<const u8>(file_).subspan(4), "LEVEL7.DTI", pool_level_alloc, level_);
  }
  // ... and builds the arena table from it; returns the start arena.
  Arena* build(const mkdata::LevelFile& level) {
    parse(level);
    return arena_table_build(level_, pool_level_alloc);
  }
  // Everything logged to debug.err so far.
  static std::string log() {
    std::ifstream f("debug.err");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  TempDir dir_{true};
  mkdata::Bytes file_;
  LevelData level_{};
};

// A hot spot with a box.
inline mkdata::LevelHotSpot hot_box(u32 type, i32 id, u32 kind, std::array<f32, 6> box) {
  return {type, id, kind, box, {}};
}
// A generator or pickup hot spot at a position.
inline mkdata::LevelHotSpot hot_named(u32 type, i32 id, std::array<f32, 3> at, const std::string& name) {
  return {type, id, 0, {at[0], at[1], at[2], 0, 0, 0}, name};
}
// A level of the named arenas with the given hot spots, arena 0 the start,
// a 4 x 2 sky.
inline mkdata::LevelFile level_of(std::vector<mkdata::LevelArena> arenas) {
  mkdata::LevelFile f;
  f.name = "LEVEL7.DTI";
  f.panorama_width = 4;
  f.panorama_height = 2;
  f.sky.assign(16, 1);
  f.arenas = std::move(arenas);
  return f;
}
