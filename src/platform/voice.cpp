/*
 * Plays samples through DirectSound buffers held in one shared table of voices. voice_create
 * normally fills a sample's buffer at once, and voice_play starts it, taking another slot when
 * that buffer is still sounding. Nothing signals the end of a sound, so the reap functions compare
 * the flags with the buffer status and hand channels back; play and pause run them first so that
 * they decide on current state. SoundInit has to succeed before voices can be made, and it needs
 * the game window to exist.
 */
#include "platform/voice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sound.h"
#include "platform/window.h"
#include "shell/run/error_log.h"

VoiceState voice_state{};

namespace {

bool playing_now(const Voice& v) { return (voice_status(&v) & DSBSTATUS_PLAYING) != 0; }

// Gives back a voice's buffer and clears it; its channel is released first
// when it still counts as playing.
void voice_clear(Voice& v) {
  if ((v.flags & VOICE_PLAYING) && v.owner) SndRelease(v.owner);
  if (v.buffer) v.buffer->Release();
  v = Voice{};
}

}  // namespace

int SoundInit() {
  if (voice_state.direct_sound) return 0;
  IDirectSound* ds = nullptr;
  if (DirectSoundCreate(nullptr, &ds, nullptr) == DS_OK) {
    HRESULT r = ds->SetCooperativeLevel(platform_window.window, DSSCL_NORMAL);
    if (r == DS_OK) voice_state.sound_ok = 1;
    else if (r == DSERR_ALLOCATED) error_log("SoundInit Failed: Resources in Use");
    else if (r == DSERR_INVALIDPARAM) error_log("SoundInit Failed: Invalid Parameter");
    voice_state.voices = {};
    // An object that cannot be used is not kept, so a later start can try
    // again and the output is not held open.
    if (voice_state.sound_ok) voice_state.direct_sound = ds;
    else ds->Release();
  }
  if (!voice_state.sound_ok) error_log("DirectSound Init Failed");
  return voice_state.sound_ok;
}

void SoundRelease() {
  if (!voice_state.sound_ok) return;
  voice_state.direct_sound->Release();
  voice_state.direct_sound = nullptr;
  voice_state.sound_ok = 0;
}

Voice* voice_alloc() {
  for (Voice& v : voice_state.voices) {
    if (v.flags & VOICE_USED) continue;
    // A slot may have been given back by zeroing its flags alone, so the stale fields are wiped
    // here.
    v = Voice{};
    v.flags = VOICE_USED;
    return &v;
  }
  return nullptr;
}

Voice* voice_create(const u8* data, u32 length, int bits, int channels, u32 rate, int block_align, i32) {
  if (!voice_state.sound_ok) return nullptr;
  Voice* v = voice_alloc();
  if (!v) return nullptr;
  v->data = data;
  v->length = length;
  v->bits = u8(bits);
  v->channels = u8(channels);
  v->rate = rate;
  v->block_align = u8(block_align);
  if (!voice_create_buffer(v)) {
    // The deferred voice_create_buffer reads through data, so data must point at the copy and not
    // at the caller's bytes.
    v->kept.assign(data, data + length);
    v->data = v->kept.data();
  }
  return v;
}

bool voice_create_buffer(Voice* v) {
  WAVEFORMATEX format{WAVE_FORMAT_PCM, v->channels, v->rate, v->rate * v->block_align, v->block_align, v->bits, 0};
  DSBUFFERDESC desc{sizeof desc, DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
                    v->length, 0, &format};
  IDirectSoundBuffer* buffer = nullptr;
  if (voice_state.direct_sound->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) return false;
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  if (buffer->Lock(0, v->length, &part1, &bytes1, &part2, &bytes2, 0) != DS_OK) {
    buffer->Release();
    return false;
  }
  // A lock from offset 0 over the whole buffer does not wrap, so the first part is the one to
  // fill. Cutting the length to it keeps the copy inside the locked memory.
  if (bytes1 < v->length) v->length = bytes1;
  std::memcpy(part1, v->data, v->length);
  buffer->Unlock(part1, bytes1, part2, bytes2);
  v->buffer = buffer;
  return true;
}

Voice* voice_play(Voice* v, i32 volume, i32 frequency, i32, int loop, SndChannel* owner) {
  if (!voice_state.sound_ok || !v) return nullptr;
  voices_reap_finished();
  Voice* use = v;
  if (playing_now(*v)) {
    voices_reap_duplicates();
    use = voice_alloc();
    if (!use) return nullptr;
    // A duplicate shares the original's sample memory but has its own position, volume and
    // frequency, so no bytes are copied.
    if (v->buffer && voice_state.direct_sound->DuplicateSoundBuffer(v->buffer, &use->buffer) != DS_OK) {
      use->flags = 0;  // the voice taken goes back
      return nullptr;
    }
    use->flags |= VOICE_DUPLICATE;
    use->data = v->data;
    use->length = v->length;
    use->bits = v->bits;
    use->channels = v->channels;
    use->rate = v->rate;
    use->block_align = v->block_align;
  } else if ((v->flags & VOICE_PLAYING) && v->owner) {
    // The reap above skips paused voices, so this is a paused one being started afresh: its former
    // channel is released before the new owner replaces it.
    SndRelease(v->owner);
  }
  if (!use->buffer && !voice_create_buffer(use)) {
    if (use->flags & VOICE_DUPLICATE) use->flags = 0;
    return nullptr;
  }
  use->buffer->SetVolume(voice_volume(volume));
  use->buffer->SetFrequency(DWORD(frequency));
  use->owner = owner;
  use->flags = u8((use->flags & ~(VOICE_PAUSED | VOICE_LOOPING)) | VOICE_PLAYING);
  // A stopped buffer keeps its position, so without this a restarted sample would go on from where
  // it was halted.
  use->buffer->SetCurrentPosition(0);
  if (loop) use->flags |= VOICE_LOOPING;
  if (use->buffer->Play(0, 0, loop ? DWORD(DSBPLAY_LOOPING) : 0u) != DS_OK) {
    // Not playing: the caller learns it and frees its channel.
    use->owner = nullptr;
    // With the owner already null, voice_clear does not release the channel that the caller is
    // going to free.
    if (use->flags & VOICE_DUPLICATE) voice_clear(*use);
    else use->flags &= u8(~(VOICE_PLAYING | VOICE_LOOPING));
    return nullptr;
  }
  return use;
}

