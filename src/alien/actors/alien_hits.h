// Hits that aliens deal and take outside the hero's weapons: area damage
// from an Alien's box, and the marks that hits paint on alien textures.
#pragma once

#include "shell/types.h"

struct Alien;

enum : i32 {
  AREA_HIT_HERO = 0x01,     // mode: the hero, part by part
  AREA_HIT_ALIENS = 0x02,   // mode: the other aliens of the arena
  AREA_HIT_SELF_DIES = 0x01,  // options: the hitter dies when it hit anything
};

// The Alien's box scaled about its centre by its `hit_scale`: the box of
// area hits and touch tests.
void alien_hit_box(const Alien& alien, f32 box[6]);
// Damage from the Alien's box (scaled by its `hit_scale`) to what it
// touches: the hero for every shown part that touches him, and every other
// living alien of the arena that is not inert nor a bullet, whose box
// touches it. 1 when anything was hit, else 0.
i32 alien_area_hit(Alien& alien, i32 mode, i32 damage, i32 options);
// Paints the hole image into the texture of the model face that the last
// direct hit struck (`mark_part`, `mark_face`, `mark_point`), where that
// face's texture allows marks.
void alien_paint_mark(Alien& alien);
