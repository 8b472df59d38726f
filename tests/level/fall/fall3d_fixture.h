// The free fall of the sample data set on the headless host: the FALL3D
// files in a data directory, the sound layer, level memory and frames of
// exactly one 1/30-second step. The palette, the presentation and the
// drawing are recorders, so a frame's logic runs without a display.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "alien/actors/alien_pool.h"
#include "level/fall/fall3d.h"
#include "level/fall/fall3d_state.h"
#include "level/hero/hero.h"
#include "level/traverse/level_play_fixture.h"
#include "mkdata/sample_data.h"
#include "mkdata/sample_fall.h"
#include "mkdata/sample_materials.h"
#include "mkdata/writers.h"
#include "render/colour_tree.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/random.h"

namespace fall_test {

inline int presents = 0;
inline std::vector<u8> last_palette;

class FallTest : public LevelPlayTest {
 protected:
  void SetUp() override {
    level_play_setup(8192);
    shell.level_number = 0;
    language_load({{"FALL_T1", "Steer clear of the missiles"}});
    for (const auto& [name, bytes] : mkdata::sample_material_files())
      if (name.starts_with("FALL3D/")) {
        ASSERT_TRUE(dir_.write(name, bytes)) << name;
      }
    for (const auto& [name, bytes] : mkdata::sample_fall_files()) ASSERT_TRUE(dir_.write(name, bytes)) << name;

    presents = 0;
    // The fall's "black" is the system palette: black here, whatever level
    // ran before in this process.
    std::memset(system_palette, 0, sizeof system_palette);
    last_palette.assign(768, 0);
    palette_services.set = [](int first, int count, const u8* rgb) {
      std::memcpy(last_palette.data() + 3 * first, rgb, size_t(3 * count));
    };
    palette_services.store = [](int, int, const u8*) {};
    palette_services.read = [](u8* out) { std::memcpy(out, system_palette, 768); };
    palette_services.wait_vblank = [] {};
    palette_services.display_clear = [] {};
    fall_services_reset();
    fall_services.present = [] { ++presents; };
    fall_services.ff_update = [] {};
    fall_services.clock_step = [] {};
    hero_play.health = 100;
    game_srand(12345);
    frame_clock_state_reset();
    one_step_frames();
  }
  void TearDown() override {
    if (shell.GameMode == MODE_FREE_FALL && fall.blend) fall3d_shutdown();
    fall_services_reset();
    level_play_teardown();
  }
  // Frames of exactly one 1/30-second step.
  static void one_step_frames() {
    main_clock.smoothed = 1.0f;
    main_clock.frame_time = 1.0f / 30.0f;
    main_clock.steps = 1;
  }
  // Runs frames until the intro is over (the hero is placed for the fall).
  static void through_intro() {
    for (int i = 0; i < FALL_INTRO_TICKS && fall.intro_countdown > 0; ++i) ASSERT_EQ(fall3d_frame(), 0);
    ASSERT_EQ(fall.intro_countdown, 0);
    ASSERT_NE(fall.head, nullptr);
  }
  // Actors of a kind on the main list.
  static int count_kind(u16 kind) {
    int n = 0;
    for (const Alien* a = fall.head; a; a = a->next) n += a->type_index == kind;
    return n;
  }
  static int free_aliens() {
    int n = 0;
    for (const Alien* a = alien_pool.free_list; a; a = a->next) ++n;
    return n;
  }
};

}  // namespace fall_test
