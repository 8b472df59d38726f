/*
 * Plays sounds from two fixed tables, one of sample records and one of channels, whose entries
 * move between linked lists. SndSetup must come first, since it builds those lists and sets the
 * flags that loading and playing test. A play call takes a free channel, fills it in and asks the
 * voice layer to start it. SndUpdate then walks the playing list once a frame, repositions
 * channels and returns released ones to the free list. While sound runs, ending takes steps:
 * SndStop marks the channel stopped, SndRelease marks it released, and the next SndUpdate frees
 * it.
 */
#include "platform/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "level/traverse/camera.h"
#include "platform/voice.h"
#include "platform/wave_header.h"
#include "shell/files/config_record.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"

SoundBlock sound_block{};

namespace {

SoundBlock& S = sound_block;

constexpr u32 kStateMask = 0xFFu << 24;
constexpr u32 kPositioned = SND_DISTANCE_VOLUME | SND_POSITION_PAN | SND_DOPPLER;

bool enabled() { return (S.SndFlags & SNDFLAGS_ENABLED) != 0; }
// The state byte is compared as a number, so paused alone (0x20) is live, while paused and stopped
// together (0xA0) is not.
bool live(const SndChannel* c) { return (c->flags & kStateMask) < SND_RELEASED; }

// Float to integer by truncation, with NaN as 0 and the range clamped.
i32 trunc_i32(f32 v) {
  // NaN must go first: it would fail both range tests below and reach the cast, which is undefined
  // for it.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<i32>(v);
}

void clear_owner(SndChannel* c) {
  // The caller's variable must outlive the channel, since it is written here when the channel
  // ends. Nulling it keeps the caller from holding a channel that may soon play something else.
  if (c->owner) *c->owner = nullptr;
  c->owner = nullptr;
}

void list_unlink(SndChannel* c) {
  // The ring needs no special case for its ends. The channel's own links stay stale, so it must be
  // pushed on a list straight away.
  c->prev->next = c->next;
  c->next->prev = c->prev;
}

void list_push_front(SndChannel& head, SndChannel* c) {
  c->next = head.next;
  c->prev = &head;
  head.next->prev = c;
  head.next = c;
}

// Starts the channel's voice; on failure the channel goes back at once.
SndChannel* start(SndChannel* c) {
  SndSample* s = c->sample;
  c->voice = voice_play(s->voice, SndVolumeScale(s->flags, c->volume), c->frequency, c->pan, s->flags & SNDSAMPLE_LOOP,
                        c);
  if (c->voice) return c;
  error_logf("SndPlay failed for %s", s->name);
  // Freeing also nulls the owner's variable, so a failed start leaves the caller no pointer to the
  // channel.
  SndChannelFree(c);
  return nullptr;
}

SndChannel* play_unpositioned(SndSample* s, i32 frequency) {
  if (!s) return nullptr;
  SndChannel* c = SndChannelAlloc();
  if (!c) return nullptr;
  c->sample = s;
  c->flags = SND_FIXED_VOLUME;
  c->base_volume = c->volume = s->volume;
  c->pitch = 1.0f;
  c->previous_distance = -1.0f;
  c->frequency = frequency;
  return start(c);
}

bool name_matches(const char* stored, std::string_view name) {
  // A shorter name must also end where the stored one ends, so "gun" does not find "gunshot"; a
  // longer one counts by its first 12 bytes alone.
  const size_t n = name.size() < SND_NAME_SIZE ? name.size() : SND_NAME_SIZE;
  return std::strncmp(stored, name.data(), n) == 0 && (n == SND_NAME_SIZE || stored[n] == 0);
}

// --- per-frame positioning ---------------------------------------------------

struct Listened {
  f32 x, y, z;  // listener space
  f32 distance;
};

// The channel's world point in listener space.
Listened listen(const SndChannel* c, bool screen_mode) {
  f32 p[3] = {0.0f, 0.0f, 0.0f};
  // The kinds are tried in this order and the first that applies wins. One whose pointer is null
  // falls through, in the end to the world's origin.
  if (c->flags & SND_OWN_POINT) {
    for (int i = 0; i < 3; ++i) p[i] = c->offset[i];
  } else if ((c->flags & SND_POINT) && c->position) {
    for (int i = 0; i < 3; ++i) p[i] = c->position[i];
  } else if ((c->flags & SND_MATRIX) && c->matrix && c->position) {
    const f32* m = c->matrix;
    const f32* o = c->offset;
    for (int r = 0; r < 3; ++r) p[r] = m[4 * r] * o[0] + m[4 * r + 1] * o[1] + m[4 * r + 2] * o[2] + c->position[r];
  }
  const f32* l = S.SndListener;
  Listened out;
  out.x = l[0] * p[0] + l[1] * p[1] + l[2] * p[2] + l[3];
  out.y = l[4] * p[0] + l[5] * p[1] + l[6] * p[2] + l[7];
  out.z = l[8] * p[0] + l[9] * p[1] + l[10] * p[2] + l[11];
  const f32 s = out.x * out.x + out.y * out.y + out.z * out.z;
  // distance_sound divides by this value, so a sound exactly at the listener gets 1 in that mode.
  // Screen mode does not divide by it and keeps the 0.
  out.distance = s > 0.0f ? std::sqrt(s) : (screen_mode ? s : 1.0f);
  return out;
}

void doppler(SndChannel* c, f32 d) {
  if (!(c->flags & SND_DOPPLER) || c->previous_distance < 0.0f) return;
  // Approaching raises the factor, moving away lowers it. With smoothed at 1, a sound 55 nearer
  // than last time gets 2.5, and one 55 farther would get -0.5 and is held at 0.25.
  f32 factor = 1.0f + (c->previous_distance - d) * 30.0f / (main_clock.smoothed * 1100.0f);
  // With smoothed at 0 and no movement the division is 0 / 0, and the NaN would pass both clamps
  // unchanged.
  if (factor != factor) factor = 1.0f;
  if (factor < 0.25f) factor = 0.25f;
  if (factor > 3.0f) factor = 3.0f;
  // Worked out from the sample's rate each time, not from the last frequency, so the factors of
  // successive frames do not multiply up.
  c->frequency = trunc_i32(f32(c->sample->rate) * factor * c->pitch);
  voice_set_frequency(c->voice, c->frequency);
}

void set_volume(SndChannel* c, i32 volume, bool send) {
  // The channel keeps the unscaled volume, so SndApplyVolumes can apply a changed percentage to it
  // later.
  c->volume = volume;
  if (send) voice_set_volume(c->voice, SndVolumeScale(c->sample->flags, volume));
}

// Mode 1: distance sound; pan from the listener's third row.
void distance_sound(SndChannel* c, const Listened& at, bool send) {
  const f32 d = at.distance;
  if (c->flags & SND_POSITION_PAN) {
    const f32 xn = at.x / d, zn = at.z / d;
    c->pan = trunc_i32((zn * S.SndListener[8] - xn * S.SndListener[9]) * 32767.0f);
    if (send) voice_set_pan(c->voice, c->pan);
  }
  if (c->flags & SND_DISTANCE_VOLUME) {
    i32 v;
    // Full volume up to 20, then a straight line down to 0 at 250: a base volume of 23000 at
    // distance 135 gives 23000 * 115 / 230 = 11500.
    if (d < 20.0f) v = c->base_volume;
    else if (d > 250.0f) v = 0;
    else v = trunc_i32(f32(c->base_volume) * (250.0f - d) / 230.0f);
    set_volume(c, v, send);
  }
}

// Mode 2: screen sound while the sniper view is on; loud near the middle of
// the zoomed view, silent behind the camera. No pan.
void screen_sound(SndChannel* c, const Listened& at, bool send) {
  if (!(c->flags & SND_DISTANCE_VOLUME)) return;
  const f32 zoom = camera_block.zoom;
  f32 sx = 0.0f, sy = 0.0f;
  const f32 r2 = at.x * at.x + at.y * at.y;
  // Moves the point 2 units towards the view axis, so whatever lies within 2 units of it counts as
  // centred. At x 6, y 0 and zoom 2, the 6 shrinks to 4 and sx becomes 4.
  if (r2 > 4.0f) {
    const f32 k = 2.0f / std::sqrt(r2);
    sx = (at.x - at.x * k) * 2.0f / zoom;
    sy = (at.y - at.y * k) * 2.0f / (zoom * 280.0f / 384.0f);
  }
  i32 v = 0;
  // At the camera's own depth or behind it the sound is silent.
  if (at.z < 0.0f && zoom > 0.0f) {
    const f32 depth = -at.z;
    // Full up to depth 300 / zoom, then falling: with zoom 2 it is 1 up to depth 150 and 0.5 at
    // 300.
    f32 b = (400.0f / zoom) * 0.75f / depth;
    if (b > 1.0f) b = 1.0f;
    // Up to 1.3 at the centre, which is why the volume is capped below; it reaches 0 when the
    // offset is 1.3 times the depth.
    f32 k = (1.3f - std::sqrt(sx * sx + sy * sy) / depth) * b;
    if (!(k > 0.0f)) k = 0.0f;
    f32 volume = f32(c->base_volume) * k;
    if (volume > 32767.0f) volume = 32767.0f;
    v = trunc_i32(volume);
  }
  set_volume(c, v, send);
}

// The per-frame positioning of one channel: distance, doppler, then the
// mode's pan and volume. What it computes is sent to the voice only once
// the channel has a previous distance.
void position(SndChannel* c, bool screen_mode) {
  if (!(c->flags & kPositioned)) return;
  const Listened at = listen(c, screen_mode);
  // Must be read before the last line stores the new distance, or the first pass would send as
  // well.
  const bool send = c->previous_distance >= 0.0f;
  doppler(c, at.distance);
  if (screen_mode) screen_sound(c, at, send);
  else distance_sound(c, at, send);
  c->previous_distance = at.distance;
}

}  // namespace