LONG voice_volume(i32 volume) {
  if (volume <= 0) return DSBVOLUME_MIN;
  // 32767 gives 0, 16384 gives 1250 - 2500 = -1250, and 1 gives -2500. The cap also keeps the
  // product within 32 bits.
  return LONG(std::min(volume, 32767) * 2500 / 32767 - 2500);
}

void voice_set_volume(Voice* v, i32 volume) {
  if (voice_state.sound_ok && v && v->buffer) v->buffer->SetVolume(voice_volume(volume));
}

void voice_set_frequency(Voice* v, i32 frequency) {
  if (voice_state.sound_ok && v && v->buffer) v->buffer->SetFrequency(DWORD(frequency));
}

void voice_set_pan(Voice* v, i32 pan) {
  // A pan of 16384 gives 5000. The shift rounds down, so 32767 gives 9999 and -32767 gives -10000.
  if (voice_state.sound_ok && v && v->buffer) v->buffer->SetPan(LONG((i64(pan) * 10000) >> 15));
}

void voice_stop(Voice* v) {
  if (!v) return;
  // VOICE_PLAYING stays set: the next voices_reap_finished sees a stopped, unpaused voice and
  // releases its channel then.
  v->flags &= u8(~VOICE_PAUSED);
  if (v->buffer) v->buffer->Stop();
}

void voice_pause(Voice* v) {
  // A sound that has already ended must lose VOICE_PLAYING first, or it would be marked paused and
  // the reapers would pass it over.
  voices_reap_finished();
  if (!v || (v->flags & (VOICE_PLAYING | VOICE_PAUSED)) != VOICE_PLAYING) return;
  if (v->buffer) v->buffer->Stop();
  v->flags |= VOICE_PAUSED;
}

void voice_resume(Voice* v) {
  if (!v || !(v->flags & VOICE_PAUSED)) return;
  // Play goes on from the position where the pause stopped the buffer; the loop flag has to be
  // given again.
  if (v->buffer) v->buffer->Play(0, 0, (v->flags & VOICE_LOOPING) ? DWORD(DSBPLAY_LOOPING) : 0u);
  v->flags &= u8(~VOICE_PAUSED);
}

void voice_free(Voice* v) {
  voices_reap_duplicates();
  if (v) voice_clear(*v);
}

DWORD voice_status(const Voice* v) {
  // A missing voice or buffer yields 0, which callers read as not playing.
  DWORD status = 0;
  if (v && v->buffer) v->buffer->GetStatus(&status);
  return status;
}

void voices_reap() {
  voices_reap_finished();
  voices_reap_duplicates();
}

void voices_reap_finished() {
  for (Voice& v : voice_state.voices) {
    // A paused buffer also reports that it is not playing, so the flag is what keeps it from being
    // taken for finished.
    if ((v.flags & (VOICE_USED | VOICE_PAUSED)) != VOICE_USED || playing_now(v)) continue;
    if (v.flags & VOICE_DUPLICATE) {
      voice_clear(v);
      continue;
    }
    if ((v.flags & VOICE_PLAYING) && v.owner) SndRelease(v.owner);
    // The voice of a loaded sample keeps its slot and buffer for the next play. Dropping the flag
    // also stops a later pass from releasing the same channel again.
    v.flags &= u8(~VOICE_PLAYING);
  }
}

// Leaves the voices of loaded samples and their channels untouched, unlike voices_reap_finished.
void voices_reap_duplicates() {
  for (Voice& v : voice_state.voices) {
    const u8 wanted = VOICE_USED | VOICE_DUPLICATE;
    if ((v.flags & (wanted | VOICE_PAUSED)) != wanted || playing_now(v)) continue;
    voice_clear(v);
  }
}

void voices_dump() {
  for (int i = 0; i < VOICE_COUNT; ++i) {
    const Voice& v = voice_state.voices[size_t(i)];
    if (!(v.flags & VOICE_USED)) continue;
    error_logf("%2d : dsb %X snd %X flg %d stat %X", i, unsigned(reinterpret_cast<std::uintptr_t>(v.buffer)),
               unsigned(reinterpret_cast<std::uintptr_t>(v.owner)), v.flags, unsigned(voice_status(&v)));
  }
}
