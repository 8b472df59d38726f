// The voices under the sound layer: a table of 256 records, each one sound
// buffer holding a whole sample. Every loaded sample owns one voice; a
// sample started while its voice still plays gets a duplicate of the buffer
// on a free voice, so one sample can sound several times at once. The layer
// polls the buffers and hands the channels of voices that have finished back
// to the sound layer. The sound object made here also serves the movie
// player.
#pragma once

#include <array>
#include <vector>

#include "shell/types.h"
#include "sys/dsound.h"

struct SndChannel;

// Voice flags.
enum : u8 {
  VOICE_USED = 1 << 0,
  VOICE_DUPLICATE = 1 << 1,  // a copy made for one play, freed when it ends
  VOICE_PLAYING = 1 << 2,
  VOICE_PAUSED = 1 << 3,
  VOICE_LOOPING = 1 << 4,
};

constexpr int VOICE_COUNT = 256;

struct Voice {
  IDirectSoundBuffer* buffer;  // null until made
  SndChannel* owner;           // the channel that plays it
  u8 flags;
  u8 channels;
  u8 block_align;
  u8 bits;
  u32 rate;
  u32 length;      // bytes
  const u8* data;  // the sample bytes in the caller's image, or in `kept`
  // The sample bytes of a voice whose buffer could not be made when it was
  // created: the caller's image may be gone (or refilled, as the sound
  // bank's stream buffer is) before the first play makes the buffer.
  std::vector<u8> kept;
};

struct VoiceState {
  IDirectSound* direct_sound;
  i32 sound_ok;  // the sound object and its cooperative level are there
  std::array<Voice, VOICE_COUNT> voices;
};

extern VoiceState voice_state;

// Makes the sound object at the normal cooperative level on the game's
// window; 1 when sound is ok, 0 when it failed or an object already existed.
int SoundInit();
void SoundRelease();

// The first free voice, marked used; null when all are used.
Voice* voice_alloc();
// A voice for a sample, with its buffer made and filled when possible (a
// voice without a buffer keeps a copy of the bytes and makes the buffer on
// its first play). Null without sound or
// without a free voice. `volume` is not used.
Voice* voice_create(const u8* data, u32 length, int bits, int channels, u32 rate, int block_align, i32 volume);
// A static buffer with volume, pan and frequency control, filled from the
// voice's data; false when it could not be made or filled.
bool voice_create_buffer(Voice* voice);
// Starts the voice (or a duplicate when it is playing already) for the
// channel at the volume (0..32767) and frequency; the voice that plays, or
// null when none could.
Voice* voice_play(Voice* voice, i32 volume, i32 frequency, i32 pan, int loop, SndChannel* owner);
// 1..32767 on the buffers' scale, -2500..0 hundredths of a decibel; 0 (and
// below) is silence, the buffers' least volume, so that a volume set to 0
// is not still heard at a quarter of the scale's range.
LONG voice_volume(i32 volume);
void voice_set_volume(Voice* voice, i32 volume);
void voice_set_frequency(Voice* voice, i32 frequency);
// Pan -32767..32767 on the buffers' scale -10000..10000.
void voice_set_pan(Voice* voice, i32 pan);
void voice_stop(Voice* voice);
void voice_pause(Voice* voice);
void voice_resume(Voice* voice);
void voice_free(Voice* voice);
DWORD voice_status(const Voice* voice);
// Releases the channels of voices that have finished and frees finished
// duplicates.
void voices_reap();
void voices_reap_finished();
void voices_reap_duplicates();
// Logs every voice in use.
void voices_dump();
