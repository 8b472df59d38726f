// The figures page of the screens between levels: five rows that fly to
// their places and count up to the level's figures, then the row of heads
// taken, drawn as turning head models.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "alien/alien.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "d3d/back_surface.h"
#include "d3d/d3d_device.h"
#include "d3d/exec_batch.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "render/material.h"
#include "render/matrix.h"
#include "render/model.h"
#include "render/projection.h"
#include "render/screen_buffer.h"
#include "shell/float_int.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/program.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "shell/screens/stats_screens.h"

namespace {

StatsScreenState& S = stats_state;

constexpr f32 kRowDelay = 0.5f;
constexpr f32 kHeadDelay = 1.0f;
constexpr f32 kHeadScale = 0.8f;
constexpr f32 kHeadTurn = 157.0f;  // degrees a second
// The heads' camera stands this far above their plane, so that their two
// lines turn below the figures' rows instead of across the kills row.
constexpr f32 kHeadEyeHeight = 2.5f;
constexpr int kBarColour = 63;
constexpr int kBarWidth = 120;

// Where each of rows 0..4 starts and ends: x, y, scale in 1/256.
struct RowPlace {
  int x0, y0, s0, x1, y1, s1;
};
constexpr RowPlace kPlaces[5] = {{300, 155, 256, 420, 75, 128},
                                 {300, 155, 256, 180, 125, 128},
                                 {300, 225, 256, 420, 125, 128},
                                 {300, 225, 256, 300, 175, 128},
                                 {300, 255, 256, 300, 255, 128}};
constexpr const char* kFormats[5] = {"%d", "%d%%", "%d", "%d%%", "%d/%d"};

f32 step_time() { return main_clock.frame_time * (S.fast ? 2.0f : 1.0f); }

void play(StatsSound s) { SndPlay(S.sounds[s]); }

// The row's shown value grows by a step; sounds go with each step.
void count_row(int row, const StatsFigures& f) {
  const i32 value = f.value[row];
  if (S.skip) {
    S.shown[row] = value;
  } else if (S.shown[row] < value) {
    i32 step = std::max<i32>(1, to_int_trunc(f32(f.maximum[row]) * main_clock.frame_time * 0.5f));
    if (S.fast) step *= 2;
    S.shown[row] = std::min(value, S.shown[row] + step);
    if (row < 4) {
      SndPlaySingle(S.sounds[SOUND_CGUN], 0);
      if ((row == 1 || row == 3) && (game_rand() & 7) == 0) play(StatsSound(SOUND_RICO1 + random_range(3)));
    } else {
      play(SOUND_ALDIE);
    }
  }
  if (S.shown[row] < value) return;
  if (row < 4) SndStopSample(S.sounds[SOUND_CGUN]);
  S.rows_revealed = row + 1;
  S.row_delay = kRowDelay;
  S.row_started = 0;
}

// One more head on the list, in the first or the second row.
void place_head(i32 index) {
  Alien* a = alien_pool.free_list;
  if (!a) return;
  alien_pool.free_list = a->next;
  *a = Alien{};
  a->next = S.heads;
  S.heads = a;
  a->alive = 1;
  a->type_index = 1;
  a->type = &enemy_table.entries[1];
  a->scale = kHeadScale;
  const bool first = index < S.head_limit[0];
  const i32 n = first ? S.head_limit[0] : S.head_limit[1] - S.head_limit[0];
  const i32 i = first ? index : index - S.head_limit[0];
  a->pos[0] = f32(i + 1) * 20.0f / f32(n + 1) - 10.0f;
  a->pos[1] = 8.0f;
  a->pos[2] = first ? -3.0f : -4.5f;
}

void head_row() {
  const i32 count = hero_damp.head_count;
  while (S.shown[STATS_HEAD_ROW] < count && (S.skip || S.row_delay <= 0.0f)) {
    const i32 index = S.shown[STATS_HEAD_ROW]++;
    if (index < 2 * S.head_limit[0]) place_head(index);
    if (S.skip) continue;
    play(index & 1 ? SOUND_XGHEAD2 : SOUND_XGHEAD1);
    S.row_delay += kHeadDelay;
  }
  if (S.shown[STATS_HEAD_ROW] < count) return;
  S.rows_revealed = STATS_HEAD_ROW + 1;
  S.row_delay = kRowDelay;
  S.row_started = 0;
}

// The running row: its delay, then its motion and count.
void run_row(const StatsFigures& f) {
  const int row = S.rows_revealed;
  if (row == STATS_HEAD_ROW && !shell.extra_effects) {
    S.rows_revealed = STATS_ROWS;
    return;
  }
  if (!S.row_started) {
    S.row_delay -= step_time();
    if (S.row_delay > 0.0f && !S.skip) return;
    S.row_started = 1;
    S.row_delay = 0.0f;
    play(SOUND_SNIPER);
  }
  if (row == STATS_HEAD_ROW) {
    S.row_delay -= step_time();
    head_row();
    return;
  }
  count_row(row, f);
}

// Every shown row moves on towards its place each frame, whether it is still
// counting or reached its value at once: rows that share a start place part.
void move_row(int row) {
  S.progress[row] = S.skip ? 1.0f : std::min(1.0f, S.progress[row] + main_clock.frame_time * 2.0f);
}

void draw_row(int row, const StatsFigures& f) {
  const RowPlace& p = kPlaces[row];
  const f32 t = S.progress[row];
  const f32 x = f32(p.x0) + f32(p.x1 - p.x0) * t;
  const f32 y = f32(p.y0) + f32(p.y1 - p.y0) * t;
  const f32 scale = (f32(p.s0) + f32(p.s1 - p.s0) * t) / 256.0f;
  const char* label = S.labels[2 + row];
  draw_text_big_scaled(0, int(x - f32(text_width_big(label)) * scale * 0.5f), int(y), label, scale);
  char value[32];
  if (row == 4) std::snprintf(value, sizeof value, kFormats[row], S.shown[row], hero_damp.targets);
  else std::snprintf(value, sizeof value, kFormats[row], S.shown[row]);
  const int line = int(y) + 6;
  draw_text_small(0, int(x) - kBarWidth / 2, line + 14, value);
  const i32 maximum = std::max(1, f.maximum[row]);
  const int width = int(i64(kBarWidth) * std::clamp(S.shown[row], 0, maximum) / maximum);
  if (width > 0) fill_rect(kBarColour, int(x) - kBarWidth / 2, line, int(x) - kBarWidth / 2 + width, line + 4);
}

// The head row's label and count stand beside the kills row, as a row's
// label and value do; the heads themselves turn in their lines below.
void draw_head_row() {
  constexpr int x = 480, y = 255;
  constexpr f32 scale = 0.5f;
  const char* label = S.labels[7];
  draw_text_big_scaled(0, int(f32(x) - f32(text_width_big(label)) * scale * 0.5f), y, label, scale);
  char value[16];
  std::snprintf(value, sizeof value, "%d", S.shown[STATS_HEAD_ROW]);
  draw_text_small(0, x - text_width_small(value) / 2, y + 20, value);
}

// The head models on the list, each turned by the page's turn, seen by a
// camera looking along y with z up.
void stats_draw_head() {
  S.head_turn = std::fmod(S.head_turn + kHeadTurn * main_clock.frame_time, 360.0f);
  camera_block.viewport_width = SCREEN_W;
  camera_block.viewport_height = SCREEN_H;
  camera_block.viewport_centre_x = SCREEN_W / 2;
  camera_block.viewport_centre_y = SCREEN_H / 2;
  camera_block.zoom = 2.4f;
  set_projector(0);
  // d3dgame draws the heads through its execute batch, in a scene of their own.
  const bool d3d = is_d3dgame();
  if (d3d && S.heads) {
    backsurface_unlock();  // the cleared view, to be drawn into by the device
    begin_scene();
    exec_lock(main_batch);
  }
  for (Alien* a = S.heads; a; a = a->next) {
    if (!a->type || !a->type->parts) continue;
    Matrix34 object;
    matrix_from_two_angles_scaled(S.head_turn, 0.0f, a->scale, a->pos[0], a->pos[1], a->pos[2], object);
    // World (x right, y ahead, z up) into the view (x right, y down, z ahead).
    const Matrix34 view = {1, 0, 0, 0, 0, 0, -1, kHeadEyeHeight, 0, 1, 0, 0};
    Matrix34 m;
    matrix_mul34(view, object, m);
    Material** const table = materials.current_table;
    const i32 count = materials.current_count;
    materials.current_table = a->type->materials;
    materials.current_count = a->type->material_count;
    draw_model_sorted(a->type->parts, a->type->part_count, m, 0);
    materials.current_table = table;
    materials.current_count = count;
  }
  if (d3d && S.heads) {
    exec_flush(main_batch);
    end_scene();
  }
}

}  // namespace

