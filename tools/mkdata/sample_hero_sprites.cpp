#include "mkdata/sample_hero_sprites.h"

#include <algorithm>
#include <string>

#include "mkdata/sample_materials.h"
#include "mkdata/shape_sequence_writer.h"
#include "mkdata/shape_writer.h"

namespace mkdata {

namespace {

// The hero is about 5.5 units tall (his box reaches 5.5 over his feet), some
// 160 pixels seen from the camera's usual distance behind him. The level
// draws his frames with their hot spot 101 pixels over the point of his feet
// on the screen, so the hot spot sits 101 rows over the frame's bottom row:
// his boots stand on the floor under him.
constexpr int HERO_W = 44, HERO_H = 160;
constexpr int FEET_BELOW_HOT_SPOT = 101;
// Colours of the level palette: a green suit, skin, dark hair and boots, a
// rust belt.
constexpr u8 SUIT = RAMP_SLIME.base + 7, SUIT_SHADE = RAMP_SLIME.base + 4, SKIN = RAMP_BRICK.base + 21,
             BOOT = RAMP_DARK.base + 3, BELT = RAMP_RUST.base + 5, HAIR = RAMP_BRICK.base + 3, FLASH = 190;
constexpr int ICON = 24;

// The hero from behind: head, suit with arms, belt and two legs whose lower
// halves swing with the frame.
Bytes hero_frame(int frame, int frames) {
  std::vector<u8> p(HERO_W * HERO_H, 0);
  auto fill = [&](int x0, int y0, int x1, int y1, u8 c) {
    for (int y = std::max(y0, 0); y < std::min(y1, HERO_H); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, HERO_W); ++x) p[size_t(y * HERO_W + x)] = c;
  };
  fill(15, 0, 29, 24, HAIR);  // the back of his head
  fill(13, 10, 15, 16, SKIN);  // ears
  fill(29, 10, 31, 16, SKIN);
  fill(18, 24, 26, 30, SKIN);  // neck
  fill(8, 30, 36, 92, SUIT);  // body with shaded sides
  fill(8, 30, 10, 92, SUIT_SHADE);
  fill(34, 30, 36, 92, SUIT_SHADE);
  fill(2, 32, 8, 86, SUIT_SHADE);  // arms
  fill(36, 32, 42, 86, SUIT_SHADE);
  fill(2, 86, 8, 94, SKIN);  // hands
  fill(36, 86, 42, 94, SKIN);
  fill(8, 88, 36, 94, BELT);
  const int swing = frames > 1 ? (frame * 8 / frames) - 4 : 0;
  fill(10, 94, 20, 124, SUIT);  // thighs
  fill(24, 94, 34, 124, SUIT);
  fill(10 + swing, 124, 20 + swing, 146, SUIT);  // shins and boots, swinging
  fill(24 - swing, 124, 34 - swing, 146, SUIT);
  fill(9 + swing, 146, 21 + swing, HERO_H, BOOT);
  fill(23 - swing, 146, 35 - swing, HERO_H, BOOT);
  return write_rle_shape(HERO_W, HERO_H, HERO_W / 2, HERO_H - 1 - FEET_BELOW_HOT_SPOT, p);
}

Bytes hero_anim(int frames) {
  std::vector<Bytes> shapes;
  for (int f = 0; f < frames; ++f) shapes.push_back(hero_frame(f, frames));
  return write_shape_sequence(shapes);
}

// The muzzle flash: a star that changes with the frame.
Bytes flash_anim() {
  std::vector<Bytes> shapes;
  for (int f = 0; f < 4; ++f) {
    std::vector<u8> p(8 * 8, 0);
    for (int k = 0; k < 8; ++k) {
      p[size_t(k * 8 + 3 + (f & 1))] = FLASH;
      p[size_t((3 + (f >> 1)) * 8 + k)] = FLASH;
    }
    shapes.push_back(write_rle_shape(8, 8, 4, 4, p));
  }
  return write_shape_sequence(shapes);
}

// Item icon n (0..8): a framed square of its own colour with n + 1 dots.
Bytes icon(int n) {
  std::vector<u8> p(ICON * ICON, 0);
  for (int y = 0; y < ICON; ++y)
    for (int x = 0; x < ICON; ++x) {
      const bool edge = x == 0 || y == 0 || x == ICON - 1 || y == ICON - 1;
      p[size_t(y * ICON + x)] = edge ? 1 : u8(80 + 12 * n);
    }
  for (int d = 0; d <= n; ++d) p[size_t((4 + 2 * (d / 5)) * ICON + 4 + 3 * (d % 5))] = 15;
  return write_rle_shape(ICON, ICON, 0, 0, p);
}

// Inset noise: four frames of speckles from a fixed generator.
Bytes noise_anim() {
  u32 state = 12345;
  std::vector<Bytes> shapes;
  for (int f = 0; f < 4; ++f) {
    std::vector<u8> p(32 * 16);
    for (u8& c : p) {
      state = state * 214013 + 2531011;
      c = u8(16 + ((state >> 16) & 15));
    }
    shapes.push_back(write_rle_shape(32, 16, 16, 8, p));
  }
  return write_shape_sequence(shapes);
}

struct AnimSize {
  const char* name;
  int frames;
};

// Enough frames for every frame the animation driver names (footsteps at
// 13 and 17, the jump's 16, the item thrown at frame 8).
constexpr AnimSize BANK_ANIMS[] = {
    {"K_BANG", 8},   {"K_BFLIP", 8},  {"K_CHUTE", 6},  {"K_CHUTEC", 4}, {"K_CRASHL", 10}, {"K_FALL", 4},
    {"K_FLOATC", 6}, {"K_HANG", 16},  {"K_IDLE", 12},  {"K_JUMP", 16},  {"K_LAND", 5},    {"K_LOOKD", 7},
    {"K_LOOKU", 7},  {"K_RJMP", 16},  {"K_RUN", 20},   {"K_RUNFIR", 20}, {"K_SHOT", 6},   {"K_SIDE", 8},
    {"K_SPWEP", 12}, {"K_STILL", 4},  {"K_TAKEOF", 10}, {"K_TRN45", 8},
};
constexpr AnimSize SLIDE_ANIMS[] = {{"K_BSLIDE", 6}, {"K_FSLIDE", 6}, {"K_SLIDE", 6},
                                    {"K_SLIP", 4},   {"K_SURF", 8},   {"K_SURFJ", 8}};

}  // namespace

std::vector<NamedItem> sample_hero_sprites() {
  std::vector<NamedItem> items;
  for (const AnimSize& a : BANK_ANIMS) items.push_back({a.name, bank_payload_item(hero_anim(a.frames))});
  items.push_back({"K_MUZZF", bank_payload_item(flash_anim())});
  std::vector<Bytes> icons;
  for (int n = 0; n < 9; ++n) icons.push_back(icon(n));
  items.push_back({"PICKUPS", bank_payload_item(write_shape_sequence(icons))});
  items.push_back({"SNIPERGA", bank_payload_item(noise_anim())});
  return items;
}

std::vector<NamedItem> sample_hero_slide_anims() {
  std::vector<NamedItem> items;
  for (const AnimSize& a : SLIDE_ANIMS) items.push_back({a.name, hero_anim(a.frames)});
  return items;
}

}  // namespace mkdata
