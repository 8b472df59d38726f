// The ambient sounds of the arenas: a pair of looping sounds for the arena
// the hero is in, streamed from the level's sound bank when the arena names
// its own (else the level's two defaults), cross-faded on two channels.
#include <algorithm>
#include <cstring>

#include "alien/script/command_file.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/hero/hero.h"
#include "platform/sound.h"
#include "platform/soundbank.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr i32 FULL_VOLUME = 32767;
constexpr i32 FADE_IN_STEP = 128;
constexpr i32 FADE_OUT_STEP = 256;

void set_sample_volume(SndSample* s, i32 volume) {
  if (!s) return;
  if (SndChannel* c = SndFindPlaying(s)) SndSetVolume(c, volume);
}

// The samples streamed for the sound arena, by name, once they are whole.
SndSample* own_sample(int k) {
  const char* name = arena_stream.sound_names[k];
  return name[0] ? SndFind(name) : nullptr;
}

// Stops and unloads the samples the stream made for the sound arena (never
// a sound list's sample of the same name); ambient channels that played
// them are cleared.
void own_sounds_unload() {
  for (int k = 0; k < 2; ++k) {
    SndSample* s = arena_stream.sound_samples[k];
    arena_stream.sound_samples[k] = nullptr;
    if (!s) continue;
    for (int c = 0; c < 2; ++c) {
      if (arena_stream.ambient_present[c] == s) arena_stream.ambient_present[c] = nullptr;
      if (arena_stream.ambient_previous[c] == s) arena_stream.ambient_previous[c] = nullptr;
    }
    SndStopSample(s);
    SndUnload(s);
  }
}

}  // namespace

void arena_sounds_start(Arena& arena) {
  char names[2][CMI_RECORD_NAME_SIZE];
  cmi_find_names(arena.name, names[0], names[1]);
  if (!names[0][0] && !names[1][0]) {
    arena.flags &= u8(~ARENA_AMBIENT);
    return;
  }
  own_sounds_unload();
  for (int k = 0; k < 2; ++k) {
    std::memcpy(arena_stream.sound_names[k], names[k], AMBIENT_NAME_SIZE);
    arena_stream.sound_names[k][AMBIENT_NAME_SIZE - 1] = 0;
  }
  sound_stream_pair(arena_stream.sound_names[0], arena_stream.sound_names[1]);
  arena_stream.sound_arena = &arena;
  arena_stream.sounds_pending = 1;
  arena_stream.sound_total = sound_stream_position();
}

void arena_sounds_step() {
  if (sound_stream_refill()) return;
  for (int k = 0; k < 2; ++k) arena_stream.sound_samples[k] = sound_bank.made[k];
  arena_stream.sounds_pending = 0;
  if (arena_stream.sound_arena && arena_stream.sound_arena == hero_damp.current_arena)
    ambient_sound_switch(arena_stream.sound_arena);
}

void ambient_sound_switch(Arena* arena) {
  SndSample* wanted[2];
  if (arena && arena == arena_stream.sound_arena) {
    if (arena_stream.sounds_pending) return;
    for (int k = 0; k < 2; ++k) wanted[k] = own_sample(k);
  } else {
    for (int k = 0; k < 2; ++k) wanted[k] = arena_stream.default_ambient[k];
  }
  ArenaStreamState& s = arena_stream;
  // The two channels share their volumes: both take them from the values
  // on entry, so a change on both channels is not applied twice.
  const i32 in = s.fade_in_volume, out = s.fade_out_volume;
  for (int k = 0; k < 2; ++k) {
    if (wanted[k] == s.ambient_present[k]) continue;
    if (wanted[k] != s.ambient_previous[k]) {
      if (s.ambient_previous[k]) SndStopSample(s.ambient_previous[k]);
      s.ambient_previous[k] = s.ambient_present[k];
      s.ambient_present[k] = wanted[k];
      s.fade_out_volume = in;
      s.fade_in_volume = 0;
      if (wanted[k]) {
        SndChannel* c = SndPlaySingle(wanted[k], 0);
        if (c) SndSetVolume(c, 0);
      }
    } else {
      std::swap(s.ambient_present[k], s.ambient_previous[k]);
      s.fade_in_volume = out;
      s.fade_out_volume = in;
    }
  }
}

void ambient_volume_ramp() {
  ArenaStreamState& s = arena_stream;
  if ((s.ambient_present[0] || s.ambient_present[1]) && s.fade_in_volume != FULL_VOLUME) {
    s.fade_in_volume = std::min(s.fade_in_volume + FADE_IN_STEP, FULL_VOLUME);
    for (SndSample* p : s.ambient_present) set_sample_volume(p, s.fade_in_volume);
  }
  if (s.ambient_previous[0] || s.ambient_previous[1]) {
    s.fade_out_volume -= FADE_OUT_STEP;
    if (s.fade_out_volume < 0) {
      for (SndSample*& p : s.ambient_previous) {
        if (p) SndStopSample(p);
        p = nullptr;
      }
    } else {
      for (SndSample* p : s.ambient_previous) set_sample_volume(p, s.fade_out_volume);
    }
  }
  for (i32* t : {&hero_damp.alert_timer, &hero_damp.alert_end_timer})
    if (*t > 0) *t -= main_clock.steps;
}
