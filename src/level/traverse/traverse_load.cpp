// Loading and freeing a traverse level: the level's files read in thirteen
// steps behind the loading bar, the pools and tables set up, the start
// arena shown; at the end every resource given back and level memory
// thrown away in one stroke.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_overlay.h"
#include "level/traverse/arena_switch.h"
#include "level/traverse/arena_draw.h"
#include "level/hero/bullet.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/effects/fan.h"
#include "level/hero/bullet_inset.h"
#include "level/hero/damp_anim.h"
#include "level/events/end_level.h"
#include "level/hero/hero.h"
#include "level/hero/hud.h"
#include "level/level_samples.h"
#include "level/effects/segment.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "level/traverse/traverse_d3d.h"
#include "level/traverse/traverse_services.h"
#include "platform/display.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "platform/soundbank.h"
#include "platform/soundset.h"
#include "render/backdrop.h"
#include "render/blend_table.h"
#include "render/colour_tree.h"
#include "render/material.h"
#include "render/overlay.h"
#include "render/palette_fx.h"
#include "render/projection.h"
#include "render/triangle.h"
#include "shell/files/bank.h"
#include "shell/files/config_record.h"
#include "shell/files/data_paths.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/screens/loading_bar.h"
#include "shell/memory/mem_heap.h"
#include "shell/menus/menu.h"
#include "shell/screens/message_queue.h"
#include "shell/random.h"
#include "shell/files/readbin.h"
#include "shell/shell_state.h"
#include "shell/input/typed_codes.h"

TraverseState traverse{};
LevelSamples level_samples{};
BankImage hole_image{};

