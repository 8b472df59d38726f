// A level's worth of alien state for one test: a scratch directory (so
// debug.err can be read) with development mode on, an arena table, a fresh
// pool and enemy table, the frame clock at 30 frames a second, and a command
// file assembled from a readable script.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "alien/script/interpreter.h"
#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "mkdata/command_file_writer.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_heap.h"
#include "shell/shell_state.h"
#include "support/temp_dir.h"

constexpr int EXIT_BAD_DATA = 999 & 0xFF;

class AlienTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_state_clear();
    shell.development_mode = 1;
    error_log_reset();
    hero_damp = HeroDamp{};
    alien_pool_build();
    script_state_reset();
    main_clock = FrameClock{};
    main_clock.frame_time = 1.0f / 30.0f;
    main_clock.steps = 1;
    make_arenas({"A1", "A2", "A3"});
  }
  void TearDown() override {
    retired_types_free();
    for (AlienType& t : enemy_table.entries) alien_type_release(t);
    command_file_forget();
    arena_table = ArenaTable{};
    hero_damp = HeroDamp{};
    shell_state_clear();
  }

  void make_arenas(std::initializer_list<const char*> names) {
    arenas_.assign(names.size(), Arena{});
    size_t i = 0;
    for (const char* n : names) std::snprintf(arenas_[i++].name, sizeof(Arena::name), "%s", n);
    arena_table = {arenas_.data(), i32(arenas_.size())};
    hero_damp.current_arena = &arenas_[0];
    hero_damp.neighbour_arena = nullptr;
  }
  Arena& arena(size_t i) { return arenas_[i]; }

  // Assembles the source into a command file and makes it current.
  void load(const mkdata::CommandFileSource& source) {
    std::string error;
    ASSERT_TRUE(mkdata::command_file_image(source, image_, error, &labels_)) << error;
    command_file_set(image_, "TEST.CMI");
  }
  // A command file of one script (no tables).
  void load_script(const std::string& script) {
    mkdata::CommandFileSource source;
    source.base_name = "TEST.CMI";
    source.script = script;
    load(source);
  }
  const u8* at(const std::string& label) const {
    const auto found = labels_.find(label);
    return found == labels_.end() ? nullptr : image_.data() + found->second;
  }
  u32 offset(const std::string& label) const { return u32(at(label) - image_.data()); }

  // An alien of arena 0 whose script starts at the label.
  Alien& scripted(const std::string& label) {
    Alien* a = alien_alloc(&arena(0));
    a->resume = at(label);
    return *a;
  }

  static std::string log_text() {
    std::ifstream f("debug.err");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static bool logged(const std::string& text) { return log_text().find(text) != std::string::npos; }

  TempDir dir_{true};
  std::vector<Arena> arenas_;
  mkdata::Bytes image_;
  std::map<std::string, u32, std::less<>> labels_;
};
