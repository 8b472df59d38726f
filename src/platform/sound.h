// The sound layer: the game's only way to make sound. It keeps up to 128
// loaded samples (RIFF WAVE images, each held by a voice) and 64 channels,
// each one playing instance of a sample, either unpositioned (menus, music,
// the hero) or positioned in the world, in which case SndUpdate re-computes
// its volume, pan and frequency once a frame from the listener's matrix.
// Volumes are 0..32767, scaled by the effects or music percentage of the
// configuration on their way to the voice. While sound is off every call is
// a no-op that gives null or 0.
#pragma once

#include <span>
#include <string_view>

#include "shell/types.h"

struct Voice;
struct SndSample;

// Channel flags. Behaviour:
enum : u32 {
  SND_FIXED_VOLUME = 1u << 0,     // starts at its base volume (else silent until positioned)
  SND_DISTANCE_VOLUME = 1u << 1,  // volume follows distance
  SND_POSITION_PAN = 1u << 2,     // pan follows position (mode 1)
  SND_DOPPLER = 1u << 3,          // frequency follows the change of distance
  SND_SETTLE = 1u << 8,           // positioned once, then keeps its values
  // Position kind (none: the world's origin):
  SND_OWN_POINT = 1u << 16,  // the channel's own copy of a point
  SND_POINT = 1u << 17,      // a caller's point, by pointer
  SND_MATRIX = 1u << 18,     // a caller's matrix applied to the channel's offset, plus a caller's translation
  // State, in the top byte; a channel whose top byte is below 0x40 is live.
  SND_PAUSED = 0x20u << 24,
  SND_RELEASED = 0x40u << 24,  // freed at the next update
  SND_STOPPED = 0x80u << 24,
};

// Sample flags.
enum : u32 {
  SNDSAMPLE_LOOP = 1u << 0,
  SNDSAMPLE_MUSIC = 1u << 1,  // scaled by the music volume instead of the effects volume
  SNDSAMPLE_LIST_DATA = 1u << 15,
};

// SndFlags.
enum : u32 {
  SNDFLAGS_INITIALISED = 1u << 0,
  SNDFLAGS_ENABLED = 1u << 1,
  SNDFLAGS_MODE_1 = 1u << 8,  // distance sound
  SNDFLAGS_MODE_2 = 2u << 8,  // screen sound (the sniper view)
  SNDFLAGS_MODE = 3u << 8,
};

constexpr int SND_CHANNEL_COUNT = 64;
constexpr int SND_SAMPLE_COUNT = 128;
constexpr int SND_NAME_SIZE = 12;  // names compare within their first 12 bytes

struct SndChannel {
  SndChannel* next;
  SndChannel* prev;
  u32 flags;
  SndChannel** owner;     // the caller's variable that holds this channel, or null
  const f32* position;    // SND_POINT: three floats; SND_MATRIX: the translation
  const f32* matrix;      // SND_MATRIX: three rows of four floats (the fourth not read)
  f32 offset[3];          // SND_OWN_POINT: the point; SND_MATRIX: the offset
  f32 previous_distance;  // -1.0 until positioned
  SndSample* sample;
  Voice* voice;
  i32 base_volume;  // 0..32767
  f32 pitch;
  i32 user;  // stored for the caller, never read
  i32 volume;  // current, 0..32767
  i32 pan;     // -32767..32767
  i32 frequency;
};

struct SndSample {
  SndSample* next;  // in the loaded or the free list
  u32 flags;
  i32 volume;  // default, 0..32767
  u32 rate;
  Voice* voice;
  char name[SND_NAME_SIZE + 1];  // a copy: list names need not be terminated
};

struct SoundBlock {
  u32 SndFlags;
  f32 SndListener[12];  // three rows of (three rotation terms, one translation)
  i32 deferred_free;    // 1 while sound runs: stopped channels wait for the reaper
  SndChannel playing;   // list heads: circular, doubly linked
  SndChannel free;
  SndChannel channels[SND_CHANNEL_COUNT];
  SndSample* loaded;
  SndSample* free_samples;
  SndSample samples[SND_SAMPLE_COUNT];
  u32 unknown_mode;  // the last unknown sound mode reported
};

extern SoundBlock sound_block;

// Clears the layer; with_sound non-zero opens the sound device too.
void SndSetup(int with_sound);
// Stops every channel, unloads every sample and releases the device.
void SndShutdown();
void SndSetMode1();
void SndSetMode2();

i32 SndVolumeScale(u32 flags, i32 volume);

// Loads a RIFF WAVE image (which must stay in memory while the sample
// lives) under a name; null when it cannot.
SndSample* SndLoad(std::string_view name, std::span<const u8> wave, i32 volume, u32 flags);
// Stops the sample's channels and gives back its voice and its record.
void SndUnload(SndSample* sample);
void SndUnloadAll();
// The last loaded sample of that name (case-sensitive), or null.
SndSample* SndFind(std::string_view name);

SndChannel* SndPlay(SndSample* sample);
SndChannel* SndPlayRate(SndSample* sample, i32 frequency);
SndChannel* SndPlayAt(SndChannel** owner, SndSample* sample, u32 flags, const f32* point, const f32* position,
                      const f32* matrix, i32 volume, f32 pitch, i32 user);
SndChannel* SndReplayAt(SndChannel** owner, SndSample* sample, u32 flags, const f32* point, const f32* position,
                        const f32* matrix, i32 volume, f32 pitch, i32 user);
SndChannel* SndPlaySingle(SndSample* sample, int restart);
SndChannel* SndPlaySingleRate(SndSample* sample, int restart, i32 frequency);

void SndStop(SndChannel* channel);
void SndStopSample(SndSample* sample);
void SndStopAll();
// From the voice layer: the channel's voice has ended.
void SndRelease(SndChannel* channel);
SndChannel* SndChannelAlloc();
void SndChannelFree(SndChannel* channel);
SndChannel* SndFindPlaying(SndSample* sample);
int SndIsPlaying(SndSample* sample);

void SndSetVolume(SndChannel* channel, i32 volume);
void SndApplyVolumes();
void SndPauseAll();
void SndPauseEffects();
void SndResumeAll();
// Once a frame: the listener matrix (3 x 4 floats), or null to keep the last.
void SndUpdate(const f32* listener);
