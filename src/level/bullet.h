// The hero's special-weapon shots: at most three under way at once, each
// with its own flight behaviour and inset view.
#pragma once

#include <array>

#include "shell/types.h"

constexpr int BULLET_COUNT = 3;

enum BulletState : i32 {
  BULLET_FREE = 0,
  BULLET_FLYING = 1,
};

struct Bullet {
  i32 state;  // BulletState; 0 = the entry is free
  i32 kind;   // WeaponKind: 1 to 4 for the shots that fly
  f32 pos[3];
};

extern std::array<Bullet, BULLET_COUNT> bullets;

// Fires the selected special weapon (the sniper view's fire key).
void bullet_fire();
// One frame of a shot in use.
void bullet_update(Bullet& bullet);
// A lobbed grenade that has just touched ground follows the path from now
// on (the scripts of the face groups it hits call this).
void bullet_switch_behaviour(const u8* path);
