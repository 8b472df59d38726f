// Path following: an Alien carried along a path of the command file, a
// cubic Hermite curve through keys at rising times.
//
// Path record: u32 key count n, then n keys of 40 bytes: s32 time; f32 x,
// y, z; f32 in-tangent x, y, z; f32 out-tangent x, y, z. A path with a
// float that is no number is not followed, like one that does not fit.
#pragma once

#include <array>

#include "shell/types.h"

struct Alien;

constexpr u32 PATH_KEY_BYTES = 40;

// The air strike's flight path: the one path record that does not lie in
// the command file. The level writes it at each launch (count, then up to
// five keys).
constexpr u32 AIRSTRIKE_PATH_KEYS = 5;
extern std::array<u8, 4 + AIRSTRIKE_PATH_KEYS * PATH_KEY_BYTES> airstrike_path;

// The point of the path at time t (no clamping: times outside the keys
// extrapolate the first or last piece). 0, writing nothing, when the path
// does not lie whole in the command file, has fewer than two keys or a
// float that is no number.
i32 path_point_at(const u8* path, f32 t, f32 out[3]);
// The time of the path's last key (0 for a broken path).
i32 path_last_time(const u8* path);
// The time of key k; 0, writing nothing, when the path has no such key.
i32 path_key_time(const u8* path, u32 k, f32& time);
// `pos` := the path point at `path_time` + `path_offset`.
void alien_path_place(Alien& alien);
// One frame along the path: pacing against the hero, the step by
// `path_speed`, holding at `path_stop`, looping or ending, the sideways
// offset and the heading along the path.
void alien_follow_path(Alien& alien);
