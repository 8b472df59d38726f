// The sound screen (MenuState 2): the effects and music volumes in steps of
// ten percent, heard at once, over the screen's own tune and button sound
// from the option sound list.
#include <algorithm>

#include "platform/sound.h"
#include "platform/soundset.h"
#include "render/screen_buffer.h"
#include "shell/files/config_record.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/menus/menu.h"
#include "shell/menus/options_screens.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"

namespace {

OptionsScreens& os = options_screens;
OptionsServices& svc = options_services;

constexpr int kPointerTop = 61;
constexpr int kRowStep = 46;
constexpr int kFirstRow = 87;
constexpr int kItemDone = 2;
constexpr int kVolumeStep = 10;
constexpr int kBarLeft = 210;
constexpr int kBarWidth = 280;
constexpr int kBarColour = 4;

void button() { SndPlaySingle(os.optbutt, 1); }

// The volume of the selected item moved by `step`, held to 0..100.
void volume_step(int step) {
  i32* volume = os.sound_selected == 0 ? &config.SoundFX : os.sound_selected == 1 ? &config.SoundMusic : nullptr;
  if (!volume) return;
  const i32 value = std::clamp(*volume + step, 0, 100);
  if (value == *volume) return;
  *volume = value;
  config.config_changed = 1;
  SndApplyVolumes();
}

}  // namespace

void sound_options_open() {
  shell.MenuState = MENU_SOUND;
  svc.frontend_music_stop();
  soundset_load_file("MISC\\ZULSOUND.SNI");
  os.optsong = SndFind("OPTSONG");
  os.optbutt = SndFind("OPTBUTT");
  SndPlaySingle(os.optsong, 0);
  os.sound_items = SOUND_ITEMS;
}

void sound_options_screen() {
  if (menu_up_pressed()) {
    os.sound_selected = os.sound_selected == 0 ? os.sound_items - 1 : os.sound_selected - 1;
    button();
  }
  if (menu_down_pressed()) {
    os.sound_selected = os.sound_selected >= os.sound_items - 1 ? 0 : os.sound_selected + 1;
    button();
  }
  const int row = options_pointer_row(kPointerTop, kRowStep);
  if (row >= 0 && row < os.sound_items) os.sound_selected = row;
  if (key_flags.esc_hit) {
    sound_options_close();
    return;
  }
  if (menu_left_pressed()) {
    button();
    volume_step(-kVolumeStep);
  }
  if (menu_right_pressed()) {
    button();
    volume_step(kVolumeStep);
  }
  if (menu_select_pressed()) {
    button();
    if (os.sound_selected == kItemDone) {
      sound_options_close();
      return;
    }
  }

  clear_screen();
  draw_text_centred(0, 31, font_find("SND_TITL"));
  draw_text_centred(0, 350, font_find("SND_INFO"));
  sound_slider_draw(0, "SND_FX", config.SoundFX);
  sound_slider_draw(1, "SND_MUSI", config.SoundMusic);
  sound_item_draw(kItemDone, "SND_DONE");
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  svc.present_frame();
  frame_clock_step_menu();
}

void sound_slider_draw(int i, const char* key, int value) {
  const int r = kFirstRow + kRowStep * i;
  draw_item_scaled(i == os.sound_selected, 4, r, font_find(key));
  // A volume outside 0..100 (from a hand-edited file) is drawn at the end of
  // the bar it is nearest, so the bar stays inside the view.
  const int shown = std::clamp(value, 0, 100);
  fill_rect(kBarColour, kBarLeft, r - 12, kBarLeft + shown * kBarWidth / 100, r - 1);
  draw_text_small(0, 498, r, font_find("SND_100"));
  draw_text_small(0, 175, r, font_find("SND_0"));
}

void sound_item_draw(int i, const char* key) {
  draw_item_centred(i == os.sound_selected, kFirstRow + kRowStep * i, font_find(key));
}

void sound_options_close() {
  shell.MenuState = MENU_OPTIONS;
  SndStopSample(os.optsong);
  soundset_unload_file();
  os.optsong = nullptr;
  os.optbutt = nullptr;
  if (shell.GameMode == MODE_FRONT_END) svc.frontend_music_start();
}
