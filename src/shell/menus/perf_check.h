// The start-up benchmark the front end runs on slow machines: the grid of
// rotating textured triangles of the performance test, in stripes of a blue
// ramp lent to colours 240-255 meanwhile, drawn unthrottled
// for up to ten seconds, or until the score has settled (after at least
// three seconds, within 5 % over one second).
#pragma once

#include "render/material.h"
#include "shell/types.h"

constexpr int BENCHMARK_TEXTURE_SIDE = 256;

struct Benchmark {
  u8* texture;  // 256 x 256 bytes while the benchmark runs
  Material material;
  f32 elapsed;   // seconds
  f32 sum;       // of the frame factors
  i32 count;     // frames measured
  f32 window;    // seconds since the score was last compared
  f32 previous;  // score at the last comparison
  f32 score;
  f32 angle;  // of the triangles, degrees; kept from one frame to the next
};

extern Benchmark benchmark;

// Draws the test until its score is known and gives the score (125 divided
// by the average frame length in 1/30 seconds); the machine passes with
// 30.0 or more.
f32 perf_check();
// One frame of the triangle grid (d3dgame leaves the triangles out and
// only turns the grid).
void perf_check_frame();

// The grid the benchmark and the performance test draw: 8 rows of 12
// triangles with `material`, turned by `angle` degrees, which then moves on
// by 3 degrees. d3dgame hands the triangles to the device (the material
// needs its texture: perf_grid_texture_acquire).
void perf_grid_draw(Material& material, f32& angle);
// d3dgame: the grid material's texture, made in the colours of the palette
// now set, and given back; the texture palette it replaced is kept in
// `saved_palette` (768 bytes) meanwhile. Nothing in swgame.
void perf_grid_texture_acquire(Material& material, u8* saved_palette);
void perf_grid_texture_release(Material& material, const u8* saved_palette);
