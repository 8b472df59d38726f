// A traverse level of the sample data set (level 3, directory LEVEL3) on
// the headless host: the level's files in a data directory, a language file
// with the loading screen's text, the sound layer, a 600 x 360 view and a
// frame clock of exact 1/30-second frames. The display, the palette and
// the loading bar's presentation are recorders; the frame's outside calls
// can be watched through traverse_services.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "alien/actors/alien_pool.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/traverse/traverse.h"
#include "level/traverse/traverse_services.h"
#include "level/traverse/level_play_fixture.h"
#include "mkdata/arena_writer.h"
#include "mkdata/material_writer.h"
#include "mkdata/sample_arenas.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_data.h"
#include "mkdata/sample_levels.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sample_traverse.h"
#include "render/colour_tree.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/screens/overlay_services.h"

namespace traverse_test {

constexpr int SAMPLE_LEVEL = 2;  // level number 2: directory LEVEL3

// Calls watched through the service records, in order.
inline std::vector<std::string> calls;
inline int presents = 0;

inline std::vector<mkdata::NamedItem> language_entries() {
  mkdata::PropFont font{};
  for (int c = 33; c < 127; ++c) font[size_t(c)] = mkdata::PropGlyph{4, 1, 3, mkdata::Bytes(6 * 3, 5)};
  return {
      {"SYS_PAL", mkdata::Bytes(768, 40)},
      {"F8", mkdata::f8_resource(mkdata::F8Font{})},
      {"FONTSML", mkdata::prop_font_resource(font)},
      {"FONTBIG", mkdata::prop_font_resource(font)},
      {"SND_PUSH", mkdata::wave_image({}, mkdata::pcm16_bytes(std::vector<i16>(256, 2000)))},
      {"LOAD_MSG", mkdata::text_resource("Loading")},
      {"DEM_PLY1", mkdata::text_resource("Demo")},
      {"DEM_PLY2", mkdata::text_resource("Press a key")},
  };
}

class TraverseTest : public LevelPlayTest {
 protected:
  void SetUp() override {
    level_play_setup(8192);
    std::strcpy(shell.traverse_dir, "TRAVERSE");
    shell.level_number = SAMPLE_LEVEL;
    shell.extra_effects = 1;
    font_table = FontTableState{};
    ASSERT_TRUE(dir_.write("MISC/ZULFONT.FTI", mkdata::length_prefixed(mkdata::font_table_payload(language_entries()))));
    font_table_load("MISC\\ZULFONT.FTI");
    write_level_files();

    calls.clear();
    presents = 0;
    palette_services.set = [](int, int, const u8*) {};
    palette_services.store = [](int, int, const u8*) {};
    palette_services.read = [](u8* out) { std::memcpy(out, system_palette, 768); };
    palette_services.wait_vblank = [] {};
    palette_services.display_clear = [] {};
    overlay_services.present_frame = [] { ++presents; };
    TraverseServices& t = traverse_services;
    t.present_frame = [] { calls.push_back("present_frame"); };
    t.present_frame_at = [](int x, int y, int, int) {
      calls.push_back("present_frame_at " + std::to_string(x) + " " + std::to_string(y));
    };
    t.present_fullscreen = [](const u8*) { calls.push_back("present_fullscreen"); };
    t.display_clear = [] {};
    t.palette_brighten = [](int white, int red) {
      calls.push_back("palette_brighten " + std::to_string(white) + " " + std::to_string(red));
    };
    t.palette_flush = [] { calls.push_back("palette_flush"); };
    t.SndUpdate = [](const f32*) { calls.push_back("SndUpdate"); };
    t.FfUpdateFrame = [] { calls.push_back("FfUpdateFrame"); };
    t.wait_keys_released = [] {};
    t.out_of_time_check = [] { calls.push_back("out_of_time_check"); };
    t.frame_clock_step = [] { calls.push_back("frame_clock_step"); };
    t.typed_code_check = [] { calls.push_back("typed_code_check"); };
    t.hero_control = [] { calls.push_back("hero_control"); };
    t.end_level_start = [](const f32*) { calls.push_back("end_level_start"); };
    frame_clock_state_reset();
    fake_ms_ = 0;
    frame_clock.read_ms = [] { return ++fake_ms_; };
    one_step_frames();
  }
  void TearDown() override {
    if (shell.GameMode == MODE_TRAVERSE && arena_table.arenas) traverse_free();
    traverse_services_reset();
    overlay_services_reset();
    level_play_teardown();
  }
  // Frames of exactly one 1/30-second step.
  static void one_step_frames() {
    main_clock.smoothed = 1.0f;
    main_clock.frame_time = 1.0f / 30.0f;
    main_clock.steps = 1;
  }
  // The files of the sample level 3 and those every level shares.
  void write_level_files() {
    std::string error;
    std::vector<std::vector<std::pair<std::string, mkdata::Bytes>>> sets = {
        mkdata::sample_material_files(), mkdata::sample_arena_files(), mkdata::sample_level_files(),
        mkdata::sample_command_files(error), mkdata::sample_traverse_files()};
    ASSERT_TRUE(error.empty()) << error;
    for (const auto& set : sets)
      for (const auto& [name, bytes] : set) {
        const bool other_level = name.find("/LEVEL") != std::string::npos && name.find("/LEVEL3/") == std::string::npos;
        if (other_level) continue;
        ASSERT_TRUE(dir_.write(name, bytes)) << name;
      }
    ASSERT_TRUE(dir_.write("MISC/LOAD_3.LBB", mkdata::sample_loading_picture(3)));
  }
  // Writes the level's overlay file again with `extra` bytes after the end
  // of the named arena's entry, so that it streams in over several frames.
  void pad_overlay_entry(const std::string& name, size_t extra) {
    std::vector<mkdata::OverlayEntry> overlay;
    for (const mkdata::SampleArena& a : mkdata::sample_arenas(3)) {
      if (!a.main) continue;
      const mkdata::Bytes block = mkdata::arena_block_bytes(mkdata::sample_arena_geometry(a));
      mkdata::Bytes payload =
          mkdata::arena_overlay_payload(a.name, a.own_materials, {}, block, mkdata::sample_overlay_named(a.name));
      if (a.name == name) payload.resize(payload.size() + extra, 0);
      overlay.push_back({a.name, payload});
    }
    ASSERT_TRUE(dir_.write("TRAVERSE/LEVEL3/LEVEL3O.MTO", mkdata::overlay_file("LEVEL3O.MTO", overlay)));
  }
  static Arena& arena_named(const char* name) {
    Arena* a = arena_find(name);
    EXPECT_NE(a, nullptr) << name;
    return *a;
  }
  static inline u32 fake_ms_ = 0;
};

}  // namespace traverse_test
