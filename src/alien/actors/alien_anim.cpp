/*
 * Advances the animation of aliens by the frame time and poses their models from animation
 * records. alien_animate picks one of three ways: a sprite's frame counter, the explosion's
 * material frames, or a record whose tracks drive the model parts. For a record, anim_pos moves on
 * in fractions and alien_anim_frames then brings anim_frame up to it one frame at a time, since
 * delta tracks build on the vertices left by the frame before. The pose is written into the parts
 * and reference points of the alien's type, so aliens pointing to the same type share it. Records
 * are checked against the buffer that holds them before their data is read.
 */
#include "alien/actors/alien_anim.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "platform/sound.h"
#include "render/material.h"
#include "render/model.h"
#include "render/overlay.h"
#include "shell/files/bank.h"
#include "shell/bytes.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/files/name_compare.h"

namespace {

constexpr size_t TRACK_NAME = 16;
// The name is followed by the track's f32 step.
constexpr size_t TRACK_HEADER = TRACK_NAME + 4;
constexpr size_t MATRIX_FRAME = 24;  // 12 s16
constexpr size_t VERTEX_BYTES = 12;
constexpr i32 FRAME_STEPS_MAX = 1000;  // frame steps one animate call replays at most
constexpr f32 ANIM_SOUND_REACH = 50.0f;

// The bytes from p to the end of the buffer it lies in (the overlay entry,
// the command file or the current bank, which keeps the level's shared
// animations); empty when it lies in none.
std::span<const u8> buffer_from(const u8* p) {
  if (!p) return {};
  const auto inside = [p](const u8* base, size_t size) { return points_into(p, base, size); };
  const std::span<u8> overlay_bytes = overlay_payload();
  if (inside(overlay_bytes.data(), overlay_bytes.size()))
    return {p, size_t(overlay_bytes.data() + overlay_bytes.size() - p)};
  if (inside(command_file.image, command_file.size)) return {p, size_t(command_file.image + command_file.size - p)};
  if (inside(bank.payload, bank.size)) return {p, size_t(bank.payload + bank.size - p)};
  return {};
}

// An animation record read and checked against its buffer.
struct Anim {
  // Begins at the record itself, so offsets into it count from the record's first byte.
  std::span<const u8> bytes;
  f32 rate;
  u32 tracks, frames, refs;
  size_t roots_at, refs_at;  // offsets in `bytes`
};

// The layout is rate, track count and frame count, then a u32 offset per track, a root vector per
// frame, the reference count and the reference vectors. With 2 tracks and 10 frames the roots
// start at 20, the reference count is at 140 and its vectors start at 144.
bool read_anim(const u8* p, Anim& a) {
  a.bytes = buffer_from(p);
  ByteReader r(a.bytes);
  a.rate = r.f32_finite();
  a.tracks = r.u32_();
  a.frames = r.u32_();
  // The product is taken in 64 bits so that a huge track count cannot wrap round and pass the
  // check.
  if (!r.ok || a.frames == 0 || !range_ok(r.pos, u64(a.tracks) * 4, a.bytes.size())) return false;
  a.roots_at = r.pos + size_t(a.tracks) * 4;
  if (!range_ok(a.roots_at, u64(a.frames) * VERTEX_BYTES + 4, a.bytes.size())) return false;
  r.seek(a.roots_at + size_t(a.frames) * VERTEX_BYTES);
  a.refs = r.u32_();
  a.refs_at = r.pos;
  // Points beyond ALIEN_REF_POINTS are never read by alien_anim_frames, so they need not fit.
  const u32 used = std::min<u32>(a.refs, ALIEN_REF_POINTS);
  return r.ok && range_ok(a.refs_at, u64(used) * a.frames * VERTEX_BYTES, a.bytes.size());
}

// False, with `out` unchanged, when a value is no number.
bool read_vec(const u8* p, f32 out[3]) {
  f32 v[3];
  for (int k = 0; k < 3; ++k) v[k] = get_f32le(p + 4 * k);
  if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return false;
  std::memcpy(out, v, sizeof v);
  return true;
}

// The track record that drives the part, or none.
std::span<const u8> track_for(const Anim& a, const char* part_name) {
  for (u32 t = 0; t < a.tracks; ++t) {
    // The offset table starts at byte 12, and its offsets count from byte 4 of the record: a
    // stored 140 means byte 144.
    const u64 at = 4 + u64(get_u32le(a.bytes.data() + 12 + 4 * size_t(t)));
    // An offset outside the buffer drops just this track; the others can still match.
    if (!range_ok(at, TRACK_HEADER, a.bytes.size())) continue;
    const char* name = reinterpret_cast<const char*>(a.bytes.data() + at);
    // The name must also end within its 16 bytes, or the track is passed over.
    if (name_equal_n(name, part_name, int(TRACK_NAME)) && std::memchr(name, 0, TRACK_NAME))
      return a.bytes.subspan(size_t(at));
  }
  return {};
}

// Drops the const of the model's vertices, so a part that is posed must keep them in writable
// memory.
f32* part_vertices(ModelPart& part) { return const_cast<f32*>(&part.vertices[0][0]); }

// False, with the vertices unchanged, when a value is no number.
bool set_base(ModelPart& part, const u8* base) {
  const i32 n = 3 * part.vertex_count;
  // All values are checked before the first is written, so a bad base cannot leave the part half
  // changed.
  for (i32 i = 0; i < n; ++i)
    if (!std::isfinite(get_f32le(base + 4 * size_t(i)))) return false;
  f32* v = part_vertices(part);
  for (i32 i = 0; i < n; ++i) v[i] = get_f32le(base + 4 * size_t(i));
  return true;
}

void part_bounds_update(ModelPart& part) {
  // The first three bounds are the minimum and the last three the maximum; a part without vertices
  // gets zeros.
  for (int k = 0; k < 3; ++k) part.bounds[k] = part.bounds[3 + k] = part.vertex_count ? part.vertices[0][k] : 0.0f;
  for (i32 i = 1; i < part.vertex_count; ++i)
    for (int k = 0; k < 3; ++k) {
      part.bounds[k] = std::min(part.bounds[k], part.vertices[i][k]);
      part.bounds[3 + k] = std::max(part.bounds[3 + k], part.vertices[i][k]);
    }
}

// Frame k of a delta track: frame 0 is the base; any other frame adds its
// record's deltas to the vertices as they stand. True when they changed.
bool apply_delta_track(i32 k, ModelPart& part, std::span<const u8> track, f32 step) {
  const size_t base_bytes = size_t(part.vertex_count) * VERTEX_BYTES;
  if (track.size() < TRACK_HEADER + base_bytes) return false;
  if (k == 0) return set_base(part, track.data() + TRACK_HEADER);
  // A record is a 16-bit frame number and one signed byte per coordinate. For 10 vertices the base
  // takes 120 bytes, so records start at 140 and are 32 bytes long.
  const size_t record = 2 + size_t(part.vertex_count) * 3;
  for (size_t at = TRACK_HEADER + base_bytes; at + 2 <= track.size(); at += record) {
    const i16 frame = i16(get_u16le(track.data() + at));
    // The search relies on records in rising frame order: a later frame number means that k has
    // none and the pose stays. A negative number ends the list.
    if (frame < 0 || frame > k) return false;
    if (at + record > track.size()) return false;
    if (frame < k) continue;
    f32* v = part_vertices(part);
    // A delta of -50 with a step of 0.01 moves the coordinate by -0.5. Applying a frame twice or
    // leaving one out would shift the pose until frame 0 sets the base again.
    for (size_t i = 0; i < size_t(part.vertex_count) * 3; ++i) v[i] += f32(i8(track[at + 2 + i])) * step;
    return true;
  }
  return false;
}


void play_anim_sound(Alien& a) {
  // The reach goes through an integer parameter, so the bits of the float are passed and not its
  // rounded value.
  SndPlayAt(nullptr, SndFind(a.anim_sound), ANIM_SOUND_FLAGS, a.pos, nullptr, nullptr, 32767, 1.0f,
            std::bit_cast<i32>(ANIM_SOUND_REACH));
  // Cleared so that the sound plays once, even when the animation loops.
  a.anim_sound = nullptr;
}

// The explosion effect steps through the frames of its first material and
// frees itself at the end unless it keeps its last frame.
void explosion_animate(Alien& a) {
  const AlienType& t = *a.type;
  const Material* m = t.materials && t.material_count > 0 ? t.materials[0] : nullptr;
  const i32 frames = m ? material_frame_count(m->flags) : 1;
  a.anim_pos += frame_factor();
  const bool keep = a.flags[1] & AF1_KEEP_LAST_FRAME;
  if (a.anim_pos < f32(frames))
    a.anim_frame = i16(to_int_trunc(a.anim_pos));
  else if (keep)
    a.anim_frame = i16(frames - 1);
  else
    alien_free(&a);
}

}  // namespace