namespace {

// Given to game_srand at the start of each load, so the random draws made while loading begin from
// the same point every time.
constexpr u32 LOAD_SEED = 12345;
constexpr int LEVEL_FADE_STEPS = 32;
// Indexed by config.Skill: skill 0 gives each level timer 81000, skill 2 gives 36000. A skill
// outside 0 to 2 leaves the timers as they were.
constexpr f32 SKILL_TIMERS[] = {81000.0f, 54000.0f, 36000.0f};
constexpr int LEVEL_BLEND_TABLES = 4;

// The sounds of level_samples, in the order they are looked up.
struct SampleName {
  const char* name;
  // A pointer to member, so one loop can fill every field named in the table. A new sound needs
  // both a field and a row here; a field without a row stays null after the reset in
  // level_load_sounds.
  SndSample* LevelSamples::*slot;
};
constexpr SampleName SAMPLE_NAMES[] = {
    {"SNIPERSHOT", &LevelSamples::sniper_shot}, {"SNIPERON", &LevelSamples::sniper_on},
    {"SNIPEROFF", &LevelSamples::sniper_off},   {"BREATH", &LevelSamples::breath},
    {"MULTIFIRE", &LevelSamples::multi_fire},   {"GATTFIRE", &LevelSamples::gatt_fire},
    {"RICO1", &LevelSamples::rico1},            {"RICO2", &LevelSamples::rico2},
    {"RICO3", &LevelSamples::rico3},            {"ALERT", &LevelSamples::alert},
    {"ALDIE", &LevelSamples::aldie},            {"CHUTEOUT", &LevelSamples::chute_out},
    {"CHUTEIN", &LevelSamples::chute_in},       {"CHUTEON", &LevelSamples::chute_on},
    {"LAND", &LevelSamples::land},              {"FOOT1", &LevelSamples::foot1},
    {"FOOT2", &LevelSamples::foot2},            {"FOOT3", &LevelSamples::foot3},
    {"FOOT4", &LevelSamples::foot4},            {"EXPLODE", &LevelSamples::explode},
    {"GRUNTFIRE", &LevelSamples::grunt_fire},   {"APPLE", &LevelSamples::apple},
    {"COW", &LevelSamples::cow},                {"DUMMY", &LevelSamples::dummy},
    {"SNIPRELD", &LevelSamples::snip_reload},   {"RUNNER", &LevelSamples::runner},
    {"FAN", &LevelSamples::fan},                {"TORNADO", &LevelSamples::tornado},
    {"RASPBER", &LevelSamples::raspberry},      {"ZOOMBEG", &LevelSamples::zoom_begin},
    {"ZOOM", &LevelSamples::zoom},              {"WMIB", &LevelSamples::wmib},
    {"BONES", &LevelSamples::bones},            {"COLLECT", &LevelSamples::collect},
};

// The length is bounded by the array size, so a directory name that fills the whole array with no
// terminating zero is still read correctly.
std::string traverse_dir_name() {
  return std::string(shell.traverse_dir, strnlen(shell.traverse_dir, sizeof shell.traverse_dir));
}

// Turns the level number into the number used in directory and file names. A number outside
// LevelTable, negative ones included, falls back to the table's first entry.
int level_dir() {
  const int n = shell.level_number;
  return n >= 0 && n < int(LevelTable.size()) ? LevelTable[size_t(n)] : LevelTable[0];
}

// "<traverse>\LEVEL<d>\LEVEL<d><suffix>".
std::string level_path(const char* suffix) {
  // With directory number 3, the suffix "O.MTO" gives "<traverse>\LEVEL3\LEVEL3O.MTO". A path
  // longer than 95 characters is cut by snprintf.
  const int d = level_dir();
  char path[96];
  std::snprintf(path, sizeof path, "%s\\LEVEL%d\\LEVEL%d%s", traverse_dir_name().c_str(), d, d, suffix);
  return path;
}

void step_done(int step) { load_progress_set(step, LEVEL_LOAD_STEPS); }

void level_blend_tables_build() {
  for (int k = 0; k < LEVEL_BLEND_TABLES; ++k) {
    // Table k takes the 256 bytes from k * 256, so table 2 starts at byte 512. BlendTables must be
    // allocated and colour_tree built from the level's palette before this runs.
    const BlendColour& c = level_data.start.blend[k];
    blend_table_build(colour_tree, c.red, c.green, c.blue, c.weight, std::span<u8, 256>(BlendTables + k * 256, 256));
  }
}

void colour_tree_from_palette() {
  u8 shadow[768];
  palette_services.read(shadow);
  colour_tree_build(colour_tree, shadow);
}

// Step 7: the palette block and the start block.
void start_block_take() {
  // Depends on level_data being parsed, and on traverse_state_reset having run earlier, since that
  // resets hero_damp and would wipe the position set here.
  const LevelStart& s = level_data.start;
  hero_damp.pos = {s.pos[0], s.pos[1], s.pos[2]};
  hero_damp.heading = s.heading;
  // Starting with the previous position equal to the current one means the hero has not moved yet
  // as far as later code can tell.
  hero_damp.prev_pos = hero_damp.pos;
  backdrop.fill_above = s.sky_fill1;
  backdrop.fill_below = s.sky_fill2;
  backdrop.vertical_offset = s.sky_offset_y;
  backdrop.horizontal_offset = s.sky_offset_x;
  backdrop.W = s.panorama_width;
  backdrop.H = s.panorama_height;
  backdrop.picture_size = s.panorama_size;
  backdrop.second_fill = s.second_fill;
  backdrop.second_fill_a = s.second_fill_a;
  backdrop.second_fill_b = s.second_fill_b;
  // Builds arena_table and yields the start arena. level_tables_build walks that table, and
  // traverse_load reads current_arena to decide how the level opens.
  hero_damp.current_arena = arena_table_build(level_data, pool_level_alloc);
}

// Step 9: the pools and the enemy table, the names of the hot spots, the
// arena scripts and the connections.
void level_tables_build() {
  alien_pool_build();
  bullets = {};
  fan_pool_init();
  // The enemy types are passed as a byte offset from the start of the command file image, so the
  // command file must be in memory by now.
  setup_enemy_table({command_file.image, command_file.size}, command_file.name,
                    u32(cmi_enemy_types() - command_file.image), enemy_table.entries, ENEMY_TABLE_SIZE);
  enemy_table_link_variants();
  std::vector<const char*> names;
  // One name is pushed per table entry, unused ones included, so a position in names equals the
  // index in enemy_table.
  for (const AlienType& t : enemy_table.entries) names.push_back(t.name);
  hotspot_names_resolve(names);
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& a = arena_table.arenas[i];
    // Each arena runs its script through an actor of its own, which takes table entry 0 as its
    // type and starts at the script bearing the arena's name. The enemy table has to be set up
    // first.
    a.script_alien.type = &enemy_table.entries[0];
    a.script_alien.arena = &a;
    a.script_alien.resume = cmi_find_script(a.name);
  }
  connect_check();
}

