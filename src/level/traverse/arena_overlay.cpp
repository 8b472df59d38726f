/*
 * Turns the streamed overlay entry of an arena into what drawing and play need: geometry, bounds,
 * materials, colours, sounds and aliens with their types back. One function cuts the payload into
 * spans that borrow its bytes; the parse step feeds the geometry span to the block reader and then
 * brings materials, palette and aliens up to date, in that order. Sounds have their own load and
 * free calls, which share the handle table in arena_stream. Material tables can be emptied and
 * refilled without being given up.
 */
#include "level/traverse/arena_overlay.h"

#include <cstring>

#include "alien/actors/overlay_anims.h"
#include "alien/special/alien_arena_move.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/hero/hero.h"
#include "level/traverse/traverse.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "platform/soundset.h"
#include "render/blend_table.h"
#include "render/overlay.h"
#include "render/palette_fx.h"
#include "shell/bytes.h"
#include "shell/memory/mem_heap.h"
#include "shell/run/error_log.h"

ArenaStreamState arena_stream{};

namespace {

constexpr size_t HEADER_BYTES = 16;
constexpr size_t SOUND_HEADER_BYTES = 12;
constexpr size_t SOUND_RECORD_BYTES = 24;
constexpr int LEVEL_BLEND_TABLES = 4;
constexpr i32 SNIPER_STEADY = 3;
constexpr f32 BOUNDS_START = 999999.0f;

// Accepts null, as there may be no neighbour. The next link is read after the reload, so
// alien_reload must leave the alien on its chain.
void reload_aliens(Arena* arena) {
  for (Alien* a = arena ? arena->alien_chain : nullptr; a; a = a->next)
    if (a->alive) alien_reload(a);
}

}  // namespace

void arena_overlay_entry(std::span<u8> payload, i32 colour_count, std::string_view name, ArenaOverlayEntry& out) {
  out = ArenaOverlayEntry{};
  ByteReader r(payload);
  const u32 sound_word = r.u32_(), colours_at = r.u32_(), block_at = r.u32_();
  if (!r.ok || payload.size() < HEADER_BYTES || colour_count < 0) error_bad_data(name);
  // This span runs to the end of the payload, not to the start of the next section, so its reader
  // has to find its own end.
  out.materials = payload.subspan(HEADER_BYTES);
  if (colour_count > 0) {
    if (!range_ok(colours_at, u64(colour_count) * 3, payload.size())) error_bad_data(name);
    out.colours = payload.data() + colours_at;
  }
  if (block_at > payload.size()) error_bad_data(name);
  out.block = payload.subspan(block_at);

  // Widened before the addition, so a word near the top of the u32 range fails the range check
  // instead of wrapping to a small offset.
  const u64 sound_at = u64(sound_word) + 4;
  if (!range_ok(sound_at, SOUND_HEADER_BYTES, payload.size())) error_bad_data(name);
  out.sound_section = std::span<const u8>(payload).subspan(size_t(sound_at));
  ByteReader s(out.sound_section);
  const u64 named = u64(s.u32_()) + s.u32_();
  out.sound_count = s.u32_();
  // The records follow the header and both named lists. With counts 2 and 3 they start 12 + 5 x
  // OVERLAY_NAMED_BYTES into the section, and 4 sounds take 96 bytes.
  const u64 records_at = SOUND_HEADER_BYTES + named * OVERLAY_NAMED_BYTES;
  const u64 records = u64(out.sound_count) * SOUND_RECORD_BYTES;
  if (named > 0xFFFFFFFFu || !range_ok(records_at, records, out.sound_section.size())) error_bad_data(name);
  out.named_count = u32(named);
  out.sound_records = out.sound_section.subspan(size_t(records_at), size_t(records));
}

bool arena_overlay_sounds_load(const ArenaOverlayEntry& e) {
  // Checked before loading, because the handle table has a fixed size; on refusal the handles stay
  // as they were.
  if (e.sound_count > u32(OVERLAY_SOUND_HANDLES)) {
    error_log("Too many overlay sounds");
    return false;
  }
  soundset_load_list(e.sound_count, e.sound_section, e.sound_records, arena_stream.overlay_sounds);
  return true;
}

void arena_overlay_sounds_free() {
  // Playing samples are stopped first, since the unload takes away the data they play from.
  for (SndSample* s : arena_stream.overlay_sounds)
    if (s) SndStopSample(s);
  soundset_unload_list(OVERLAY_SOUND_HANDLES, arena_stream.overlay_sounds);
}

