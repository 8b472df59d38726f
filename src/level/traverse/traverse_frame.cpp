// One frame of a traverse level, in its fixed order: timers and the sniper
// view's fades, one step of background loading, the hero, the aliens, the
// teleport, crossing into another arena, triggers, the camera, drawing,
// sound, presentation with screen shake and flashes, the clock and typed
// codes, unloading of arenas that went out of use, and the level's end.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "alien/actors/alien_frame.h"
#include "alien/actors/alien_pool.h"
#include "alien/script/interpreter.h"
#include "d3d/backdrop_surfaces.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_draw.h"
#include "level/traverse/arena_switch.h"
#include "level/hero/bullet.h"
#include "level/hero/bullet_inset.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/traverse/developer_text.h"
#include "level/events/end_level.h"
#include "level/fall/fall3d_d3d.h"
#include "level/effects/fan.h"
#include "level/events/event_view.h"
#include "level/hero/hero.h"
#include "level/hero/hud.h"
#include "level/hero/inventory.h"
#include "level/level_samples.h"
#include "level/hero/ride.h"
#include "level/hero/sniper.h"
#include "level/hero/special_weapons.h"
#include "level/traverse/traverse.h"
#include "level/traverse/traverse_d3d.h"
#include "level/traverse/traverse_services.h"
#include "platform/display.h"
#include "platform/force_feedback.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "platform/soundbank.h"
#include "render/backdrop.h"
#include "render/blend_table.h"
#include "render/face_groups.h"
#include "render/overlay.h"
#include "render/palette_fx.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/rle_screen.h"
#include "render/rle_shape.h"
#include "render/scene_walk.h"
#include "render/screen_buffer.h"
#include "render/sprite_scaled.h"
#include "render/triangle.h"
#include "shell/files/bank.h"
#include "shell/run/cycle_counters.h"
#include "shell/saves/demo.h"
#include "shell/float_int.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/screens/message_queue.h"
#include "shell/run/new_game.h"
#include "shell/program.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "shell/run/stereo_view.h"
#include "shell/input/typed_codes.h"