void traverse_free_aliens() {
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& a = arena_table.arenas[i];
    // The walk reads x->next after alien_free, so it relies on the freed alien staying linked. The
    // chain is dealt with afterwards by arena_reap_aliens.
    for (Alien* x = a.alien_chain; x; x = x->next)
      if (x->alive) alien_free(x);
    arena_reap_aliens(&a);
    while (a.chunks.first) chunk_release(a.chunks.first);
  }
  // Types go after the aliens of all arenas, because an alien refers to its type. In the loop
  // below, an empty name marks a table entry with nothing to release.
  retired_types_free();
  for (AlienType& t : enemy_table.entries)
    if (t.name[0]) alien_type_release(t);
}

void traverse_free_sounds() {
  SndStopAll();
  arena_overlay_sounds_free();
  SndUnloadAll();
  sound_stream_close();
  soundset_forget_level();
  soundset_forget_anim();
  // The fields point at samples that SndUnloadAll has just dropped, so they are cleared before the
  // menu's own sounds are loaded.
  level_samples = LevelSamples{};
  menu_sounds_load();
}

}  // namespace

// Must run before level_load_files: it clears traverse, which then receives the loading picture
// and the sprites, and resets the hero record that start_block_take fills.
void traverse_state_reset() {
  camera_follow = CameraFollow{};
  camera_follow.collide = 1;
  DrawFrameFlag = 1;
  AltSpanGroupFlag = SpanGroupFlag{1, 0};
  camera_block = CameraBlock{};
  camera_block.zoom = CAMERA_START_ZOOM;
  camera_block.pitch = CAMERA_START_PITCH;
  camera_block.third_view_word = 0.0f;
  // The centre is half the size: 600 / 2 = 300 and 360 / 2 = 180. Change the two lines together.
  camera_block.viewport_width = 600, camera_block.viewport_height = 360;
  camera_block.viewport_centre_x = 300, camera_block.viewport_centre_y = 180;
  hero_damp_reset();
  traverse = TraverseState{};
  hero_play.weapon_kind = 0;
  hero_play.burst_left = 3;
  hero_play.weapon_wanted = 0;
}

// The sound sets and the bank are opened before any SndFind, which looks samples up by name. The
// command file must already be loaded, since the ambient names come from it.
void level_load_sounds() {
  level_samples = LevelSamples{};
  const std::string dir = traverse_dir_name();
  soundset_load_level(dir + "\\TRAVERSE.sni");
  soundset_load_anim(level_path("s.sni"), "tlevel.sni");
  soundbank_open(level_path("o.sni"), "tlevel.sno");
  for (const SampleName& s : SAMPLE_NAMES) level_samples.*s.slot = SndFind(s.name);
  char names[2][CMI_RECORD_NAME_SIZE];
  cmi_find_names("C", names[0], names[1]);
  // An empty name leaves that default ambient null instead of searching for a sample without a
  // name.
  for (int k = 0; k < 2; ++k) arena_stream.default_ambient[k] = names[k][0] ? SndFind(names[k]) : nullptr;
}

