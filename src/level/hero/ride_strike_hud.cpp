// The strike craft's sight: the view's centre mark, the cross-hair where
// the bombs will fall and the bombs left, drawn over the view while the
// craft is flown.
#include <cmath>
#include <cstdio>

#include "alien/alien.h"
#include "level/hero/hero.h"
#include "level/hero/ride.h"
#include "level/traverse/traverse.h"
#include "render/rle_shape.h"
#include "shell/float_int.h"
#include "shell/files/font_table.h"

namespace {

constexpr u32 CRAFT_NO_CONTROL = 0x4000000;
constexpr int CENTRE_X = 300, CENTRE_Y = 180;
constexpr int COUNT_RIGHT = 472, COUNT_Y = 56;

void draw_sprite_at(int x, int y, std::span<const u8> image) {
  RleShape shape;
  if (rle_shape_from(image, shape)) draw_shape_at(x, y, &shape);
}

}  // namespace

void hero_strike_hud() {
  const HeroDamp& d = hero_damp;
  const Alien* craft = d.control_alien;
  if (!craft || (alien_flags_word(*craft) & CRAFT_NO_CONTROL)) return;
  const TraverseSprites& sprites = traverse.sprites;
  draw_sprite_at(CENTRE_X, CENTRE_Y, sprites.cross);
  draw_sprite_at(to_int_trunc(d.speed_fwd), to_int_trunc(d.speed_side), sprites.bomb_target);
  char count[16];
  std::snprintf(count, sizeof count, "%d", d.strike_count);
  draw_text_big(0, COUNT_RIGHT - text_width_big(count), COUNT_Y, count);
}
