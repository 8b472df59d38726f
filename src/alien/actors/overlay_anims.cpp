/*
 * Keeps each alien's `anim` in step with the overlay buffer. Dropping clears pointers into the
 * buffer but leaves `anim_name`; finding turns such a left-over name back into an address.
 */
#include "alien/actors/overlay_anims.h"

#include <span>

#include "alien/actors/alien_pool.h"
#include "alien/actors/overlay_directory.h"
#include "level/traverse/arena.h"
#include "render/overlay.h"
#include "shell/bytes.h"

namespace {

bool in_overlay_area(const u8* p) {
  const std::span<u8> area = overlay_area();
  return points_into<u8>(p, area.data(), area.size());
}

// Calls f on every Alien that may hold an animation: the pool's living
// ones and each arena's own script actor.
template <typename F>
void each_alien(F f) {
  for (Alien& a : alien_pool.records)
    if (a.alive) f(a);
  for (i32 i = 0; i < arena_table.count; ++i) f(arena_table.arenas[i].script_alien);
}

}  // namespace

OverlayAnim overlay_anim_of(const char* name) {
  if (!name) return {};
  const u8* anim = overlay_entry_find(name);
  // A null address with a kept name is the pair alien_anim_waits tests for.
  return {anim, anim || overlay_remaining() > 0 ? name : nullptr};
}

bool alien_anim_waits(const Alien& a) { return !a.anim && a.anim_name; }

void alien_overlay_anims_drop() {
  each_alien([](Alien& a) {
    if (in_overlay_area(a.anim)) a.anim = nullptr;
  });
}

void alien_overlay_anims_find() {
  if (overlay_remaining() > 0) return;
  each_alien([](Alien& a) {
    if (!alien_anim_waits(a)) return;
    a.anim = overlay_entry_find(a.anim_name);
    // Clearing the name ends the wait, so later calls don't search for it again.
    if (!a.anim) a.anim_name = nullptr;
  });
}
