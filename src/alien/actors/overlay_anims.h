// The aliens' animations from the overlay entry (scripts' PlayAnim and
// LoopAnim, doors' animations, the game's own by name): each is held with
// the name it was found under, since its address lies in the buffer that
// the next entry overwrites. When an entry goes, its animations go with it
// and wait, by name, for the next; once that entry is whole, each is looked
// up in it again, and one the entry lacks is none.
#pragma once

#include "shell/types.h"

struct Alien;

// An animation of the overlay entry for an alien to hold: its address and
// the name to keep with it. While an entry streams in there is no address
// yet and the name waits; once it is whole, a name it lacks gives neither.
struct OverlayAnim {
  const u8* anim;
  const char* name;
};
OverlayAnim overlay_anim_of(const char* name);

// True while the alien's animation waits for an entry streaming in.
bool alien_anim_waits(const Alien& a);

// The entry goes: every alien's animation in the overlay buffer goes with
// it, waiting by its name (one without a name is none).
void alien_overlay_anims_drop();
// The entry is whole: every waiting animation is looked up in it.
void alien_overlay_anims_find();
