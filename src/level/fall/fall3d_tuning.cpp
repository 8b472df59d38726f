// The free fall's tuning by Skill and level, and its two palette effects:
// dimming towards black and whitening towards white.
#include <algorithm>
#include <cmath>

#include "level/fall/fall3d_state.h"
#include "render/palette_fx.h"
#include "shell/float_int.h"

// Turns Skill and level into the fall's tuning, and sends the display a palette scaled by
// brightness, towards black or towards white. The palette passed in is never changed; each effect
// works on a copy.
void fall3d_tuning_set(FallTuning& t, i32 skill, i32 level) {
  constexpr f32 BASE_SPEED = 2000.0f / 17.0f;
  const f32 L = f32(level);
  switch (skill) {
    case 0:
      // Divisions are whole: at level 5 the salvo base is 5 / 5 + 2 = 3, the gap 27 and the pause
      // 48.
      t = {BASE_SPEED * (1.0f + 0.1f * L), 7.5f - L, level / 5 + 2, 32 - level, 63 - 3 * level};
      break;
    case 1:
      t = {BASE_SPEED * (1.0f + 0.2f * L), 6.5f - L, level / 3 + 2, 32 - 3 * level, 63 - 7 * level};
      break;
    case 2:
      t = {BASE_SPEED * (1.0f + L / 3.0f), 5.5f - L, level / 2 + 2, 32 - 5 * level, 63 - 9 * level};
      break;
    default:
      break;
  }
}

namespace {

// Clamped to 0..256, where 256 leaves a colour exactly as it was.
i32 brightness_weight(f32 b) { return to_int_lround(256.0f * std::clamp(b, 0.0f, 1.0f)); }

}  // namespace

void fall3d_palette_dim(f32 b, const u8* palette) {
  const i32 k = brightness_weight(b);
  u8 out[768];
  for (int i = 0; i < 768; ++i) out[i] = u8((palette[i] * k) >> 8);
  palette_services.set(0, 256, out);
}

void fall3d_palette_whiten(f32 b, const u8* palette, int all) {
  const i32 k = brightness_weight(b);
  u8 out[768];
  // At weight 128 a value of 100 becomes (12800 + 32640) >> 8 = 177.
  for (int i = 0; i < 768; ++i) out[i] = u8((palette[i] * k + (256 - k) * 255) >> 8);
  // Unless all is set, colour 0 keeps its own value and does not whiten.
  if (!all) std::copy(palette, palette + 3, out);
  palette_services.set(0, 256, out);
}