namespace {

TraverseServices& svc = traverse_services;

constexpr const char* TIMING_NAMES[TIMING_SLOTS] = {"BG", "CLIP", "DRAW", "COPY", "SYNC", "ALIEN"};
constexpr int VIEW_W = 600, VIEW_H = 360;
constexpr i32 SNIPER_VIEW_ORIGIN[2] = {108, 80};
constexpr i32 SNIPER_VIEW_SIZE[2] = {384, 280};
constexpr i32 HERO_DEAD = 1002;
constexpr f32 HERO_HALF_WIDTH = 1.25f, HERO_HEIGHT = 4.25f;
constexpr f32 SHAKE_SCALE = 0.0001f;
constexpr f32 SHAKE_DECAY = 0.25f;
constexpr f32 SHAKE_FLOOR = 0.25f;
constexpr f32 SHAKE_SETTLED = 3.0f;
constexpr i32 FLASH_DECAY = 4;
constexpr f32 TARGET_BAR_MAX_HEALTH = 900;
constexpr int TARGET_BAR_HEIGHT = 10, TARGET_BAR_WIDTH_MAX = 500;
constexpr f32 TARGET_BAR_SCALE = 0.5f;  // pixels per point of health
constexpr int TARGET_BAR_X = 50, TARGET_BAR_Y = 20;
constexpr u8 TARGET_BAR_FILL = 3, TARGET_BAR_EDGE = 4;
constexpr int EFFECT_BLEND_FIRST = 4;
constexpr u8 EFFECT_RED = 200;
constexpr i32 EFFECT_WEIGHTS[4] = {64, 96, 128, 196};
constexpr int CAPTION_Y[2] = {16, 32};
constexpr int CAPTION_TOP = 4, CAPTION_HEIGHT = 42;
constexpr int DEBUG_TEXT_COLOUR = 10;
constexpr int DEBUG_MARK_COLOUR = 1;
constexpr int RATE_FIGURE_X = 570;
constexpr u32 FACE_SLIPPERY = 0x04;
constexpr int SKULL_X = 300, SKULL_Y = 180;
constexpr i32 SLIDE_CROSSED = -15;  // the slide word counts up from here to its end
constexpr int STREAM_BAR_LEFT = 200, STREAM_BAR_RIGHT = 580, STREAM_BAR_SPAN = 380;
constexpr int STREAM_BAR_TOP = 28, STREAM_BAR_BOTTOM = 40;
constexpr u8 STREAM_BAR_FILL = 1, STREAM_BAR_EDGE = 2;

// Cycle counting of one stage of the frame.
struct Stage {
  u32 start = read_cycle_counter();
  // Books the stage's cycles, less `elsewhere` that were booked to another
  // slot meanwhile.
  void end(TraverseTiming slot, u32 elsewhere = 0) const {
    if (traverse.timing[slot]) *traverse.timing[slot] += read_cycle_counter() - start - elsewhere;
  }
};

void timing_slots_take() {
  for (int k = 0; k < TIMING_SLOTS; ++k) traverse.timing[k] = cycle_counter_alloc(TIMING_NAMES[k]);
  // The polygon drawer books the cycles of its fills to DRAW itself.
  DrawTime = traverse.timing[TIMING_DRAW];
}

u32 draw_slot() { return DrawTime ? *DrawTime : 0; }

Arena* neighbour_shown() { return hero_damp.neighbour_visible ? hero_damp.neighbour_arena : nullptr; }

void hero_box_rebuild() {
  const Vec3& p = hero_damp.pos;
  const f32 box[6] = {p.x - HERO_HALF_WIDTH, p.y - HERO_HALF_WIDTH, p.z,
                      p.x + HERO_HALF_WIDTH, p.y + HERO_HALF_WIDTH, p.z + HERO_HEIGHT};
  std::copy(box, box + 6, hero_damp.box);
}

void arena_aliens(Arena* arena) {
  if (!arena) return;
  svc.aliens_frame(arena);
  svc.arena_reap_aliens(arena);
}

void aliens_step() {
  const Stage s;
  if (hero_damp.aliens_on) {
    // What the aliens' behaviours count up within one frame.
    hero_damp.busy_flag = 0;
    hero_damp.special_kind5_count = 0;
    arena_aliens(hero_damp.current_arena);
    arena_aliens(neighbour_shown());
  }
  for (Arena* a : {hero_damp.current_arena, neighbour_shown()})
    if (a && a->script_alien.resume) svc.alien_run_commands(a->script_alien);
  s.end(TIMING_ALIEN);
}

void teleport_step() {
  HeroDamp& d = hero_damp;
  if (!d.teleport_arena || d.teleport_arena == HERO_TELEPORT_LEVEL_END) return;
  Arena* to = d.teleport_arena;
  d.teleport_arena = nullptr;
  hero_teleport(to, d.teleport_pos[0], d.teleport_pos[1], d.teleport_pos[2], d.teleport_heading);
}

void crossing_step() {
  const f32 prev[3] = {hero_damp.prev_pos.x, hero_damp.prev_pos.y, hero_damp.prev_pos.z};
  const f32 pos[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  Arena* beyond = arena_crossing(hero_damp.current_arena, prev, pos);
  if (!beyond) return;
  // A slide under way counts down to its end from here.
  if (hero_damp.slide_on > 0) hero_damp.slide_on = SLIDE_CROSSED;
  hero_damp.neighbour_arena = hero_damp.current_arena;
  hero_damp.neighbour_visible = 1;
  hero_damp.current_arena = beyond;
  arena_switch(beyond);
}

void target_bar_step() {
  f32& t = hero_damp.target_time;
  if (t <= 0.0f) return;
  t -= main_clock.frame_time;
  const Alien* a = hero_damp.target_alien;
  if (SniperView || !a || !a->alive || a->full_health == 0 || a->full_health > TARGET_BAR_MAX_HEALTH || a->health <= 0)
    t = 0.0f;
}

void shake_origin() {
  HeroDamp& d = hero_damp;
  const f32 amount = d.shake;
  d.view_x = VIEW_ORIGIN_X;
  d.view_y = VIEW_ORIGIN_Y;
  if (amount <= 1.0f) return;
  const f32 dx = f32(game_rand() - 16384) * amount * SHAKE_SCALE;
  const f32 dy = f32(game_rand() - 16384) * amount * SHAKE_SCALE;
  d.view_x = std::clamp(to_int_lround(dx + f32(VIEW_ORIGIN_X)), 1, 39);
  d.view_y = std::clamp(to_int_lround(dy + f32(VIEW_ORIGIN_Y)), 1, 119);
}

void demo_captions() {
  const char* lines[2] = {font_find("DEM_PLY1"), font_find("DEM_PLY2")};
  const int wide = std::max(text_width_big(lines[0]), text_width_big(lines[1]));
  const int w = std::min(VIEW_W, to_int_lround(1.1f * f32(wide)));
  if (const u8* t = blend_table(0)) remap_rect(t, (VIEW_W - w) / 2, CAPTION_TOP, w, CAPTION_HEIGHT);
  for (int k = 0; k < 2; ++k) draw_text_centred(0, CAPTION_Y[k], lines[k]);
}

void present_step() {
  HeroDamp& d = hero_damp;
  // The shake offsets belong to the shaking scope, whose picture cannot
  // move: everywhere else they are 0, so none is left on the eye.
  if (d.shake == 0.0f || !SniperView || d.sniper_state == 0) d.shake_dx = d.shake_dy = 0.0f;
  if (d.shake != 0.0f) {
    if (!SniperView || d.sniper_state == 0) {
      svc.present_frame_at(d.view_x, d.view_y, d.view_prev_x, d.view_prev_y);
    } else {
      d.shake_dx = f32(d.view_x - VIEW_ORIGIN_X);
      d.shake_dy = f32(d.view_y - VIEW_ORIGIN_Y);
      svc.present_frame();
    }
    d.shake = std::max(d.shake - main_clock.smoothed * SHAKE_DECAY, SHAKE_FLOOR);
    const bool settled = d.view_x == d.view_prev_x && d.view_y == d.view_prev_y && d.view_x == VIEW_ORIGIN_X &&
                         d.view_y == VIEW_ORIGIN_Y;
    if (settled && d.shake < SHAKE_SETTLED) d.shake = 0.0f;
    d.view_prev_x = d.view_x;
    d.view_prev_y = d.view_y;
  } else {
    svc.present_frame();
  }
}

// The flashes fade, but the red one stays while the hero dies: the dying
// sequence raises it to its end, and the death timer reaching 1 starts it.
void flash_decay() {
  HeroDamp& d = hero_damp;
  const i32 step = FLASH_DECAY * main_clock.steps;
  d.flash_blast = std::max(d.flash_blast - step, 0);
  if (d.state != HERO_DEAD && d.death_timer != 1) d.flash_red = std::max(d.flash_red - step, 0);
}

void unload_step() {
  Arena* cur = hero_damp.current_arena;
  Arena* nb = hero_damp.neighbour_arena;
  for (Arena* last : {traverse.last_current, traverse.last_neighbour})
    if (last && last != cur && last != nb) arena_unload(last);
  traverse.last_current = cur;
  traverse.last_neighbour = nb;
}

void level_end_step() {
  if (hero_damp.teleport_arena != HERO_TELEPORT_LEVEL_END) return;
  hero_damp.teleport_arena = nullptr;
  hero_damp.aliens_on = 0;
  hero_damp.end_level = 0;
  hero_loop_sound(0);
  const f32 at[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  svc.end_level_start(at);
}

// The development lines over the view: where the hero is, a slippery floor
// under him, what hero code left to say, and while arena data streams in,
// how much of it is left; with the second debug group, the frame rate and
// the floor's group. Outside development mode only the rounded rate.
void development_text() {
  const HeroDamp& d = hero_damp;
  const f32 rate = main_clock.smoothed > 0.0f ? 30.0f / main_clock.smoothed : 0.0f;
  char line[128];
  if (!shell.development_mode) {
    if (shell.debug_keys_v && !shell.timing_display) {
      std::snprintf(line, sizeof line, "%2d", to_int_lround(rate));
      draw_debug_text(DEBUG_TEXT_COLOUR, RATE_FIGURE_X, 4, line);
    }
    return;
  }
  if (shell.debug_keys_d && d.current_arena) {
    std::snprintf(line, sizeof line, "Damp: %s: %4.2f %4.2f %4.2f VPN: %4.2f VPNZ: %4.2f", d.current_arena->name,
                  f64(d.pos.x), f64(d.pos.y), f64(d.pos.z), f64(d.heading), f64(camera_block.pitch));
    draw_debug_text(DEBUG_TEXT_COLOUR, 4, 16, line);
  }
  if (d.floor_face && (d.floor_face->flags & FACE_SLIPPERY)) draw_debug_text(DEBUG_MARK_COLOUR, 0, 200, "SLIPPY");
  const ArenaStreamState& st = arena_stream;
  if (st.overlay_pending || st.block_pending || st.sounds_pending) {
    const u64 total = u64(st.sound_total) + st.overlay_total;
    const u64 left = u64(sound_stream_position()) + overlay_remaining();
    const i32 right = total ? to_int_lround(f64(STREAM_BAR_RIGHT) - f64(left) * STREAM_BAR_SPAN / f64(total)) : 0;
    if (right >= STREAM_BAR_LEFT) fill_rect(STREAM_BAR_FILL, STREAM_BAR_LEFT, STREAM_BAR_TOP, right, STREAM_BAR_BOTTOM);
    draw_box(STREAM_BAR_EDGE, STREAM_BAR_LEFT, STREAM_BAR_TOP, STREAM_BAR_RIGHT, STREAM_BAR_BOTTOM);
  }
  if (developer_text[0]) draw_debug_text(DEBUG_TEXT_COLOUR, 4, 320, developer_text.data());
  if (shell.debug_keys_v) {
    std::snprintf(line, sizeof line, "Rate: %2.2f     turn %u", f64(rate), d.frame_count);
    draw_debug_text(DEBUG_TEXT_COLOUR, 4, 4, line);
    if (d.floor_face && d.floor_face != &hero_default_floor) {
      std::snprintf(line, sizeof line, "last BSP ID = %u", face_group(*d.floor_face));
      draw_debug_text(DEBUG_MARK_COLOUR, 300, 4, line);
    }
  }
}

// The palette flashes as they changed, and over a demo its two captions.
void flash_send() {
  HeroDamp& d = hero_damp;
  if (d.flash_blast != d.flash_blast_sent || d.flash_red != d.flash_red_sent) {
    svc.palette_brighten(d.flash_blast, d.flash_red);
    d.flash_blast_sent = d.flash_blast;
    d.flash_red_sent = d.flash_red;
  }
  if (demo_state.demo_playing) demo_captions();
  svc.palette_flush();
}

// The dying hero's skull, as large as the red flash is strong.
void skull_draw() {
  const HeroDamp& d = hero_damp;
  if (d.state != HERO_DEAD || d.flash_red <= 0) return;
  const i32 size = d.flash_red;
  if (is_d3dgame()) {
    fall3d_skull_draw16(size);
    return;
  }
  const BankImage skull = bank_get_image("SKULL");
  if (!skull.pixels || skull.width <= 0 || skull.height <= 0) return;
  SpriteDraw s{};
  s.centre_x = SKULL_X, s.centre_y = SKULL_Y;
  s.scale_x = size * 256 / skull.width, s.scale_y = size * 256 / skull.height;
  s.width = skull.width, s.height = skull.height;
  s.pixels = skull.pixels;
  s.span = blit_span_masked;
  draw_sprite_scaled(s);
}

}  // namespace

void camera_shake(f32 amount) { hero_damp.shake = std::max(hero_damp.shake, amount); }

void build_effect_blend_tables() {
  if (!BlendTables || BlendTableCount < LEVEL_BLEND_TABLE_COUNT) return;
  for (int k = 0; k < 4; ++k)
    blend_table_build(colour_tree, EFFECT_RED, 0, 0, EFFECT_WEIGHTS[k],
                      std::span<u8, 256>(BlendTables + (EFFECT_BLEND_FIRST + k) * 256, 256));
}

int value_passed(f32 value, int direction, f32 from, f32 to) {
  if (direction > 0) {
    if (from < to) return from < value && value <= to;
    return from != to && (value > from || value <= to);
  }
  if (from > to) return to <= value && value < from;
  return from != to && (value < from || value >= to);
}

void draw_level_arenas(Arena* first, Arena* second) {
  for (Arena* a : {first, second}) {
    if (!a) continue;
    if (a == hero_damp.neighbour_arena && !hero_damp.neighbour_visible) continue;
    svc.draw_arena(*a);
  }
}

void traverse_draw_hud() {
  const HeroDamp& d = hero_damp;
  // The strike craft's sight while the hero flies it.
  if (d.control_alien && control_mode_of(d.control_mode) == CONTROL_MODE_STRIKE) hero_strike_hud();
  if (DrawFrameFlag) {
    if (d.target_time > 0.0f && d.target_alien) {
      const Alien& a = *d.target_alien;
      const int fill = std::clamp(i32(f32(a.health) * TARGET_BAR_SCALE), 0, TARGET_BAR_WIDTH_MAX);
      const int edge = std::clamp(i32(f32(a.full_health) * TARGET_BAR_SCALE), 0, TARGET_BAR_WIDTH_MAX);
      if (fill > 0) fill_rect(TARGET_BAR_FILL, TARGET_BAR_X, TARGET_BAR_Y, TARGET_BAR_X + fill - 1,
                              TARGET_BAR_Y + TARGET_BAR_HEIGHT - 1);
      if (edge > 0) draw_box(TARGET_BAR_EDGE, TARGET_BAR_X, TARGET_BAR_Y, TARGET_BAR_X + edge - 1,
                             TARGET_BAR_Y + TARGET_BAR_HEIGHT - 1);
    }
    svc.hud_draw();
  }
  message_draw(DrawFrameFlag);
  skull_draw();
}

void traverse_draw_pass(int side, Arena* first, Arena* second) {
  stereo.eye = side;
  if (side != 0) {
    camera_save();
    camera_eye_offset(side);
  }
  const Stage draw;
  const bool scope = SniperView && hero_damp.sniper_state > SNIPER_STARTING;
  // d3dgame blits the backdrop surfaces where swgame draws the backdrop.
  if (DrawFrameFlag) {
    void (*const backdrop_draw)(const i32*, const i32*) = is_d3dgame() ? backdrop_blit : svc.draw_backdrop;
    if (SniperView && hero_damp.sniper_state != 0) {
      backdrop_draw(SNIPER_VIEW_ORIGIN, SNIPER_VIEW_SIZE);
    } else {
      const i32 size[2] = {VIEW_W, VIEW_H};
      backdrop_draw(nullptr, size);
    }
  }
  draw.end(TIMING_DRAW);
  // The arenas' walk, sorting and clipping count to CLIP; their fills went
  // to DRAW as they were drawn.
  const Stage walk;
  const u32 drawn = draw_slot();
  traverse_scene_begin();
  draw_level_arenas(first, second);
  traverse_scene_end();
  // The air strike's aim along the scope's line of sight, and the scope's
  // shading while it holds a target.
  if (scope) {
    weapon_marker_pass();
    scope_shade();
  }
  walk.end(TIMING_CLIP, draw_slot() - drawn);
  if (side != 0) camera_restore();
  // The shots' inset windows sit around the inventory row: the flights
  // under it, the overlays of finished shots over it.
  if (scope) bullet_insets_draw(0);
  svc.inventory_draw();
  if (scope) {
    bullet_insets_draw(1);
    sniper_overlay_draw();
    special_weapons_frame();
  }
  if (stereo.view) view_eye_shift(side);
  traverse_draw_hud();
}

void traverse_frame() {
  HeroDamp& d = hero_damp;
  // A scripted scene takes the whole frame while it runs.
  if (d.EventViewMode != 0) {
    EventViewFrame();
    return;
  }
  // 1. Timers.
  svc.out_of_time_check();
  ambient_volume_ramp();
  // 2. The sniper view's fades.
  sniper_view_frame();
  // 3. One step of background loading.
  const Stage bg;
  arena_load_step();
  bg.end(TIMING_BG);
  // 4. The hero.
  svc.hero_control();
  if (shell.GameMode != MODE_TRAVERSE) return;
  // Hero control has read what the last drawn frame aimed at; this frame's
  // drawing finds it anew.
  d.strike_aim_found = 0;
  d.aim_found = 0;
  for (i32& w : d.frame_cleared) w = 0;

  hero_box_rebuild();
  aliens_hero_pass();
  aliens_step();
  teleport_step();
  crossing_step();
  arena_neighbour_triggers();
  camera_update();
  AltSpanGroupFlag.enable = camera_block.roll + camera_block.roll_offset == 0.0f ? 1 : 0;
  set_projector(camera_follow.sniper_projector ? 1 : 0);

  // Draw order: the neighbour is not drawn while its entry streams in.
  Arena* first;
  Arena* second;
  if (arena_stream.overlay_pending) first = nullptr, second = d.current_arena;
  else if (traverse.draw_order) first = d.current_arena, second = d.neighbour_arena;
  else first = d.neighbour_arena, second = d.current_arena;

  const Stage clip;
  end_level_effect_update();
  for (Arena* a : {first, second})
    if (a) {
      chunks_update(*a);
      fan_update(*a);
    }
  clip.end(TIMING_CLIP);
  target_bar_step();

  traverse.sniper_target = 0;
  if (stereo.view) {
    view_eye_spacing(SniperView && d.sniper_state == SNIPER_STEADY ? 1 : 0);
    traverse_draw_pass(-1, first, second);
    traverse_draw_pass(1, first, second);
    stereo.eye = 0;
  } else {
    traverse_draw_pass(0, first, second);
  }
  if (d.current_arena) model_groups_apply(*d.current_arena, 0);
  if (Arena* nb = neighbour_shown()) model_groups_apply(*nb, 0);
  hero_find_platform();

  timing_line_draw(shell.timing_display, 4, 44);
  timing_slots_take();
  if (DrawFrameFlag) development_text();

  svc.SndUpdate(camera_block.listener_matrix);
  svc.FfUpdateFrame();

  const Stage copy;
  shake_origin();
  if (DrawFrameFlag) flash_send();
  present_step();
  flash_decay();
  ++d.frame_count;
  copy.end(TIMING_COPY);

  const Stage sync;
  svc.frame_clock_step();
  svc.typed_code_check();
  sync.end(TIMING_SYNC);

  unload_step();
  level_end_step();
}
