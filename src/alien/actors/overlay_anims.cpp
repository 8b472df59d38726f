#include "alien/actors/overlay_anims.h"

#include <functional>
#include <span>

#include "alien/actors/alien_pool.h"
#include "alien/actors/overlay_directory.h"
#include "render/overlay.h"

namespace {

bool in_overlay_area(const u8* p) {
  const std::span<u8> area = overlay_area();
  return p && !area.empty() && std::less_equal<const u8*>()(area.data(), p) &&
         std::less<const u8*>()(p, area.data() + area.size());
}

}  // namespace

OverlayAnim overlay_anim_of(const char* name) {
  if (!name) return {};
  const u8* anim = overlay_entry_find(name);
  return {anim, anim || overlay_remaining() > 0 ? name : nullptr};
}

bool alien_anim_waits(const Alien& a) { return !a.anim && a.anim_name; }

void alien_overlay_anims_drop() {
  for (Alien& a : alien_pool.records) {
    if (!a.alive || !in_overlay_area(a.anim)) continue;
    a.anim = nullptr;
  }
}

void alien_overlay_anims_find() {
  if (overlay_remaining() > 0) return;
  for (Alien& a : alien_pool.records) {
    if (!a.alive || !alien_anim_waits(a)) continue;
    a.anim = overlay_entry_find(a.anim_name);
    if (!a.anim) a.anim_name = nullptr;
  }
}