// Worked out in 64 bits and kept on the voice scale, so a percentage from a
// hand-edited configuration file can neither overflow nor go negative.
i32 SndVolumeScale(u32 flags, i32 volume) {
  // At 50 percent 32767 becomes 16383; at 250 percent 20000 would be 50000 and is held at 32767.
  const i64 setting = (flags & SNDSAMPLE_MUSIC) ? config.SoundMusic : config.SoundFX;
  return i32(std::clamp<i64>(i64(volume) * setting / 100, 0, 32767));
}

// --- start and end ------------------------------------------------------------

void SndSetup(int with_sound) {
  S = SoundBlock{};
  S.playing.next = S.playing.prev = &S.playing;
  SndChannel* previous = &S.free;
  for (SndChannel& c : S.channels) {
    previous->next = &c;
    c.prev = previous;
    previous = &c;
  }
  previous->next = &S.free;
  S.free.prev = previous;
  for (int i = 0; i < SND_SAMPLE_COUNT; ++i)
    S.samples[i].next = i + 1 < SND_SAMPLE_COUNT ? &S.samples[i + 1] : nullptr;
  S.free_samples = &S.samples[0];
  // No masked mode can equal this value, so the first unknown mode is reported whichever it is.
  S.unknown_mode = ~0u;
  // The lists are built even without sound, so walks over them find an empty ring. SndFlags then
  // stays 0, which makes SndLoad and SndChannelAlloc give null.
  if (with_sound && SoundInit()) {
    S.SndFlags = SNDFLAGS_INITIALISED | SNDFLAGS_ENABLED | SNDFLAGS_MODE_1;
    S.deferred_free = 1;
  }
}

