/*
 * Turns animation sources into the binary record and builds such sources from a model. anim_data
 * writes the header, leaves room for the track offsets, adds root motion and reference points,
 * then appends each track from track_bytes and fills in its offset. posed_anim asks a callback for
 * one matrix per part and frame; the turn and scale functions make matrices of that shape.
 */
#include "mkdata/anim_writer.h"

#include <cmath>

namespace mkdata {

namespace {

void put_vec(ByteWriter& w, const Vec& v) {
  for (f32 c : v) w.f32_(c);
}

// With shift 1 the factor is 16384, so 0.5 becomes 8192; with shift 8 it is 128. Values outside 16
// bits stop at the limits instead of wrapping to the other sign.
i16 fixed_term(f32 v, u8 shift) {
  const f64 scaled = std::round(f64(v) * f64(32768 >> shift));
  return i16(scaled > 32767 ? 32767 : scaled < -32768 ? -32768 : scaled);
}

Bytes track_bytes(const AnimTrackSource& t, u32 frames) {
  ByteWriter w;
  w.name(t.part, 16);
  w.f32_(t.step);
  if (t.step == 0) {
    w.u8_(t.shift_rotation);
    w.u8_(t.shift_translation);
    for (const Vec& v : t.base) put_vec(w, v);
    for (u32 f = 0; f < frames; ++f) {
      // Frames without a matrix get the identity, so the part rests in its base pose.
      const Matrix12 m = f < t.matrices.size() ? t.matrices[f] : Matrix12{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
      for (int i = 0; i < 12; ++i) w.i16_(fixed_term(m[size_t(i)], i % 4 == 3 ? t.shift_translation : t.shift_rotation));
    }
    return w.out;
  }
  for (const Vec& v : t.base) put_vec(w, v);
  for (const auto& [frame, deltas] : t.deltas) {
    w.i16_(frame);
    // Missing deltas become zeros and surplus ones are dropped, so each entry has the same size;
    // neither the vertex count nor an entry's length is stored.
    for (size_t i = 0; i < t.base.size(); ++i)
      for (int k = 0; k < 3; ++k) w.i8_(i < deltas.size() ? deltas[i][size_t(k)] : 0);
  }
  // -1 in place of a frame number ends the list, so no real entry may use it.
  w.i16_(-1);
  return w.out;
}

}  // namespace

Bytes anim_data(const AnimSource& a) {
  ByteWriter w;
  w.f32_(a.rate);
  w.u32_(u32(a.tracks.size()));
  w.u32_(a.frames);
  const size_t offsets_at = w.size();
  w.zeros(4 * a.tracks.size());
  for (u32 f = 0; f < a.frames; ++f) put_vec(w, f < a.root.size() ? a.root[f] : Vec{});
  w.u32_(u32(a.refs.size()));
  for (const auto& track : a.refs)
    for (u32 f = 0; f < a.frames; ++f) put_vec(w, f < track.size() ? track[f] : Vec{});
  for (size_t t = 0; t < a.tracks.size(); ++t) {
    // With one track, one frame and no reference tracks the first track starts at byte 32, and its
    // offset is 28.
    const u32 offset = u32(w.size() - 4);  // counted from the field after the rate
    for (int i = 0; i < 4; ++i) w.out[offsets_at + 4 * t + size_t(i)] = u8(offset >> (8 * i));
    w.bytes(track_bytes(a.tracks[t], a.frames));
  }
  return w.out;
}

AnimSource posed_anim(const ModelSource& model, int frames, f32 rate, const PartPose& pose) {
  AnimSource a;
  a.rate = rate;
  a.frames = u32(frames);
  for (const ModelPartSource& part : model.parts) {
    AnimTrackSource t;
    t.part = part.name;
    t.base = part.vertices;
    t.shift_translation = 8;
    for (int k = 0; k < frames; ++k) t.matrices.push_back(pose(part.name, k));
    a.tracks.push_back(std::move(t));
  }
  return a;
}

// The translation is p - R * p + shift, which keeps the pivot in place. A turn of 90 degrees about
// (1, 0) has translation (1, -1): the pivot turns to (0, 1) and moves back to (1, 0).
Matrix12 turn_z(f64 degrees, f32 px, f32 py, Vec shift) {
  const f64 r = degrees * 3.14159265358979 / 180.0;
  const f32 c = f32(std::cos(r)), s = f32(std::sin(r));
  return {c, -s, 0, px - c * px + s * py + shift[0], s, c, 0, py - s * px - c * py + shift[1], 0, 0, 1, shift[2]};
}

Matrix12 turn_x(f64 degrees, f32 pz) {
  const f64 r = degrees * 3.14159265358979 / 180.0;
  const f32 c = f32(std::cos(r)), s = f32(std::sin(r));
  return {1, 0, 0, 0, 0, c, -s, s * pz, 0, s, c, pz - c * pz};
}

Matrix12 scaled(f32 s, Vec p, Vec shift) {
  return {s, 0, 0, p[0] - s * p[0] + shift[0], 0, s, 0, p[1] - s * p[1] + shift[1], 0, 0, s, p[2] - s * p[2] + shift[2]};
}

}  // namespace mkdata
