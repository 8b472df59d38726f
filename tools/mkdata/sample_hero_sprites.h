// The hero's pictures for the level sprite bank: the animations the hero is
// drawn with, the inventory icons and the noise of the bullet insets, all
// as shape sequences; and the six slide animations that each level's
// animation sound list carries.
#pragma once

#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

// Bank items (each a payload item: a u32 word, then the sequence):
// "K_BANG" .. "K_TRN45", "PICKUPS" (the nine item icons) and "SNIPERGA".
std::vector<NamedItem> sample_hero_sprites();
// The sequences of "K_BSLIDE", "K_FSLIDE", "K_SLIDE", "K_SLIP", "K_SURF"
// and "K_SURFJ" for the animation sound list.
std::vector<NamedItem> sample_hero_slide_anims();

}  // namespace mkdata
