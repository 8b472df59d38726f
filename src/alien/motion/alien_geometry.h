// Geometry helpers of the alien commands: crossings of lines in a plane of
// two axes, quadratic roots, points beside an Alien, turning by steps and
// the world centre of a model part.
#pragma once

#include "shell/types.h"

struct Alien;

// The parameter t along the line c + t (d - c) at which it crosses the
// line through the segment a..b, using coordinates i and j only; -1.0 when
// the two are parallel.
f32 line_param_2d(const f32 a[3], const f32 b[3], const f32 c[3], const f32 d[3], int i, int j);
// The roots of a t^2 + b t + c: 1 with t1 = (sqrt(D) - b) / 2a and t2 =
// (-b - sqrt(D)) / 2a (either output may be none); 0, writing nothing,
// when D = b^2 - 4ac is negative. With a = 0 the one root of the linear
// equation is given as both (0 when b is 0 too).
i32 solve_quadratic(f32 a, f32 b, f32 c, f32* t1, f32* t2);
// The point at `offset` from the Alien turned by its heading:
// (x - ox cos - oy sin, y - oy cos - ox sin, z + oz).
void alien_offset_point(const Alien& alien, const f32 offset[3], f32 out[3]);
// `current` moved toward `target` the short way round by at most `step`,
// wrapped into 0..360; the target itself when it lies within the step.
f32 turn_toward(f32 target, f32 current, f32 step);
// The world position of the mean of the named part's vertices; the
// Alien's position when its type has no such part.
void part_centre_world(Alien& alien, const char* part_name, f32 out[3]);
