// The option screens and overlays on the menus' data set with every text of
// the sample language file and the sample option sounds. What the screens
// call outside the shell (present, clear, the configuration file, the sound
// pauses, the other screens' openers, the joystick) is recorded, and the
// palette sent to the display is kept where a test can read it back.
#pragma once

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "shell/menu_fixture.h"
#include "mkdata/sample_data.h"
#include "platform/soundset.h"
#include "render/palette_fx.h"
#include "shell/screens/abort_pause.h"
#include "shell/menus/control_screens.h"
#include "shell/screens/loading_bar.h"
#include "shell/run/main_loop.h"
#include "shell/menus/options_screens.h"
#include "shell/screens/overlay_services.h"
#include "shell/menus/perf_check.h"
#include "shell/program.h"

namespace front_end_test {

class OptionsTest : public MenuTest {
 protected:
  std::vector<NamedItem> language() override {
    std::vector<NamedItem> texts = mkdata::sample_texts();
    std::set<std::string> keys;
    for (const NamedItem& t : texts) keys.insert(t.name);
    std::vector<NamedItem> e;
    for (NamedItem& i : language_entries())
      if (!keys.count(i.name)) e.push_back(std::move(i));
    for (NamedItem& t : texts) e.push_back(std::move(t));
    return e;
  }

  void SetUp() override {
    MenuTest::SetUp();
    ASSERT_TRUE(dir_.write("MISC/ZULSOUND.SNI",
                           mkdata::length_prefixed(mkdata::sound_list_payload("ZULSOUND", mkdata::sample_option_sounds()))));
    calls.clear();
    config = config_defaults;
    running_program = Program::swgame;
    main_loop_services_reset();
    options_screens_reset();
    control_screens = ControlScreens{};
    abort_screen = AbortScreen{};
    pause_box = PauseBox{};
    load_progress = LoadProgress{};
    keyboard_state = KeyboardState{};

    OptionsServices& o = options_services;
    o.present_frame = [] { record("present"); };
    o.display_clear = [] { record("display_clear"); };
    o.config_write = [] { record("config_write"); };
    o.SndPauseAll = [] { record("SndPauseAll"); };
    o.SndResumeAll = [] { record("SndResumeAll"); };
    o.frontend_music_start = [] { record("frontend_music_start"); };
    o.frontend_music_stop = [] { record("frontend_music_stop"); };
    o.keymap_screen_open = [] { opened("keymap_screen_open", 5); };
    o.joystick_screen_open = [] { opened("joystick_screen_open", 3); };
    o.mouse_screen_open = [] { opened("mouse_screen_open", 4); };
    o.d3d_options_enter = [] { opened("d3d_options_enter", 14); };
    o.sniper_view_restore = [] { record("sniper_view_restore"); };
    o.textures_flush = [] { record("textures_flush"); };
    o.backdrop_surfaces_remake = [] { record("backdrop_surfaces_remake"); };

    OverlayServices& v = overlay_services;
    v.present_frame = [] { record("present"); };
    v.display_clear = [] { record("display_clear"); };
    v.mouse_update = [] { record("mouse_update"); };
    v.SndPauseAll = [] { record("SndPauseAll"); };
    v.SndResumeAll = [] { record("SndResumeAll"); };
    v.SndStopAll = [] { record("SndStopAll"); };
    v.frontend_leave = [] { record("frontend_leave"); };
    v.options_enter = [](int intro) { record("options_enter " + std::to_string(intro)); };
    v.fall3d_shutdown = [] { record("fall3d_shutdown"); };
    v.traverse_free = [] { record("traverse_free"); };
    v.stream_free = [] { record("stream_free"); };
    v.stats_free = [] { record("stats_free"); };
    v.FinishAbort = [] { record("FinishAbort"); };
    v.sniper_view_restore = [] { record("sniper_view_restore"); };

    ControlScreenServices& c = control_screen_services;
    c.joystick_caps = [](i32& buttons, i32& axes) {
      buttons = stick_buttons;
      axes = stick_axes;
    };
    c.joystick_read = [](u32, f32* axes, u32& buttons) {
      std::copy(stick.axes, stick.axes + 6, axes);
      buttons = stick.buttons;
    };
    c.joystick_axes_setup = [] { record("joystick_axes_setup"); };
    c.force_feedback_init = [] { record("InitForceFeedback"); };

    // The display palette: sends land in `shown`, reads give it back.
    for (int i = 0; i < 768; ++i) shown[size_t(i)] = u8(i * 7);
    palette_services.set = [](int start, int count, const u8* rgb) {
      std::copy(rgb, rgb + 3 * count, shown.begin() + 3 * start);
      record("palette " + std::to_string(start) + " " + std::to_string(count));
    };
    palette_services.read = [](u8* out) { std::copy(shown.begin(), shown.end(), out); };
    std::fill(std::begin(system_palette), std::end(system_palette), 0);
    std::fill(system_palette, system_palette + 192, 40);

    stick = JoystickState{};
    stick_buttons = 10;
    stick_axes = 2;
    shell.GameMode = MODE_FRONT_END;
    shell.MenuState = 0;
  }

  void TearDown() override {
    if (options_screens.perf_texture) perf_test_close();
    abort_close(0);
    soundset_unload_file();
    options_services_reset();
    overlay_services_reset();
    control_screen_services_reset();
    palette_services_reset();
    main_loop_services_reset();
    running_program = Program::swgame;
    config = config_defaults;
    MenuTest::TearDown();
  }

  static void record(const std::string& call) { calls.push_back(call); }
  // A screen opener standing in for the real one: the MenuState it sets.
  static void opened(const std::string& call, u8 menu_state) {
    record(call);
    shell.MenuState = menu_state;
  }
  static bool called(const std::string& call) { return std::count(calls.begin(), calls.end(), call) > 0; }
  static int times(const std::string& call) { return int(std::count(calls.begin(), calls.end(), call)); }

  // One frame of the screen that is open, as the main loop runs it.
  static void run() {
    shell.total_ticks += 1;
    ASSERT_NE(shell.MenuState, 0) << "no screen is open";
    main_loop_services.overlay[shell.MenuState]();
  }
  // The key down (or newly pressed) for one frame, then let go.
  static void hit(u32 KeyFlags::*key) {
    key_flags.*key = 1;
    run();
    key_flags.*key = 0;
    menu_kit.repeat_up = menu_kit.repeat_down = menu_kit.repeat_left = menu_kit.repeat_right = 0;
  }
  // The pointer moved to (x, y): one frame.
  static void point(int x, int y) {
    pointer_state.pointer_x = x;
    pointer_state.pointer_y = y;
    pointer_state.dx = 1;
    run();
    pointer_state.dx = 0;
  }
  // A click where the pointer stands: one frame.
  static void click() {
    pointer_state.buttons = 1;
    run();
    pointer_state.buttons = 0;
  }
  // A key code newly pressed this frame, as the keyboard update leaves it.
  static void key_press(int code) {
    keyboard_state.pressed[code / 32] |= 1u << (code % 32);
    run();
    keyboard_state.pressed[code / 32] = 0;
  }
  // Pixels of colour c inside the rectangle.
  static int count_in(u8 c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += at(x, y) == c;
    return n;
  }
  // Pixels of the big and small fonts (colour 5) on the baseline rows of
  // an item at row y.
  static int text_at(int y) { return count_in_rows(5, y - 4, y); }

  static inline std::vector<std::string> calls;
  static inline std::array<u8, 768> shown{};
  static inline JoystickState stick{};
  static inline i32 stick_buttons = 10;
  static inline i32 stick_axes = 2;
};

}  // namespace front_end_test
