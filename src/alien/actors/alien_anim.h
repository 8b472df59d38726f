// Alien animation: model aliens play vertex animations whose frames move
// the model's vertices, set its reference points and may carry the Alien
// along (root motion); sprite aliens and the explosion step through the
// frames of an animated material.
//
// Animation record (little-endian): f32 rate (frames a second at an
// `anim_speed` of 1); u32 T tracks; u32 F frames; T u32 offsets of the
// track records, counted from the field after the rate; F x 3 f32 root
// motion (model space); u32 R reference-point tracks; R x F x 3 f32 their
// positions, track by track, frame by frame.
//
// Track record: the 16-byte zero-terminated name of the part it drives,
// f32 step, then its data. A step of 0 makes a matrix track: two shift
// bytes (rotation terms, translation terms), the part's base vertices (V x
// 3 f32), then per frame a 3 x 4 matrix of s16 values, a value v with shift
// s standing for v / (32768 >> s). Any other step makes a delta track: the
// base vertices, then records in rising frame order of an s16 frame number
// and V x 3 s8 deltas (times the step), a negative frame number ending the
// list. Records that do not fit the buffer they lie in are not applied, nor
// are floats that are no number: an animation whose rate is none does not
// play, a root motion, reference point, base or step that is none is left
// out.
#pragma once

#include "shell/types.h"

struct Alien;
struct ModelPart;

// The animation sound's play: at the Alien's position, volume 32767,
// reaching 50.
constexpr u32 ANIM_SOUND_FLAGS = 0x1000E;

// One frame of the Alien's animation (or, for a box type or the explosion,
// of its animated material), with the animation's frame sound.
void alien_animate(Alien& alien);
// 1 when the record lies whole in its buffer and plays forward (a rate
// above 0), so that an animation started from it comes to its end.
i32 alien_anim_playable(const u8* anim);
// Applies n frame steps of the model animation.
void alien_anim_frames(Alien& alien, const u8* anim, i32 n);
// Sets the part's vertices to frame `frame` of a matrix track; 0 when the
// track does not fit its buffer or its shifts are out of range.
i32 alien_apply_matrix_track(i32 frame, ModelPart& part, const u8* track);
// One frame of a sprite alien: the frame of its material by time.
void alien_sprite_animate(Alien& alien);
// The frame count of an animated material's flags word (at least 1).
i32 material_frame_count(u32 flags);
// Brings `anim_frame` and `anim_pos` of a sprite alien back by whole rounds
// of `frames`; a negative frame becomes 0 (and the position 0).
void alien_sprite_frame_wrap(Alien& alien, i32 frames);
