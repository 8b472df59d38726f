// The sniper view's part of the level frame: the fades into the view, the
// scope picture shown full screen around the view, the cross-hair and the
// scope overlay drawn over it, and showing the scope again after a menu.
#include <algorithm>
#include <array>
#include <cstring>

#include "d3d/back_surface.h"
#include "d3d/view16.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "platform/display.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "render/palette_fx.h"
#include "render/rle_screen.h"
#include "shell/files/bank.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/program.h"
#include "shell/shell_state.h"

i32 SniperView = 0;
u8* SniperFrameBuffer = nullptr;
SniperViewState sniper_view{};

namespace {

constexpr int FADE_STEPS = 8;
constexpr int CROSS_X = 299, CROSS_Y = 219;
constexpr i32 SHOT_FRAMES_MAX = 999;

std::array<u8, 768> palette_now() {
  std::array<u8, 768> palette{};
  palette_services.read(palette.data());
  return palette;
}

void draw_scope_picture() {
  if (sniper_view.overlay.empty()) return;
  if (!is_d3dgame()) {
    draw_rle_screen(sniper_view.overlay);
    return;
  }
  u8* view;
  int pitch;
  if (backsurface_lock(&view, &pitch) != DD_OK) return;
  rle_decode16(sniper_view.overlay, ColourLookup16, view, pitch);
  backsurface_unlock();
}

}  // namespace

u8* sniper_frame_buffer() {
  return shell.GameMode == MODE_TRAVERSE && hero_damp.sniper_state && SniperView ? SniperFrameBuffer : nullptr;
}

void sniper_view_frame() {
  HeroDamp& d = hero_damp;
  if (SniperView && d.sniper_state == SNIPER_FADING_IN) {
    fade_from_black(FADE_STEPS, palette_now());
    sniper_view.faded_out = 0;
    d.sniper_state = SNIPER_STEADY;
  }
  if (SniperView && d.sniper_state == SNIPER_STARTING) {
    if (is_d3dgame()) {
      // Its colours are a lookup table that does not fade: the palette is
      // sent again instead.
      const std::array<u8, 768> palette = palette_now();
      palette_services.set(0, 256, palette.data());
    } else if (!sniper_view.faded_out) {
      fade_current_to_black(FADE_STEPS);
      sniper_view.faded_out = 1;
    }
    if (SniperFrameBuffer) present_fullscreen(SniperFrameBuffer);
    camera_follow.sniper_projector = 1;
    camera_follow.tilt = 0.0f;
    camera_follow.look_transient = 0.0f;
    camera_block.pitch = 0.0f;
    d.speed_pitch = 0.0f;
    d.speed_fwd = d.speed_side = d.speed_turn = 0.0f;
    SndPlaySingle(level_samples.breath, 0);
    d.sniper_state = SNIPER_FADING_IN;
    build_effect_blend_tables();
    sniper_view.timer[0] = sniper_view.timer[1] = 1.0f;
  }
  // However the view was left, the frame is drawn through the main
  // projector again.
  if (!SniperView || d.sniper_state == SNIPER_OFF) camera_follow.sniper_projector = 0;
}

void sniper_overlay_draw() {
  if (!DrawFrameFlag) return;
  if (sniper_view.has_cross) draw_shape_at(CROSS_X, CROSS_Y, &sniper_view.cross);
  hero_damp.shot_frames = std::min(hero_damp.shot_frames + 1, SHOT_FRAMES_MAX);
  draw_scope_picture();
}

void sniper_view_reenter() {
  if (!SniperView || hero_damp.sniper_state <= SNIPER_STARTING) return;
  camera_follow.sniper_projector = 1;
  build_effect_blend_tables();
  sniper_view.timer[0] = sniper_view.timer[1] = 1.0f;
}

void sniper_view_restore() {
  if (!SniperView || hero_damp.sniper_state == SNIPER_OFF) return;
  if (SniperFrameBuffer) present_fullscreen(SniperFrameBuffer);
  SndPlaySingle(level_samples.breath, 0);
  if (is_d3dgame()) {
    const std::array<u8, 768> palette = palette_now();
    palette_services.set(0, 256, palette.data());
  }
}

void sniper_pictures_load() {
  const std::span<const u8> frame = bank_get_item("SNIPERS1");
  if (frame.size() < sniper_view.frame.size()) error_bad_data(bank.file_name);
  std::memcpy(sniper_view.frame.data(), frame.data(), sniper_view.frame.size());
  SniperFrameBuffer = sniper_view.frame.data();
  sniper_view.overlay = bank_get_payload("SNIPERS2");
  // A bank without the cross-hair draws none; a cross-hair that is there
  // but cannot be read is broken data.
  const std::span<const u8> cross = bank_get_payload_b("CROSS");
  sniper_view.has_cross = rle_shape_from(cross, sniper_view.cross);
  if (!cross.empty() && !sniper_view.has_cross) error_bad_data(bank.file_name);
}

void sniper_pictures_forget() {
  SniperFrameBuffer = nullptr;
  sniper_view.overlay = {};
  sniper_view.cross = RleShape{};
  sniper_view.has_cross = false;
}