void SndShutdown() {
  if (!(S.SndFlags & SNDFLAGS_INITIALISED)) return;
  // Stopping comes before the flags are cleared, because SndStop does nothing once the enabled
  // flag is gone.
  SndStopAll();
  SndUnloadAll();
  S.SndFlags = 0;
  SoundRelease();
}

void SndSetMode1() { S.SndFlags = (S.SndFlags & ~SNDFLAGS_MODE) | SNDFLAGS_MODE_1; }
void SndSetMode2() { S.SndFlags = (S.SndFlags & ~SNDFLAGS_MODE) | SNDFLAGS_MODE_2; }

// --- samples -------------------------------------------------------------------

SndSample* SndLoad(std::string_view name, std::span<const u8> wave, i32 volume, u32 flags) {
  if (!(S.SndFlags & SNDFLAGS_INITIALISED)) return nullptr;
  // Names are the key for SndFind, so a second sample of the same name is refused. Two names that
  // share their first 12 bytes count as the same.
  if (SndFind(name)) {
    error_logf("Duplicate sound %.*s", int(name.size()), name.data());
    return nullptr;
  }
  if (!S.free_samples) {
    error_log("Out of sound samples");
    return nullptr;
  }
  WaveHeader h;
  // The voice is made before a record is taken, so a failure leaves both sample lists as they
  // were.
  Voice* voice = nullptr;
  if (wave_read_header(wave, h))
    voice = voice_create(h.data.data(), u32(h.data.size()), h.bits, h.channels, h.rate, h.block_align,
                         SndVolumeScale(flags, volume));
  if (!voice) {
    error_log("SndLoad failed");
    return nullptr;
  }
  SndSample* s = S.free_samples;
  S.free_samples = s->next;
  *s = SndSample{};
  s->next = S.loaded;
  S.loaded = s;
  s->flags = flags;
  s->volume = volume;
  s->rate = h.rate;
  s->voice = voice;
  // The record was just zeroed and has 13 name bytes, so even a full 12-byte name ends in a 0.
  const size_t n = name.size() < SND_NAME_SIZE ? name.size() : SND_NAME_SIZE;
  std::memcpy(s->name, name.data(), n);
  return s;
}

