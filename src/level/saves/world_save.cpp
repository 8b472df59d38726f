// Writing the running traverse level into a save, and building it again
// from one: the level is loaded afresh from its files (keeping the hero and
// the camera), the saved state is laid over it, references are turned back
// into pointers, and the level is handed back to play.
#include "level/saves/world_save.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "alien/actors/alien_pool.h"
#include "alien/actors/overlay_anims.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "level/traverse/arena_switch.h"
#include "level/hero/bullet.h"
#include "level/hero/hero.h"
#include "level/saves/hero_save.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/saves/save_file.h"
#include "shell/saves/save_game.h"
#include "shell/shell_state.h"

namespace {

SaveRefs world_context() { return save_refs_now(&hero_default_floor, hero_default_surface); }

void report_corrupt(const char* what) { error_report(std::string("SAVE CORRUPT: ") + what); }

int free_aliens() {
  int n = 0;
  for (const Alien* a = alien_pool.free_list; a && n <= ALIEN_POOL_SIZE; a = a->next) ++n;
  return n;
}

int free_fans() {
  int n = 0;
  for (const Fan* f = fan_state.free; f && n <= FAN_POOL_SIZE; f = f->next) ++n;
  return n;
}

bool serial_known(u32 serial) { return serial == 0 || alien_find_serial(serial); }

bool links_known(const AlienSaveLinks& l) {
  return serial_known(l.follow) && serial_known(l.attach_to) && serial_known(l.linked) && serial_known(l.chute);
}

bool damp_links_known(const HeroDampLinks& l) {
  for (u32 s : {l.platform_alien, l.aim_alien, l.ride_alien, l.special_alien_1, l.special_alien_2, l.under_alien,
                l.control_alien, l.target_alien})
    if (!serial_known(s)) return false;
  return true;
}

// The camera packet: 200 bytes as written, 212 with the projection factors;
// any other size is reported and the camera stays as the level set it.
int read_camera() {
  std::array<u8, CAMERA_PACKET_SIZE_FULL> bytes{};
  i32 length = i32(bytes.size());
  if (!save_read_packet_upto("CAME", bytes.data(), length)) return 0;
  if (length == i32(CAMERA_PACKET_SIZE) || length == i32(CAMERA_PACKET_SIZE_FULL)) {
    if (!camera_packet_read({bytes.data(), size_t(length)}, camera_block)) {
      report_corrupt("camera");
      return 0;
    }
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "SAVE CORRUPT: CAMERA size want %d, found %d", int(CAMERA_PACKET_SIZE), length);
    error_report(text);
  }
  return 1;
}

// The aliens of the arena's chain from the next `count` ALIE packets, new
// records taken from the free list (never by recycling one already read).
int read_aliens(Arena& arena, i32 count, const SaveRefs& context,
                std::array<AlienSaveLinks, ALIEN_POOL_SIZE>& links) {
  if (count < 0 || count > free_aliens()) {
    error_log("Error creating aliens from save file");
    return 0;
  }
  for (i32 k = 0; k < count; ++k)
    if (!alien_alloc(&arena)) {
      error_log("Error creating aliens from save file");
      return 0;
    }
  Alien* a = arena.alien_chain;
  for (i32 k = 0; k < count; ++k, a = a->next) {
    std::array<u8, ALIEN_SAVE_SIZE> bytes;
    if (!save_read_packet("ALIE", bytes.data())) return 0;
    const bool read = alien_save_read(bytes, *a, context, links[size_t(a - alien_pool.records.data())]);
    // An alien lives on the chain of its own arena. A record that failed
    // stays on it too, whatever the packet said, so that freeing the
    // half-built level finds it there.
    if (!read || a->arena != &arena) {
      report_corrupt(read ? "alien outside its arena" : "alien");
      a->arena = &arena;
      return 0;
    }
  }
  return 1;
}

int read_fans(Arena& arena, i32 count) {
  if (count < 0 || count > free_fans()) {
    error_log("Error creating fans from save file");
    return 0;
  }
  for (i32 k = 0; k < count; ++k)
    if (!fan_alloc(&arena)) {
      error_log("Error creating fans from save file");
      return 0;
    }
  Fan* f = arena.fans;
  for (i32 k = 0; k < count; ++k, f = f->next) {
    std::array<u8, FAN_PACKET_SIZE> bytes;
    if (!save_read_packet("FAND", bytes.data())) return 0;
    if (!fan_packet_read(bytes, *f, arena)) {
      report_corrupt("fan");
      return 0;
    }
  }
  return 1;
}

