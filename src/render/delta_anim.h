// Animated textures: delta frames stored behind a texture's pixels, applied
// in turn to move the picture to a new frame position.
//
// Behind the pixels: f32 current frame position, then 2 x frame-count u32
// offsets (the frames' run lists, then their data blocks, counted from the
// byte behind the f32). A run list: u16 skip (in 4-byte units), u16 run
// count, then per run a u8 copy length (4-byte units, taken from the data
// block) and, except after the last run, a u8 skip.
#pragma once

#include <span>

#include "render/material.h"

// Moves the animation to `position` (added to the current one when
// `relative`), wrapped into [0, frames), applying every frame passed.
// Broken animation data stops the program ("Error in data in <material>").
void delta_anim_advance(Material& material, int relative, f32 position);
// Applies one frame: copies runs of the data block into the destination.
// False, with nothing read or written outside the three spans, when the run
// list or the data block is too short or a run passes the destination.
bool delta_frame_apply(std::span<u8> destination, std::span<const u8> runs, std::span<const u8> data);
