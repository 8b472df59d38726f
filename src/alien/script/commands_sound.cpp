// Commands that play sounds: a one-off effect placed at the Alien, at a
// reference point, at an offset carried by its pose or at a fixed point
// (or unplaced), and the looping sound the Alien owns.
#include <bit>

#include "alien/actors/alien_type.h"
#include "alien/script/commands.h"
#include "platform/sound.h"
#include "shell/run/error_log.h"
#include "shell/shell_state.h"

namespace {

// The flag byte of Sfx.
enum : u8 {
  SFX_MODE = 0x03,       // how it plays (below)
  SFX_OWNED = 0x04,      // the Alien owns the channel and names it its loop sound
  SFX_OFFSET = 0x10,     // three floats: an offset carried by the Alien's pose
  SFX_REF_POINT = 0x20,  // a reference point index
  SFX_FIXED = 0x40,      // three floats: a fixed world point
  SFX_UNPLACED = 0x80,   // played without a place
};

constexpr u32 SOUND_PLACED = 0xE;            // distance volume, pan and Doppler
constexpr u32 SOUND_LOOP_FLAGS = 0x2000E;    // placed, following the Alien
constexpr i32 SOUND_VOLUME = 32767;
constexpr f32 SOUND_PITCH = 1.0f;
constexpr i32 SOUND_USER = std::bit_cast<i32>(50.0f);

}  // namespace

void command_sfx(ScriptRun& run) {
  Alien& a = *run.alien;
  const u8 f = read_u8(run);
  f32 floats[3] = {};
  u8 point = 0;
  if (f & SFX_OFFSET) {
    for (f32& v : floats) v = read_f32(run);
  } else if (f & SFX_REF_POINT) {
    point = read_u8(run);
  } else if (f & SFX_FIXED) {
    for (f32& v : floats) v = read_f32(run);
  }
  const char* name = read_name(run);
  if (point >= ALIEN_REF_POINTS) run.fault = true;
  if (run.fault) return;

  // Where it sounds: the point handed over and the position it follows.
  u32 kind;
  const f32* at;
  const f32* position;
  if (f & SFX_OFFSET) {
    kind = SND_MATRIX, at = floats, position = a.pos;
  } else if (f & SFX_REF_POINT) {
    kind = SND_POINT, at = position = a.ref_world[point];
  } else if (f & SFX_FIXED) {
    kind = SND_OWN_POINT, at = floats, position = nullptr;  // the channel keeps its own copy of the point
  } else {
    kind = f & SFX_OWNED ? SND_POINT : SND_OWN_POINT;
    at = position = a.pos;
  }
  SndChannel** owner = nullptr;
  if (f & SFX_OWNED) {
    owner = &a.sound;
    a.loop_sound = name;
  }
  SndSample* sample = SndFind(name);
  if (!sample && shell.development_mode)
    error_logf("%s #%d sfx not found: %s", a.type ? a.type->name : "", int(a.id), name);

  if (f & SFX_UNPLACED) {
    switch (f & SFX_MODE) {
      case 0: SndPlay(sample); break;
      case 1: SndPlaySingle(sample, 1); break;
      case 2: SndPlaySingle(sample, 0); break;
      default: break;
    }
    return;
  }
  const u32 flags = SOUND_PLACED | kind;
  switch (f & SFX_MODE) {
    case 0: SndPlayAt(owner, sample, flags, at, position, a.matrix, SOUND_VOLUME, SOUND_PITCH, SOUND_USER); break;
    case 1: SndReplayAt(owner, sample, flags, at, position, a.matrix, SOUND_VOLUME, SOUND_PITCH, SOUND_USER); break;
    case 2:
      if (!SndFindPlaying(sample))
        SndReplayAt(owner, sample, flags, at, position, a.matrix, SOUND_VOLUME, SOUND_PITCH, SOUND_USER);
      break;
    default:
      if (sample) SndStopSample(sample);
      break;
  }
}

void command_play_loop_sound(ScriptRun& run) {
  Alien& a = *run.alien;
  const char* name = read_name(run);
  if (run.fault) return;
  a.loop_sound = name;
  if (a.sound) {
    SndStop(a.sound);
    a.sound = nullptr;
  }
  if (!*name) {
    a.loop_sound = nullptr;
    return;
  }
  SndPlayAt(&a.sound, SndFind(name), SOUND_LOOP_FLAGS, a.pos, a.pos, nullptr, SOUND_VOLUME, SOUND_PITCH, SOUND_USER);
}