// The level hands back to play: the arena that was loading comes in whole,
// the current arena and the neighbour are switched in as they were.
void hand_back() {
  HeroDamp& d = hero_damp;
  Arena* const loading = d.loading_arena;
  d.loading_arena = nullptr;
  d.loading_pending[0] = d.loading_pending[1] = 0;
  d.load_pending = 0;
  d.load_arena = nullptr;
  arena_restore_loaded(loading);
  const i32 visible = d.neighbour_visible;
  arena_switch(d.current_arena);
  if (Arena* const neighbour = d.neighbour_arena) {
    // A neighbour named by the save has none of its data yet.
    arena_load_data(neighbour);
    arena_switch(neighbour);
    d.neighbour_visible = visible;
  }
  traverse.last_current = d.current_arena;
  traverse.last_neighbour = d.neighbour_arena;
  sniper_view_reenter();
  sniper_view_restore();
}

// Everything after the level is built again.
int read_level(const MoreWords& more) {
  if (more.command_file_size != command_file.size) {
    error_report("Mismatch Version on Save File");
    return 0;
  }
  for (f32 t : more.level_timers)
    if (!std::isfinite(t)) {
      report_corrupt("level timer");
      return 0;
    }
  more_words_restore(more);

  std::array<u8, HERO_DAMP_SIZE> damp;
  if (!save_read_packet("DAMP", damp.data()) || !read_camera()) return 0;
  HeroDampLinks damp_links{};
  if (!hero_damp_decode(damp, hero_damp, damp_links)) {
    report_corrupt("hero");
    return 0;
  }

  const SaveRefs context = world_context();
  std::vector<AlienSaveLinks> script_links(size_t(arena_table.count));
  std::array<AlienSaveLinks, ALIEN_POOL_SIZE> links{};
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& arena = arena_table.arenas[i];
    std::array<u8, ARENA_SAVE_SIZE> bytes;
    if (!save_read_packet("AREN", bytes.data())) return 0;
    if (!arena_packet_read(bytes, arena, context, script_links[size_t(i)])) {
      report_corrupt("arena");
      return 0;
    }
    if (!read_aliens(arena, get_i32le(bytes.data() + AREN_ALIEN_COUNT_AT), context, links)) return 0;
    if (!read_fans(arena, get_i32le(bytes.data() + AREN_FAN_COUNT_AT))) return 0;
  }
  if (!bullets_load()) return 0;

  // References by serial, now that every record holds its own.
  bool known = serial_known(more.tracked_alien) && damp_links_known(damp_links);
  for (const AlienSaveLinks& l : script_links) known = known && links_known(l);
  for (const AlienSaveLinks& l : links) known = known && links_known(l);
  if (!known) {
    report_corrupt("alien serial not found");
    return 0;
  }
  alien_pool.tracked_alien = alien_find_serial(more.tracked_alien);
  hero_damp_link(hero_damp, damp_links);
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& arena = arena_table.arenas[i];
    alien_save_link(arena.script_alien, script_links[size_t(i)]);
    for (Alien* a = arena.alien_chain; a; a = a->next)
      alien_save_link(*a, links[size_t(a - alien_pool.records.data())]);
  }
  // The overlay entry is streamed in anew: an animation saved as an
  // address in it is none, one saved by its name waits for it.
  alien_overlay_anims_drop();
  hand_back();
  return 1;
}

}  // namespace

int save_write_world() {
  if (!arena_table.arenas || !command_file.image) return 0;
  alien_serials_assign();
  std::array<u8, MORE_PACKET_SIZE> more;
  more_packet_write(more_words_now(), more);
  save_write_packet("MORE", more.data());
  hero_save_play();
  hero_save_damp();
  std::array<u8, CAMERA_PACKET_SIZE> camera;
  camera_packet_write(camera_block, camera);
  save_write_packet("CAME", camera.data());

  const SaveRefs context = world_context();
  for (i32 i = 0; i < arena_table.count; ++i) {
    const Arena& arena = arena_table.arenas[i];
    std::array<u8, ARENA_SAVE_SIZE> bytes;
    arena_packet_write(arena, context, bytes);
    save_write_packet("AREN", bytes.data());
    for (const Alien* a = arena.alien_chain; a; a = a->next) {
      std::array<u8, ALIEN_SAVE_SIZE> alien;
      alien_save_write(*a, context, alien);
      save_write_packet("ALIE", alien.data());
    }
    for (const Fan* f = arena.fans; f; f = f->next) {
      std::array<u8, FAN_PACKET_SIZE> fan;
      fan_packet_write(*f, fan);
      save_write_packet("FAND", fan.data());
    }
  }
  return bullets_save() && !save_file.write_failed ? 1 : 0;
}

int load_read_world() {
  std::array<u8, MORE_PACKET_SIZE> more;
  if (!save_read_packet("MORE", more.data()) || !hero_load_play()) return 0;
  save_game_services.copy_level_files(shell.level_number);
  save_game_services.traverse_load(TRAVERSE_RESTORED);
  const int ok = read_level(more_packet_read(more));
  // A level that could not be rebuilt whole goes; the caller returns to
  // the front end.
  if (!ok && shell.GameMode == MODE_TRAVERSE && arena_table.arenas) traverse_free();
  return ok;
}