i32 material_frame_count(u32 flags) {
  // The frame count is in the upper 16 bits, and 0 there counts as one frame: 0x00080001 gives 8.
  const i32 n = i32(flags >> 16);
  return n > 0 ? n : 1;
}

// Poses the part from the track's own base vertices and one matrix, so unlike a delta track the
// result does not depend on the frame before. Returns 0 with the vertices unchanged when the track
// is short or holds a bad value.
i32 alien_apply_matrix_track(i32 frame, ModelPart& part, const u8* track_start) {
  const std::span<const u8> track = buffer_from(track_start);
  const size_t base_bytes = size_t(part.vertex_count) * VERTEX_BYTES;
  const size_t frames_at = TRACK_HEADER + 2 + base_bytes;
  if (frame < 0 || !range_ok(frames_at, (u64(frame) + 1) * MATRIX_FRAME, track.size())) return 0;
  const u8 shift_rotation = track[TRACK_HEADER], shift_translation = track[TRACK_HEADER + 1];
  // A shift of 15 makes the divisor below 1; a larger one would make it 0.
  if (shift_rotation > 15 || shift_translation > 15) return 0;
  const u8* values = track.data() + frames_at + size_t(frame) * MATRIX_FRAME;
  Matrix34 m;
  for (int i = 0; i < 12; ++i) {
    // Every fourth value is a translation and has its own scale. A raw 16384 is 0.5 with shift 0
    // and 8 with shift 4.
    const u8 shift = (i % 4 == 3) ? shift_translation : shift_rotation;
    m.m[i] = f32(i16(get_u16le(values + 2 * i))) / f32(32768 >> shift);
  }
  const u8* base = track.data() + TRACK_HEADER + 2;
  // Goes through the whole base first, so that a failure comes before any vertex is written.
  for (i32 i = 0; i < part.vertex_count; ++i) {
    f32 b[3];
    if (!read_vec(base + size_t(i) * VERTEX_BYTES, b)) return 0;
  }
  f32* v = part_vertices(part);
  for (i32 i = 0; i < part.vertex_count; ++i) {
    f32 b[3];
    read_vec(base + size_t(i) * VERTEX_BYTES, b);
    transform_point34(m, b, v + 3 * i);
  }
  return 1;
}

