// The menus on a small data set of their own: a language file with a blocky
// font, the menu texts, the arrow and the click, the sound layer on the
// headless host, a 600 x 360 view and a frame clock whose frames last
// exactly 1/30 second.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mkdata/sound_writer.h"
#include "mkdata/writers.h"
#include "platform/sound_layer_fixture.h"
#include "render/screen_buffer.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/menus/menu.h"
#include "shell/input/pointer.h"

namespace front_end_test {

using mkdata::Bytes;
using mkdata::NamedItem;
using mkdata::Palette;

// Every printable character a 3-wide block, 5 rows above the baseline and 1
// below, in colour 5.
inline mkdata::PropFont block_font() {
  mkdata::PropFont f{};
  for (int c = 33; c < 127; ++c) f[size_t(c)] = mkdata::PropGlyph{4, 1, 3, Bytes(6 * 3, 5)};
  return f;
}

// An arrow of one pixel in colour 7 with its hot spot on it.
inline Bytes one_pixel_arrow() {
  Bytes arrow(12, 0);
  put_u32le(arrow.data() + 8, 8);
  for (u8 b : {1, 0, 1, 0, 0, 0, 0, 0, 0, 7, 254, 255}) arrow.push_back(b);
  return arrow;
}

inline Bytes short_wave() { return mkdata::wave_image({}, mkdata::pcm16_bytes(std::vector<i16>(256, 2000))); }

inline std::vector<NamedItem> language_entries() {
  std::vector<NamedItem> e = {
      {"SYS_PAL", Bytes(768, 40)},
      {"F8", mkdata::f8_resource(mkdata::F8Font{})},
      {"FONTSML", mkdata::prop_font_resource(block_font())},
      {"FONTBIG", mkdata::prop_font_resource(block_font())},
      {"ARROW", one_pixel_arrow()},
      {"SND_PUSH", short_wave()},
      {"OPT0", mkdata::text_resource("Continue")},
      {"OPT1", mkdata::text_resource("New game")},
      {"OPT2", mkdata::text_resource("Load game")},
      {"OPT3", mkdata::text_resource("Options")},
      {"OPT4", mkdata::text_resource("Quit")},
      {"FAIL486", mkdata::text_resource("Too slow")},
      {"MSG_A", mkdata::text_resource("A")},
      {"MSG_B", mkdata::text_resource("B")},
      {"MSG_C", mkdata::text_resource("C")},
      {"MSG_D", mkdata::text_resource("D")},
      {"MSG_E", mkdata::text_resource("E")},
      {"TWO", mkdata::text_resource("Upper\\nLower\\nDropped")},
      {"LONG", mkdata::text_resource("0123456789012345678901234567890123456789")},
  };
  return e;
}

class MenuTest : public SoundLayerTest {
 protected:
  void SetUp() override {
    SoundLayerTest::SetUp();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = 4096;
    pool_init();
    screen_buffer_init();
    clear_screen();
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", dir_.path().c_str());
    std::snprintf(config.hddata, sizeof config.hddata, "%s", dir_.path().c_str());
    font_table = FontTableState{};
    ASSERT_TRUE(dir_.write("MISC/ZULFONT.FTI", mkdata::length_prefixed(mkdata::font_table_payload(language()))));
    font_table_load("MISC\\ZULFONT.FTI");
    menu_sounds_load();
    menu_kit = MenuKit{};
    key_flags = KeyFlags{};
    pointer_state = PointerState{};
    frame_clock_state_reset();
    shell.frame_limiter = 1;
    shell.total_ticks = 1;
    fake_ms_ = 0;
    frame_clock.read_ms = [] { return ++fake_ms_; };
  }
  void TearDown() override {
    font_table = FontTableState{};
    screen_buffer_release();
    pool_free();
    mem_heap_forget();
    frame_clock_state_reset();
    SoundLayerTest::TearDown();
  }
  // The entries of the language file the test runs with.
  virtual std::vector<NamedItem> language() { return language_entries(); }
  static u8 at(int x, int y) { return ScreenBuffer[y * SCREEN_PITCH + x]; }
  // Pixels of colour c in rows y0..y1 of the view.
  static int count_in_rows(u8 c, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = 0; x < SCREEN_W; ++x) n += at(x, y) == c;
    return n;
  }
  // A fatal error in a death test: without a window the error page does not
  // wait for a key.
  template <typename F>
  static void fatal(F f) {
    platform_window.window = nullptr;
    f();
  }
  static inline u32 fake_ms_ = 0;
};

}  // namespace front_end_test
