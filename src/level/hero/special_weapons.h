// The special weapon in the steady sniper view: the rounds of the shown
// weapon sliding along a path at the edge of the view, and the air strike's
// aim along the scope's line of sight.
//
// The state lives in HeroPlay: `weapon_kind` the shown weapon, `weapon_wanted`
// the one chosen, `burst_left` the rounds shown and `weapon_cooldown` the
// slide position. A shot pushes the rounds one place along (three when the
// last round went), and the weapon fires again only once they have slid back
// to rest.
#pragma once

#include "shell/types.h"

constexpr int WEAPON_ROUNDS = 3;        // rounds shown at most
constexpr f32 WEAPON_SLIDE_END = 3.0f;  // the slide position at the end of the path

// Once a drawn pass: the rounds slide toward rest and are refilled (with
// the reload sound), or, while another weapon is wanted, slide off the path
// until the wanted one is shown; then they are drawn. Nothing advances on
// the second eye of the stereo view.
void special_weapons_frame();

// While the air strike is shown and ready, and the view is not drawn for
// two eyes: whether the scope's line of sight meets an alien in the open
// (HeroDamp `strike_aim_found`, `strike_aim_point`). The level frame
// clears the result after hero control, so the fire key sees the last
// drawn frame's.
void weapon_marker_pass();