void alien_anim_frames(Alien& a, const u8* anim, i32 n) {
  Anim rec;
  if (!read_anim(anim, rec)) return;
  // anim_frame is an i16, so frames past its range cannot be reached.
  const i32 frames = i32(std::min<u32>(rec.frames, 0x7FFF));
  for (i32 step = 0; step < n; ++step) {
    // An alien already on its stop frame takes no step, and any fraction in anim_pos is dropped.
    if (a.anim_stop >= 0 && a.anim_frame == a.anim_stop) {
      a.anim_pos = a.anim_frame;
      return;
    }
    i32 k = a.anim_frame + 1;
    const bool wrapped = k >= frames;
    if (wrapped) k = 0;
    a.anim_frame = i16(k);
    // An animation started further back than frame -1 steps through the
    // frames before 0 without a pose: they have no data.
    if (k < 0) continue;
    // Frame 0 adds its root only when reached by wrapping, not when an animation starts. The test
    // of frame_time guards the division below.
    if ((k > 0 || wrapped) && !(a.flags[3] & AF3_NO_ROOT_MOTION) && main_clock.frame_time > 0.0f) {
      f32 root[3], turned[3];
      if (read_vec(rec.bytes.data() + rec.roots_at + size_t(k) * VERTEX_BYTES, root)) {
        rotate_point34(matrix_of(a.matrix), root, turned);
        // Turns the step's displacement into a speed: 0.1 in a frame time of 0.05 adds 2. Several
        // steps in one call add up.
        for (int c = 0; c < 3; ++c) a.anim_motion[c] += turned[c] / main_clock.frame_time;
      }
    }
    AlienType* type = a.type;
    if (!type) continue;
    const u32 refs = std::min<u32>(rec.refs, ALIEN_REF_POINTS);
    // The vectors are stored point by point, with all frames of one point together, hence r *
    // frames + k.
    for (u32 r = 0; r < refs; ++r)
      read_vec(rec.bytes.data() + rec.refs_at + (size_t(r) * rec.frames + size_t(k)) * VERTEX_BYTES,
               type->ref_points[r]);
    for (i32 p = 0; type->parts && p < type->part_count; ++p) {
      ModelPart& part = type->parts[p];
      const std::span<const u8> track = track_for(rec, part.name);
      if (track.empty()) continue;
      const f32 track_step = get_f32le(track.data() + TRACK_NAME);
      if (!std::isfinite(track_step)) continue;
      // A step of exactly 0 marks a matrix track; any other value is the scale of the deltas.
      const bool changed = track_step == 0.0f ? alien_apply_matrix_track(k, part, track.data()) != 0
                                              : apply_delta_track(k, part, track, track_step);
      if (changed) part_bounds_update(part);
    }
  }
  // The test at the top of the loop does not run after the last step, so a stop reached there is
  // settled here.
  if (a.anim_stop >= 0 && a.anim_frame == a.anim_stop) a.anim_pos = a.anim_frame;
}