StatsFigures stats_figures() {
  const HeroDamp& d = hero_damp;
  StatsFigures f{};
  f.value[0] = d.shots;
  f.value[1] = d.shots > 0 ? i32(i64(d.hits) * 100 / d.shots) : 0;
  f.value[2] = d.sniper_shots;
  f.value[3] = d.sniper_shots > 0 ? i32(i64(d.sniper_hits) * 100 / d.sniper_shots) : 0;
  f.value[4] = d.kills;
  f.maximum[0] = d.shots;
  f.maximum[1] = 100;
  f.maximum[2] = d.sniper_shots;
  f.maximum[3] = 100;
  f.maximum[4] = d.targets;
  return f;
}

bool stats_figures_page() {
  if (!S.page_ready) {
    S.page_ready = 1;
    S.fade_in = 0.0f;
    S.fade_out = 0.0f;
    S.waiting = 1;
  }
  const bool done = stats_page_end(S.rows_revealed >= STATS_ROWS);
  const StatsFigures f = stats_figures();
  clear_screen();
  stats_draw_head();
  draw_text_centred(0, 28, S.labels[0]);
  draw_text_small_centred(0, 48, S.labels[1]);
  if (S.rows_revealed < STATS_ROWS && S.fade_in >= 1.0f) run_row(f);
  for (int row = 0; row <= std::min(S.rows_revealed, 4); ++row)
    if (row < S.rows_revealed || S.row_started) {
      move_row(row);
      draw_row(row, f);
    }
  if (shell.extra_effects && S.rows_revealed >= STATS_HEAD_ROW && (S.rows_revealed > STATS_HEAD_ROW || S.row_started))
    draw_head_row();
  present_frame();
  return done;
}

void stats_heads_free() {
  while (Alien* a = S.heads) {
    S.heads = a->next;
    *a = Alien{};
    a->next = alien_pool.free_list;
    alien_pool.free_list = a;
  }
}