void arena_overlay_parse() {
  Arena* a = arena_stream.overlay_arena;
  if (!a) return;
  // The entry must be this arena's and wholly in (a missing entry was
  // logged when it was selected and leaves the arena without geometry).
  const std::span<u8> payload = overlay_payload();
  const bool whole = !payload.empty() && overlay_remaining() == 0 &&
                     overlay.entry == std::string_view(a->name).substr(0, ARENA_NAME_SIZE);
  // Geometry already in memory is kept, so a repeated call parses nothing twice but still does the
  // refreshes below.
  if (!a->block.vertices && whole) {
    ArenaOverlayEntry e;
    arena_overlay_entry(payload, level_data.arena_colour_count, a->name, e);
    // Points into the payload, unlike the block, whose records are copies.
    a->own_colours = e.colours;
    arena_block_parse(e.block, a->name, a->block);
    model_groups_apply(*a, 1);
    arena_compute_bounds(*a);
  }
  for (Arena* shown : {hero_damp.current_arena, hero_damp.neighbour_arena})
    if (shown) arena_resolve_materials(*shown);
  if (a->own_colours) arena_install_colours(*a);
  // The aliens' animations are found in the entry by name before the
  // aliens given their types back replay them.
  alien_overlay_anims_find();
  reload_aliens(hero_damp.current_arena);
  reload_aliens(hero_damp.neighbour_arena);
}

void arena_compute_bounds(Arena& a) {
  // Equal x limits mean the bounds have not been computed yet; later calls leave them alone.
  if (!a.block.vertices || a.bounds[0] != a.bounds[3]) return;
  for (int i = 0; i < 3; ++i) a.bounds[i] = BOUNDS_START, a.bounds[i + 3] = -BOUNDS_START;
  for (i32 k = 0; k < a.block.vertex_count; ++k) {
    const f32 p[3] = {a.block.vertices[k].x, a.block.vertices[k].y, a.block.vertices[k].z};
    for (int i = 0; i < 3; ++i) {
      if (p[i] < a.bounds[i]) a.bounds[i] = p[i];
      if (p[i] > a.bounds[i + 3]) a.bounds[i + 3] = p[i];
    }
  }
  // The script alien sits at the middle of the box: x from -10 to 30 puts it at 10.
  for (int i = 0; i < 3; ++i) a.script_alien.pos[i] = (a.bounds[i] + a.bounds[i + 3]) * 0.5f;
}

void arena_resolve_materials(Arena& a) {
  if (!a.block.vertices) return;
  const i32 n = a.block.material_count;
  lookup_materials_quiet(n, {a.block.material_names, size_t(n) * ARENA_NAME_BYTES}, &a.materials);
  // The textures among them that carry frames are the arena's delta
  // animations, which its scripts advance by name (a list as long as the
  // table, taken with it).
  a.delta_anim_count = 0;
  if (!a.materials) return;
  // Allocated once and reused. Each material adds at most one entry, so n slots are enough.
  if (!a.delta_anims) a.delta_anims = static_cast<Material**>(MemAlloc(size_t(n) * sizeof(Material*), "deltanim"));
  for (i32 i = 0; i < n; ++i) {
    Material* m = a.materials[i];
    if (m && m->pixels && m->flags != MATERIAL_PLAIN && (m->flags >> 16) != 0)
      a.delta_anims[a.delta_anim_count++] = m;
  }
}

void arenas_resolve_materials() {
  // An existing table marks an arena whose materials were resolved before; the others are left
  // alone.
  for (i32 i = 0; i < arena_table.count; ++i)
    if (arena_table.arenas[i].materials) arena_resolve_materials(arena_table.arenas[i]);
}

void arena_forget_materials(Arena& a) {
  // Only the entries are cleared. The table itself stays, which is how arenas_resolve_materials
  // later knows to refill it.
  if (a.materials)
    for (i32 i = 0; i < a.block.material_count; ++i) a.materials[i] = nullptr;
  a.delta_anim_count = 0;
}

void arena_install_colours(const Arena& a) {
  const i32 n = level_data.arena_colour_count;
  if (!a.own_colours || n <= 0) return;
  std::memcpy(system_palette + ARENA_COLOURS_FIRST * 3, a.own_colours, size_t(n) * 3);
  palette_mark(ARENA_COLOURS_FIRST, n, system_palette + ARENA_COLOURS_FIRST * 3);
  u8 shadow[768];
  palette_read(shadow);
  // The blend tables below are looked up through this tree, so it must be rebuilt from the new
  // palette before them.
  colour_tree_build(colour_tree, shadow);
  if (BlendTables && BlendTableCount >= LEVEL_BLEND_TABLES)
    for (int k = 0; k < LEVEL_BLEND_TABLES; ++k) {
      const BlendColour& c = level_data.start.blend[k];
      // The tables lie end to end, 256 bytes each: table 2 starts at byte 512.
      blend_table_build(colour_tree, c.red, c.green, c.blue, c.weight, std::span<u8, 256>(BlendTables + k * 256, 256));
    }
  if (hero_damp.sniper_state == SNIPER_STEADY) build_effect_blend_tables();
}
