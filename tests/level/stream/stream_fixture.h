// The stream level on the headless host: the sample data's STREAM files in
// a data directory, the sound layer, level memory, a 600 x 360 view and
// frames of exactly 1/30 second. Palettes sent are recorded.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "alien/actors/alien_pool.h"
#include "level/hero/hero.h"
#include "level/stream/stream.h"
#include "level/stream/stream_level.h"
#include "level/traverse/level_play_fixture.h"
#include "mkdata/sample_data.h"
#include "mkdata/sample_materials.h"
#include "mkdata/writers.h"
#include "render/colour_tree.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/random.h"

namespace stream_test {

// The palettes sent, in order.
inline std::vector<std::vector<u8>> palettes;

class StreamTest : public LevelPlayTest {
 protected:
  void SetUp() override {
    level_play_setup(4096);
    config.Skill = 0;
    shell.level_number = 1;
    hero_play.health = 100;
    for (const auto& [name, bytes] : mkdata::sample_material_files())
      if (name.rfind("STREAM/", 0) == 0) {
        ASSERT_TRUE(dir_.write(name, bytes)) << name;
      }
    write_bank(mkdata::sample_stream_bank());
    palettes.clear();
    for (int i = 0; i < 768; ++i) system_palette[i] = u8(i / 3);
    palette_services.set = [](int start, int count, const u8* rgb) {
      std::vector<u8> p(768, 0);
      std::memcpy(p.data() + start * 3, rgb, size_t(count) * 3);
      palettes.push_back(std::move(p));
    };
    palette_services.store = [](int, int, const u8*) {};
    palette_services.read = [](u8* out) { std::memcpy(out, system_palette, 768); };
    palette_services.wait_vblank = [] {};
    palette_services.display_clear = [] {};
    frame_clock_state_reset();
    fake_ms_ = 0;
    frame_clock.read_ms = [] { return fake_ms_ += 34; };
    game_srand(12345);
  }
  void TearDown() override {
    if (shell.GameMode == MODE_STREAM) stream_free();
    level_play_teardown();
  }
  void write_bank(const std::vector<mkdata::NamedItem>& items) {
    ASSERT_TRUE(dir_.write("STREAM/STREAM.BNI", mkdata::length_prefixed(mkdata::bank_payload(items))));
  }
  // The sample bank with one item replaced and moved to the end, where a
  // short item meets the end of the file (or left out when `bytes` is
  // empty).
  void write_bank_with(const std::string& name, const mkdata::Bytes& bytes) {
    std::vector<mkdata::NamedItem> items;
    for (mkdata::NamedItem& item : mkdata::sample_stream_bank())
      if (item.name != name) items.push_back(std::move(item));
    if (!bytes.empty()) items.push_back({name, bytes});
    write_bank(items);
  }
  static void one_step_frames() {
    main_clock.smoothed = 1.0f;
    main_clock.frame_time = 1.0f / 30.0f;
    main_clock.steps = 1;
  }
  void load() {
    stream_load();
    one_step_frames();
  }
  // One frame at 1/30 second; its result.
  static int frame() {
    one_step_frames();
    return stream_run();
  }
  // Frames until the level is over (at most `limit`): how many ran.
  static int frames_to_end(int limit) {
    for (int n = 1; n <= limit; ++n)
      if (frame()) return n;
    return -1;
  }
  static f32 hero_position() { return stream_actor(stream.hero).position; }
  static inline u32 fake_ms_ = 0;
};

}  // namespace stream_test
