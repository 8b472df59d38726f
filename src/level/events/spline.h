// Spline keys of scripted flight paths: tension-continuity-bias splines.
// Each key holds a time, a position and its three shape parameters;
// spline_prepare computes every key's incoming and outgoing tangent once,
// before the path is flown, and the path's user interpolates between keys
// with them.
#pragma once

#include "shell/types.h"

struct SplineKey {
  i32 time;  // integer ticks, strictly increasing along the path
  u32 user_word;  // the path's user keeps its own values here and in user_words
  f32 continuity;
  f32 tension;
  f32 bias;
  u32 user_words[2];
  f32 pos[3];
  f32 tangent_in[3];   // written by spline_prepare
  f32 tangent_out[3];  // written by spline_prepare
};

// The tangents of every key; the first key is its own predecessor and the
// last its own successor. A lone key gets no tangents.
void spline_prepare(i32 n, SplineKey* keys);
// The tangents of `cur` between its neighbours.
void spline_key_tangents(const SplineKey& prev, SplineKey& cur, const SplineKey& next);
// With d1 = p1 - p0 and d2 = p2 - p1: out1 = a d1 + b d2, out2 = c d1 + d d2.
void spline_tangent_pair(f32 p0, f32 p1, f32 p2, f32& out1, f32& out2, f32 a, f32 b, f32 c, f32 d);
