// The front end on the menus' data set with an options bank, movies and
// GIF backdrops of its own. The platform's present, clear and palette and
// the entry points of the other parts are replaced by recorders.
#pragma once

#include <algorithm>

#include "level/hero/hero.h"
#include "shell/menu_fixture.h"
#include "mkdata/flic_writer.h"
#include "render/flic.h"
#include "render/gif.h"
#include "render/palette_fx.h"
#include "shell/files/bank.h"
#include "shell/menus/front_end.h"

namespace front_end_test {

// A palette of one colour in every entry.
inline Palette flat_palette(u8 v) {
  Palette p;
  p.fill(v);
  return p;
}

// An intro picture: palettes A and B, then a stream filling the view with
// one colour.
inline Bytes intro_picture(u8 a, u8 b, u8 colour) {
  const Palette pa = flat_palette(a), pb = flat_palette(b);
  Bytes out(pa.begin(), pa.end());
  out.insert(out.end(), pb.begin(), pb.end());
  const Bytes stream = mkdata::byte_run_pack(Bytes(SCREEN_PIXELS, colour));
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

inline Bytes backdrop_picture(u8 colour) {
  return mkdata::palette_image(flat_palette(90), SCREEN_W, SCREEN_H, Bytes(SCREEN_PIXELS, colour));
}

// A GIF of the given size in one colour, with a palette of value v.
inline Bytes gif_picture(int w, int h, u8 colour, u8 v) {
  std::vector<u8> out;
  const Palette p = flat_palette(v);
  gif_encode(w, h, p, Bytes(size_t(w) * size_t(h), colour).data(), out);
  return out;
}

// A 600 x 360 FLC of `frames` frames, frame i filled with colour first + i.
inline Bytes movie(int frames, u8 first, u8 palette_value) {
  std::vector<mkdata::FlicFrame> f;
  for (int i = 0; i < frames; ++i) f.push_back({Bytes(SCREEN_PIXELS, u8(first + i)), std::nullopt});
  f[0].palette = flat_palette(palette_value);
  return mkdata::write_flic(mkdata::FlicKind::flc, SCREEN_W, SCREEN_H, 50, f);
}

// Calls into other parts and the platform, in order.
inline std::vector<std::string> calls;

class FrontEndTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    calls.clear();
    palettes.clear();
    lastgame_valid = 0;
    load_succeeds = 0;
    benchmark_score = 100.0f;
    FrontEndServices& s = front_end_services;
    s.present_frame = [] { calls.push_back("present"); };
    s.display_clear = [] { calls.push_back("display_clear"); };
    s.pump_messages = [] {};
    s.mouse_update = [] { mouse_updates++; };
    s.save_probe_valid = [](std::string_view path) {
      calls.push_back("probe " + std::string(path));
      return lastgame_valid;
    };
    s.load_game = [](std::string_view path) {
      calls.push_back("load_game " + std::string(path));
      return load_succeeds;
    };
    s.new_game_reset = [] { calls.push_back("new_game_reset"); };
    s.copy_level_files = [](int level) { calls.push_back("copy_level_files " + std::to_string(level)); };
    s.stats_enter = [](int b) { calls.push_back("stats_enter " + std::to_string(b)); };
    s.load_screen_open = [] { calls.push_back("load_screen_open"); };
    s.options_menu_open = [] { calls.push_back("options_menu_open"); };
    s.fall3d_load = [] { calls.push_back("fall3d_load"); };
    s.stream_load = [] { calls.push_back("stream_load"); };
    s.traverse_load = [](int r) { calls.push_back("traverse_load " + std::to_string(r)); };
    s.perf_check = [] {
      calls.push_back("perf_check");
      return benchmark_score;
    };
    s.message_screen = [](std::string_view text) { calls.push_back("message_screen " + std::string(text)); };
    palette_services.set = [](int start, int count, const u8* rgb) {
      if (start == 0 && count == 256) palettes.emplace_back(rgb, rgb + 768);
    };
    palette_services.store = [](int, int, const u8*) {};
    palette_services.read = [](u8* out) { std::fill(out, out + 768, 0); };
    palette_services.wait_vblank = [] {};
    palette_services.display_clear = [] {};
    palette_services.clock_step = frame_clock_step_menu;
    front_end = FrontEndState{};
    mouse_updates = 0;
    // As start-up leaves it: the 64 system colours, black above.
    std::fill(std::begin(system_palette), std::end(system_palette), 0);
    std::fill(system_palette, system_palette + 192, 40);
  }
  void TearDown() override {
    frontend_leave();
    front_end_services_reset();
    palette_services_reset();
    front_end = FrontEndState{};
    bank_forget();
    MenuTest::TearDown();
  }
  // The options bank with the given items; INTRO1A, ZULOPT and MAINSONG
  // unless given.
  void write_bank(std::vector<NamedItem> items = {}) {
    auto has = [&](const char* n) {
      for (const NamedItem& i : items)
        if (i.name == n) return true;
      return false;
    };
    if (!has("INTRO1A")) items.push_back({"INTRO1A", intro_picture(10, 20, 70)});
    if (!has("ZULOPT")) items.push_back({"ZULOPT", backdrop_picture(80)});
    if (!has("MAINSONG")) items.push_back({"MAINSONG", short_wave()});
    ASSERT_TRUE(dir_.write("MISC/OPTIONS.BNI", mkdata::length_prefixed(mkdata::bank_payload(items))));
  }
  // Runs front-end frames until the start-up sequence is over (at most n).
  int run_intro(int n = 2000) {
    int frames = 0;
    while (front_end.intro_step != 0 && frames < n) {
      options_main();
      ++frames;
    }
    return frames;
  }
  // One frame with the given keys newly pressed or down.
  void frame() {
    shell.total_ticks += 1;
    options_main();
  }
  bool called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }

  static inline std::vector<std::vector<u8>> palettes;
  static inline int lastgame_valid = 0;
  static inline int load_succeeds = 0;
  static inline f32 benchmark_score = 100.0f;
  static inline int mouse_updates = 0;
};

}  // namespace front_end_test