void SndUnload(SndSample* sample) {
  if (!sample) return;
  // Walks the links rather than the records, so the first sample is removed like any other. A
  // pointer that is not on the loaded list changes nothing.
  for (SndSample** link = &S.loaded; *link; link = &(*link)->next) {
    if (*link != sample) continue;
    // Its channels stop first: none may go on playing a sample record that
    // is free, or soon another sound's.
    SndStopSample(sample);
    voice_free(sample->voice);
    *link = sample->next;
    sample->next = S.free_samples;
    S.free_samples = sample;
    return;
  }
}

void SndUnloadAll() {
  while (S.loaded) SndUnload(S.loaded);
}

SndSample* SndFind(std::string_view name) {
  for (SndSample* s = S.loaded; s; s = s->next)
    if (name_matches(s->name, name)) return s;
  return nullptr;
}

// --- playing -------------------------------------------------------------------

SndChannel* SndChannelAlloc() {
  // When all 64 channels are taken the new sound is dropped; no playing channel gives way to it.
  if (!enabled() || S.free.next == &S.free) return nullptr;
  SndChannel* c = S.free.next;
  // Must come before the wipe, which clears the links needed to join the neighbours.
  list_unlink(c);
  *c = SndChannel{};
  list_push_front(S.playing, c);
  return c;
}

void SndChannelFree(SndChannel* c) {
  list_unlink(c);
  list_push_front(S.free, c);
  clear_owner(c);
}

SndChannel* SndPlay(SndSample* sample) { return play_unpositioned(sample, sample ? i32(sample->rate) : 0); }

SndChannel* SndPlayRate(SndSample* sample, i32 frequency) { return play_unpositioned(sample, frequency); }

SndChannel* SndPlayAt(SndChannel** owner, SndSample* sample, u32 flags, const f32* point, const f32* position,
                      const f32* matrix, i32 volume, f32 pitch, i32 user) {
  if (!sample) return nullptr;
  SndChannel* c = SndChannelAlloc();
  if (!c) return nullptr;
  c->sample = sample;
  // State bits from the caller are dropped, so the channel starts live.
  c->flags = flags & ~kStateMask;
  if (point)
    for (int i = 0; i < 3; ++i) c->offset[i] = point[i];
  c->owner = owner;
  // Set before start(), so that a failed start can null it again. If the sample is null or no
  // channel is free, the caller's variable is not touched.
  if (owner) *owner = c;
  // Position and matrix are kept by pointer and read at each positioning, so they must stay valid
  // while the channel plays; the point above is copied.
  c->position = position;
  c->matrix = matrix;
  c->base_volume = volume;
  c->volume = (flags & SND_FIXED_VOLUME) ? volume : 0;
  c->pitch = pitch;
  c->user = user;
  c->previous_distance = -1.0f;
  c->frequency = trunc_i32(f32(sample->rate) * pitch);
  return start(c);
}

SndChannel* SndReplayAt(SndChannel** owner, SndSample* sample, u32 flags, const f32* point, const f32* position,
                        const f32* matrix, i32 volume, f32 pitch, i32 user) {
  SndStopSample(sample);
  return SndPlayAt(owner, sample, flags, point, position, matrix, volume, pitch, user);
}

SndChannel* SndPlaySingle(SndSample* sample, int restart) {
  if (restart) {
    SndStopSample(sample);
    return SndPlay(sample);
  }
  if (SndChannel* c = SndFindPlaying(sample)) return c;
  return SndPlay(sample);
}

SndChannel* SndPlaySingleRate(SndSample* sample, int restart, i32 frequency) {
  if (restart) {
    SndStopSample(sample);
    return SndPlayRate(sample, frequency);
  }
  // Without restart, a sound that is already playing just takes the new frequency and plays on
  // from where it is.
  if (SndChannel* c = SndFindPlaying(sample)) {
    c->frequency = frequency;
    voice_set_frequency(c->voice, frequency);
    return c;
  }
  return SndPlayRate(sample, frequency);
}

// --- stopping and changing ---------------------------------------------------

void SndStop(SndChannel* c) {
  if (!enabled() || !c) return;
  clear_owner(c);
  if (live(c)) voice_stop(c->voice);
  c->flags |= SND_STOPPED;
  // With deferred_free set, the channel stays on the playing list, marked stopped, until it is
  // released and SndUpdate takes it off.
  if (!S.deferred_free) SndChannelFree(c);
  voices_reap();
}

