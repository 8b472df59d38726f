// The saved form of the shots: one 252-byte BULL packet per Bullet, laid
// out once as a table of its fields that the writer and the reader walk. The arena goes as its offset in the saved arena
// table, the target as its serial, the behaviour as its code; the model
// type is rebuilt from the kind, the target part from its index.
#include <cstring>

#include "alien/alien.h"
#include "alien/saves/alien_save.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/hero/bullet.h"
#include "render/model.h"
#include "shell/run/error_log.h"
#include "shell/saves/save_file.h"

namespace {

using enum SaveKind;

constexpr i32 NO_ARENA = -1;

// The words of the packet that the record holds in another form.
struct BulletWords {
  i32 arena;
  i32 behaviour;
  u32 target;
  u32 has_part;
};

#define B(field) SAVE_AT(Bullet, field)
#define O(field) SAVE_AT(BulletWords, field)
constexpr SaveField BULLET_FIELDS[] = {
    save_field(0, I32, B(state)),
    save_field(4, F32, B(heading)),
    save_field(8, F32, B(pitch)),
    save_field(12, F32, B(spin)),
    save_field(16, I32, B(life)),
    save_field(20, I32, B(linger)),
    save_field(24, I32, O(arena), 1, SAVE_OUTSIDE),  // its offset in the saved arena table
    save_zero(28, 4),  // the type, rebuilt from the kind
    save_field(32, F32, B(pos), 3),
    save_field(44, I32, B(screen_box), 4),
    save_field(60, F32, B(depth_range), 2),
    save_field(68, F32, B(view_matrix), 12),
    save_field(116, F32, B(matrix), 12),
    save_field(164, F32, B(bounds), 6),
    save_field(188, F32, B(cam_dist)),
    save_field(192, F32, B(cam_eye), 3),
    save_field(204, F32, B(cam_zoom)),
    save_field(208, I32, B(kind)),
    save_field(212, I32, O(behaviour), 1, SAVE_OUTSIDE),  // the behaviour as its code
    save_field(216, U32, O(target), 1, SAVE_OUTSIDE),  // the serial of a living target
    save_field(220, U32, O(has_part), 1, SAVE_OUTSIDE),  // 1: a part of the target
    save_field(224, I32, B(part_index)),
    save_field(228, F32, B(speed)),
    save_field(232, F32, B(turn_rate)),
    save_field(236, F32, B(spare)),
    save_field(240, F32, B(vz)),
    save_field(244, I32, B(static_frame)),
    save_field(248, U8, B(bullet_flags)),
    save_zero(249, 3),
};
#undef B
#undef O
static_assert(save_table_laid(BULLET_FIELDS, 0, BULLET_PACKET_SIZE));

}  // namespace

void bullet_packet_write(const Bullet& b, std::span<u8, BULLET_PACKET_SIZE> out) {
  const SaveRefs refs = save_refs_now(nullptr, nullptr);
  // A target that has died or been freed is saved as none.
  const Alien* target = b.target && b.target->alive ? b.target : nullptr;
  const BulletWords words{save_arena_offset(b.arena, refs), bullet_callback_code(b.behaviour),
                          target ? target->save_serial : 0, target && b.target_part ? 1u : 0u};
  save_table_write(BULLET_FIELDS, &b, &words, refs, out);
}

int bullet_packet_read(std::span<const u8, BULLET_PACKET_SIZE> in, Bullet& b) {
  std::memset(static_cast<void*>(&b), 0, sizeof b);
  const SaveRefs refs = save_refs_now(nullptr, nullptr);
  Bullet n{};
  BulletWords words{};
  if (!save_table_read(BULLET_FIELDS, in, &n, &words, refs)) return 0;
  if (n.state == BULLET_FREE) return 1;
  // Only what a save can hold.
  if (n.state < BULLET_FREE || n.state > BULLET_EXPLODED || n.kind < WEAPON_PLAIN || n.kind > WEAPON_LOBBED ||
      n.static_frame < 0)
    return 0;
  if (words.arena != NO_ARENA) {
    n.arena = save_arena_at(words.arena, refs);
    if (!n.arena) return 0;
  }
  // A shot on a path keeps the path's offset in the part index word; one
  // that is not in this level's command file ends the flight at its next
  // step.
  n.behaviour = bullet_callback_from_code(words.behaviour);
  if (words.target) {
    n.target = alien_find_serial(words.target);
    if (!n.target) return 0;
    AlienType* type = n.target->type;
    if (words.has_part && type && type->parts && n.part_index >= 0 && n.part_index < type->part_count)
      n.target_part = &type->parts[n.part_index];
  }
  b = n;
  bullet_restore_types(b);
  return 1;
}

int bullets_save() {
  for (const Bullet& b : bullets) {
    std::array<u8, BULLET_PACKET_SIZE> packet;
    bullet_packet_write(b, packet);
    save_write_packet("BULL", packet.data());
  }
  return save_file.write_failed ? 0 : 1;
}

int bullets_load() {
  for (Bullet& b : bullets) {
    std::array<u8, BULLET_PACKET_SIZE> packet;
    if (!save_read_packet("BULL", packet.data())) {
      bullets_clear();
      return 0;
    }
    if (!bullet_packet_read(packet, b)) {
      error_report("SAVE CORRUPT: shot");
      bullets_clear();
      return 0;
    }
  }
  return 1;
}
