// The hit effect: a sound at the point and a few shards flying off it.
#include <bit>

#include "level/traverse/arena.h"
#include "level/effects/chunk.h"
#include "level/hero/hero.h"
#include "level/effects/impact_effect.h"
#include "level/level_samples.h"
#include "level/traverse/traverse.h"
#include "platform/sound.h"
#include "shell/random.h"
#include "shell/shell_state.h"

namespace {

constexpr u32 SOUND_AT_POINT = SND_OWN_POINT | SND_DISTANCE_VOLUME | SND_POSITION_PAN;
constexpr f32 SOUND_REACH = 50.0f;
constexpr f32 SHARD_SIZE = 0.5f;

struct ShardStyle {
  i32 type;
  i32 sign;
  f32 speed;
};

ShardStyle style_of(int style) {
  switch (style) {
    case 0: return {shell.extra_effects ? 3 : 13, 3, 1.0f};
    case 1: return {37, -16, 0.5f};
    default: return {10, 3, 1.0f};
  }
}

}  // namespace

void impact_effect(ChunkList* owner, const f32 point[3], const char* sound, int count, int style) {
  // True when the list already holds chunks. A hit of fewer than two shards then sounds only on
  // frames whose count divides by 4, which thins out a stream of hits; with an empty list or none
  // it sounds at once.
  const bool quiet_list = owner && owner->first;
  if (!quiet_list || count >= 2 || hero_damp.frame_count % 4 == 0) {
    SndSample* s = nullptr;
    if (sound && sound[0]) {
      s = SndFind(sound);
    } else {
      SndSample* ricochets[3] = {level_samples.rico1, level_samples.rico2, level_samples.rico3};
      s = ricochets[random_range(3)];
    }
    // The last argument is an i32 carrying the bits of the float 50.0; a plain conversion would
    // pass the integer 50.
    if (s) SndPlayAt(nullptr, s, SOUND_AT_POINT, point, nullptr, nullptr, 32767, 1.0f, std::bit_cast<i32>(SOUND_REACH));
  }
  const ShardStyle look = style_of(style);
  for (int k = 0; k < count; ++k) {
    Chunk* c = chunk_alloc(owner, 0);
    // With no chunk to be had the remaining shards are dropped, though the sound has already been
    // started.
    if (!c) break;
    chunk_init_shard(*c, point, SHARD_SIZE, look.type, look.sign);
    for (f32& v : c->velocity) v *= look.speed;
  }
}

void impact_effect(Arena* owner, const f32 point[3], const char* sound, i32 count, i32 style) {
  // No arena gives no list, which the condition above treats like an empty one.
  impact_effect(owner ? &owner->chunks : nullptr, point, sound, count, style);
}
