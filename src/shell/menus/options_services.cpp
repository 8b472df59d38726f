// The option screens' shared state, the record of what they call outside the
// shell, and the pointer rule they all follow.
#include <algorithm>

#include "d3d/backdrop_surfaces.h"
#include "d3d/options_d3d.h"
#include "d3d/texture.h"
#include "level/hero/sniper.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "shell/files/config_file.h"
#include "shell/menus/control_screens.h"
#include "shell/menus/front_end.h"
#include "shell/menus/options_screens.h"
#include "shell/input/pointer.h"

// Zeroed storage shared by the option screens, which reach outside routines through a replaceable
// table of pointers and turn pointer movement into a row number.
OptionsScreens options_screens{};

namespace {

// Entries are matched by position to the fields of OptionsServices; all have to follow its order,
// as two swapped routines of the same type would still compile.
const OptionsServices game_services = {
    present_frame,        display_clear,       config_write,        SndPauseAll,         SndResumeAll,
    frontend_music_start, frontend_music_stop, keymap_screen_open,  joystick_screen_open,
    mouse_screen_open,    d3d_options_enter,   sniper_view_restore, textures_flush,      backdrop_surfaces_remake,
};

constexpr int kPointerMaxX = 590;
constexpr int kPointerMaxY = 350;

}  // namespace

OptionsServices options_services = game_services;

void options_services_reset() { options_services = game_services; }

void options_screens_reset() { options_screens = OptionsScreens{}; }

int options_pointer_row(int top, int spacing) {
  PointerState& p = pointer_state;
  // A resting pointer gives no row, so it cannot undo a selection made with the keys.
  if (p.dx == 0 && p.dy == 0 && p.buttons == 0) return -1;
  p.pointer_x = std::min(p.pointer_x, kPointerMaxX);
  p.pointer_y = std::min(p.pointer_y, kPointerMaxY);
  // With top 23 and spacing 36, y 350 gives row 9 and y 10 gives row 0, so callers check the upper
  // bound themselves.
  return (p.pointer_y - top) / spacing;
}