void SndStopSample(SndSample* sample) {
  SndChannel* next;
  for (SndChannel* c = S.playing.next; c != &S.playing; c = next) {
    // Saved first, because SndStop may move the channel to the free list, where its link would
    // lead the walk astray.
    next = c->next;
    if (c->sample == sample) SndStop(c);
  }
}

void SndStopAll() {
  SndChannel* next;
  for (SndChannel* c = S.playing.next; c != &S.playing; c = next) {
    next = c->next;
    SndStop(c);
  }
  // Returns the channels already released to the free list at once; null leaves the listener as it
  // was.
  SndUpdate(nullptr);
}

void SndRelease(SndChannel* c) {
  // The channel is marked but stays linked, so a call during a list walk cannot take away the
  // neighbour that walk has saved.
  c->flags |= SND_RELEASED | SND_STOPPED;
  clear_owner(c);
}

// A paused channel counts as playing; a stopped or released one does not, even while it is still
// on the list.
SndChannel* SndFindPlaying(SndSample* sample) {
  if (!sample) return nullptr;
  voices_reap();
  for (SndChannel* c = S.playing.next; c != &S.playing; c = c->next)
    if (c->sample == sample && !(c->flags & (SND_RELEASED | SND_STOPPED))) return c;
  return nullptr;
}

int SndIsPlaying(SndSample* sample) { return SndFindPlaying(sample) ? 1 : 0; }

void SndSetVolume(SndChannel* c, i32 volume) {
  if (!enabled() || !c) return;
  // The base is replaced too, so a channel whose volume follows distance works from the new value
  // at the next update.
  c->base_volume = volume;
  // A channel that has ended may have lost its voice to another play.
  set_volume(c, volume, live(c));
}

// Only live channels: the voice of one that has stopped may already play
// another channel's sound.
void SndApplyVolumes() {
  for (SndChannel* c = S.playing.next; c != &S.playing; c = c->next)
    if (live(c) && !(c->flags & SND_PAUSED)) voice_set_volume(c->voice, SndVolumeScale(c->sample->flags, c->volume));
}

namespace {

void pause_where(bool effects_only) {
  for (SndChannel* c = S.playing.next; c != &S.playing; c = c->next) {
    if (!live(c) || (c->flags & SND_PAUSED)) continue;
    if (effects_only && (c->sample->flags & SNDSAMPLE_MUSIC)) continue;
    voice_pause(c->voice);
    c->flags |= SND_PAUSED;
  }
}

}  // namespace

void SndPauseAll() { pause_where(false); }
void SndPauseEffects() { pause_where(true); }

void SndResumeAll() {
  for (SndChannel* c = S.playing.next; c != &S.playing; c = c->next) {
    if (!live(c) || !(c->flags & SND_PAUSED)) continue;
    voice_resume(c->voice);
    c->flags &= ~SND_PAUSED;
  }
  // Paused channels were skipped when the volumes were applied, so they catch up here, after their
  // flag is cleared.
  SndApplyVolumes();
}

void SndUpdate(const f32* listener) {
  if (!enabled()) return;
  if (listener) std::memcpy(S.SndListener, listener, sizeof S.SndListener);
  const u32 mode = S.SndFlags & SNDFLAGS_MODE;
  const bool screen_mode = mode == SNDFLAGS_MODE_2;
  // An unknown mode, such as both bits set (0x300), is logged once and then handled as distance
  // sound.
  if (mode != SNDFLAGS_MODE_1 && mode != SNDFLAGS_MODE_2 && mode != S.unknown_mode) {
    error_logf("Unknown sound mode %x", mode);
    S.unknown_mode = mode;
  }
  SndChannel* next;
  for (SndChannel* c = S.playing.next; c != &S.playing; c = next) {
    next = c->next;
    if (c->flags & SND_RELEASED) {
      SndChannelFree(c);
      continue;
    }
    if (c->flags & (SND_STOPPED | SND_PAUSED)) continue;
    // Waits for the second positioning, because the first one computes values without sending
    // them. After that the positioning flags go and the channel keeps what it has.
    const bool settle = (c->flags & SND_SETTLE) && c->previous_distance >= 0.0f;
    position(c, screen_mode);
    if (settle) {
      if (c->flags & kPositioned) c->flags = (c->flags & ~kPositioned) | SND_FIXED_VOLUME;
      c->flags &= ~SND_SETTLE;
    }
  }
}