// The order of the steps matters: the command file comes before the sounds and the enemy table,
// the level data before the start block, and the arena table before the arena scripts. Each
// step_done moves the bar on from 0 to 13.
void level_load_files() {
  const i32 skill = config.Skill;
  if (skill >= 0 && skill < i32(std::size(SKILL_TIMERS)))
    for (f32& t : shell.level_timers) t = SKILL_TIMERS[skill];
  // The loading picture with its palette, and the bar at step 0.
  char picture[32];
  // Directory number 3 selects "MISC\LOAD_3.LBB". The picture's palette is set before the bar is
  // first shown.
  std::snprintf(picture, sizeof picture, "MISC\\LOAD_%d.LBB", level_dir());
  u8 palette[768];
  i32 w = 0, h = 0;
  readbin_image(picture, w, h, traverse.load_picture, palette);
  palette_services.set(0, 256, palette);
  load_progress = LoadProgress{};
  load_progress.enabled = 1;
  load_progress.title_key = "LOAD_MSG";
  load_progress.picture = traverse.load_picture;
  load_progress.picture_width = w;
  load_progress.picture_height = h;
  step_done(0);

  const std::string dir = traverse_dir_name();
  load_materials_level(level_path("S.MTI"), "TLEVEL.MTI", pool_level_alloc);
  step_done(1);
  bank_load_cached(dir + "\\TRAVSPRT.BNI");
  step_done(2);
  command_file_load(level_dir());
  step_done(3);
  level_load_sounds();
  step_done(4);
  const std::string data_name = level_path(".DTI");
  // The image comes from the level pool, so it has no free of its own; the pool reset in
  // traverse_free takes it back.
  const std::span<u8> image = readbin_alloc_level(data_name, "TLEVEL.DTI", pool_level_alloc);
  level_data_parse(image, data_name, pool_level_alloc, level_data);
  step_done(5);
  overlay_open(level_path("O.MTO"), "TLEVEL.mto");
  step_done(6);
  start_block_take();
  chunks_init();
  step_done(7);
  // The arena records were filled from their entries with the table.
  step_done(8);
  level_tables_build();
  step_done(9);
  // The backdrop borrows the sky from level_data and does not own it. That is why traverse_free
  // sets this pointer to null without freeing it.
  backdrop.picture = level_data.sky;
  backdrop.picture_bytes = level_data.sky_bytes;
  step_done(10);
  TraverseSprites& sp = traverse.sprites;
  sniper_pictures_load();
  sp.sniper_ga = bank_get_payload_b("SNIPERGA");
  hud_load();
  bullets_clear();
  bullet_insets_load();
  bullet_insets.draw_arena = draw_arena;
  step_done(11);
  hero_bind_anims();
  pickups_load();
  step_done(12);
  sp.bomb_target = bank_get_payload_b("BOMBTARG");
  sp.cross = bank_get_payload_b("CROSS");
  sp.h150_i = bank_get("H150_I");
  sp.h150_r = bank_get("H150_R");
  sp.sw_thump = bank_get("SW_THUMP");
  sp.sw_dum_m = bank_get("SW_DUM_M");
  sp.sw_dum_i = bank_get("SW_DUM_I");
  sp.sw_inter = bank_get("SW_INTER");
  sp.sw_nuke = bank_get("SW_NUKE");
  sp.x_strikb = bank_get("X_STRIKB");
  hole_image = bank_get_image(shell.extra_effects ? "BHOLE" : "BHOLE2");
  step_done(13);

  // The bar is switched off and its picture pointer dropped before the memory is freed, so
  // load_progress never refers to a freed picture.
  load_progress.enabled = 0;
  load_progress.picture = nullptr;
  MemFree(traverse.load_picture);
  traverse.load_picture = nullptr;
}

