// The inset windows of the special-weapon shots: what they draw with.
#pragma once

#include <span>

#include "shell/types.h"

struct Arena;

constexpr i32 INSET_W = 140, INSET_H = 70;
// The three windows' top-left corners in the view, at its top: the scope's
// picture leaves them open.
constexpr i32 INSET_COUNT = 3;
constexpr i32 INSET_X[INSET_COUNT] = {72, 228, 384};
constexpr i32 INSET_Y[INSET_COUNT] = {10, 0, 10};

struct BulletInsets {
  // "SNIPERGA": the noise shown in a window after a miss (a shape
  // sequence of the level's sprite bank).
  std::span<const u8> noise;
  // Draws an arena through the current camera and projector (the level's
  // arena drawing; nothing until the level sets it).
  void (*draw_arena)(Arena& arena);
};

extern BulletInsets bullet_insets;

// Back to nothing to draw with.
void bullet_insets_reset();
// Takes the noise frames from the current bank (level load).
void bullet_insets_load();