i32 alien_anim_playable(const u8* anim) {
  Anim rec;
  return read_anim(anim, rec) && rec.rate > 0.0f && std::isfinite(rec.rate) ? 1 : 0;
}

void alien_sprite_animate(Alien& a) {
  a.anim_pos += main_clock.frame_time * a.anim_speed;
  a.anim_frame = i16(to_int_trunc(a.anim_pos));
  const Material* m = a.type ? find_material(a.type->name) : nullptr;
  if (!m || !m->pixels) {
    a.anim_frame = 0;
    a.anim_pos = 0.0f;
    return;
  }
  alien_sprite_frame_wrap(a, material_frame_count(m->flags));
}

void alien_sprite_frame_wrap(Alien& a, i32 frames) {
  if (a.anim_frame >= frames) {
    // Frame 10 of 4 has made 2 turns: the frame becomes 2 and a position of 10.5 becomes 2.5.
    // Needs frames above 0, which material_frame_count ensures.
    const i32 turns = a.anim_frame / frames;
    a.anim_frame = i16(a.anim_frame - turns * frames);
    a.anim_pos -= f32(turns) * f32(frames);
  }
  if (a.anim_frame < 0) {
    a.anim_frame = 0;
    a.anim_pos = 0.0f;
  }
}

void alien_animate(Alien& a) {
  if (a.type_index == ALIEN_NO_TYPE) {
    alien_sprite_animate(a);
    return;
  }
  if (a.type == &enemy_table.entries[0]) {
    // The alien may have been freed on return, so it must not be touched afterwards.
    explosion_animate(a);
    return;
  }
  Anim rec;
  // read_anim comes last, so the record is read only for an alien that still has something to
  // play.
  if (a.anim_stop == ANIM_PLAYED_OUT || (a.anim_stop >= 0 && a.anim_frame == a.anim_stop) || !a.anim ||
      !read_anim(a.anim, rec)) {
    a.anim_pos = a.anim_frame;
    return;
  }
  const f32 frames = f32(std::min<u32>(rec.frames, 0x7FFF));
  const bool loop = a.flags[0] & AF0_ANIM_LOOP;
  const f32 step = rec.rate * a.anim_speed * main_clock.frame_time;
  // Plays when the sound's frame lies after the old position and not after the new one: from 4.8
  // with a step of 0.5, frame 5 sounds. It has to be tested before anim_pos moves.
  if (a.anim_sound && *a.anim_sound && a.anim_pos < f32(a.anim_sound_frame) &&
      f32(a.anim_sound_frame) <= a.anim_pos + step)
    play_anim_sound(a);
  a.anim_pos += step;
  // Holds a long step at the stop frame: from 4.8 to 7.2 with a stop at 6, the position becomes 6.
  if (a.anim_stop >= 0 && a.anim_frame < a.anim_stop && to_int_trunc(a.anim_pos) >= a.anim_stop)
    a.anim_pos = a.anim_stop;
  // Without a loop the position stays on the last frame, 9 of 10. The negated test also catches a
  // position that is no number.
  if (!(a.anim_pos < frames - 1.0f) && !loop) a.anim_pos = frames - 1.0f;
  // Counted before the wrap below. At frame 8 of 10 a position of 10.5 gives 2 steps, to 9 and 0,
  // and then wraps to 0.5; after the wrap the difference would be negative and give none.
  const i32 n = std::clamp(to_int_trunc(a.anim_pos - f32(a.anim_frame)), 0, FRAME_STEPS_MAX);
  if (loop && a.anim_pos >= frames) a.anim_pos = std::fmod(a.anim_pos, frames);
  alien_anim_frames(a, a.anim, n);
  // Marks the end so that later calls return early. A stop set on the last frame itself is kept.
  if (a.anim_frame == i32(frames) - 1 && !loop && a.anim_frame != a.anim_stop) a.anim_stop = ANIM_PLAYED_OUT;
}