void traverse_load(int flags) {
  debug_switches.camera_freeze = 0;
  shell.GameMode = MODE_TRAVERSE;
  message_clear();
  // Everything taken from the level pool before this point is gone, so the pool allocations of the
  // load, starting with BlendTables, have to follow it.
  pool_level_reset();
  hero_damp.target_alien = nullptr;
  game_srand(LOAD_SEED);
  arena_stream = ArenaStreamState{};

  // A restored game keeps the hero and the camera its reader set.
  const HeroDamp restored_hero = hero_damp;
  // Copies are needed because traverse_state_reset and start_block_take overwrite both records on
  // the way.
  const CameraBlock restored_camera = camera_block;
  BlendTables = static_cast<u8*>(pool_level_alloc(LEVEL_BLEND_BYTES));
  std::memset(BlendTables, 0, LEVEL_BLEND_BYTES);
  BlendTableCount = LEVEL_BLEND_TABLE_COUNT;
  segment_pool_init();
  traverse_state_reset();
  level_load_files();
  // The load has just stored the start arena in current_arena. It is kept aside, and used when the
  // restored hero names no arena.
  if (flags & TRAVERSE_RESTORED) {
    Arena* const cur = hero_damp.current_arena;
    hero_damp = restored_hero;
    camera_block = restored_camera;
    if (!hero_damp.current_arena) hero_damp.current_arena = cur;
  }
  overlay_size_buffer();

  DrawFrameFlag = 1;
  frame_clock_reset(main_clock);
  if (flags & TRAVERSE_FADE) fade_current_to_black(LEVEL_FADE_STEPS);
  traverse_services.display_clear();

  // The level's colours from 64 on; the first 64 stay the system colours.
  std::memcpy(system_palette + 64 * 3, level_data.palette + 64 * 3, 192 * 3);
  palette_set_black();
  colour_tree_from_palette();
  // Comes after the colour tree, which each blend table is built from.
  level_blend_tables_build();
  traverse_textures_make();

  // A restored game skips this whole block, so its hero is neither switched into an arena nor
  // teleported.
  if (!(flags & TRAVERSE_RESTORED)) {
    Arena* start = hero_damp.current_arena;
    if (start->flags & ARENA_MAIN) {
      arena_switch(start);
      if (hero_damp.neighbour_arena) arena_load_data(hero_damp.neighbour_arena);
      hero_damp.prev_pos = hero_damp.pos;
      hero_find_platform();
    } else {
      // A level that starts in a link arena: it comes in with the main
      // arena that joins it, as a teleport brings it.
      hero_teleport(start, hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z, hero_damp.heading);
    }
  }
  // Remembers the pair of arenas; traverse_free reads these two as well as the current pair when
  // it unloads.
  traverse.last_current = hero_damp.current_arena;
  traverse.last_neighbour = hero_damp.neighbour_arena;

  // Keys held during the load are waited out and the input cleared, so they do not act on the
  // first frame. The clock is reset last because the wait itself takes time.
  traverse_services.wait_keys_released();
  input_clear();
  frame_clock_reset(main_clock);
}

// Arenas, aliens and tables live in or point into level memory, so the pool reset stands at the
// very end, after everything that still reads them.
void traverse_free() {
  set_projector(0);
  debug_switches.camera_freeze = 0;
  Arena* const cur = hero_damp.current_arena;
  Arena* const nb = hero_damp.neighbour_arena;
  arena_unload(cur);
  arena_unload(nb);
  // Skips an arena unloaded just above. With a current pair of B and C and a last pair of A and B,
  // the loop unloads A alone.
  for (Arena* last : {traverse.last_current, traverse.last_neighbour})
    if (last != cur && last != nb) arena_unload(last);
  traverse_free_aliens();
  pickups_free();
  hero_free_anims();
  traverse_textures_free();
  overlay_materials_free();
  materials_reset();
  overlay_close();
  traverse_free_sounds();
  hud_free();
  end_level_free();
  sniper_pictures_forget();
  // Every arena's geometry and material list (link arenas' blocks and the
  // overlay arena's alike).
  arena_stream_free();
  bank_forget();
  chunks_free();
  command_file_forget();
  // Cleared no earlier than here, because traverse_free_aliens finds the aliens and chunks by
  // walking this table.
  arena_table = ArenaTable{};
  level_data = LevelData{};
  backdrop.picture = nullptr;
  backdrop.picture_bytes = 0;
  // The tables came from the level pool, so the pointer is simply dropped and the pool reset below
  // reclaims the bytes.
  BlendTables = nullptr;
  BlendTableCount = 0;
  hole_image = BankImage{};
  hero_damp.current_arena = hero_damp.neighbour_arena = nullptr;
  hero_damp.platform_alien = hero_damp.control_alien = hero_damp.ride_alien = nullptr;
  traverse = TraverseState{};
  pool_level_reset();
}

