#include "level/events/finish.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "d3d/view16.h"
#include "level/traverse/traverse.h"
#include "platform/display.h"
#include "platform/movie_play.h"
#include "platform/wave_header.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/menus/front_end.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/program.h"
#include "shell/shell_state.h"

FinishState finish_state{};

namespace {

const FinishServices game_services = {
    traverse_free, present_frame, frame_clock_step, PlayMovieFile, options_enter, SndPlay, SndStopSample,
};

FinishState& fs = finish_state;
FinishServices& svc = finish_services;

// The progress bar under the view, filled to the share of the file read.
void draw_progress(size_t done, size_t total) {
  const int end = 100 + int(u64(400) * done / total);
  fill_rect(3, 100, 340, end, 350);
  draw_box(4, 100, 340, 500, 350);
  svc.present_frame();
}

// Reads the whole animation file into level memory, a piece at a time with
// the progress bar. False (nothing kept) when its length cannot be taken or
// a read comes up short.
bool read_animation(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long length = std::ftell(file);
  if (length <= 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  const size_t total = size_t(length);
  u8* image = static_cast<u8*>(pool_level_alloc(total));
  for (size_t done = 0; done < total;) {
    const size_t piece = std::min(FINISH_READ_PIECE, total - done);
    if (std::fread(image + done, 1, piece, file) != piece) return false;
    done += piece;
    draw_progress(done, total);
  }
  fs.image = image;
  fs.image_size = total;
  return true;
}

// The five sounds of the finish bank. An entry that is no sound the layer
// can play is broken data, whether or not a sound device is open.
void load_sounds() {
  bank_load_cached(FINISH_BANK);
  for (int i = 0; i < FINISH_SOUNDS; ++i) {
    const std::span<const u8> wave = bank_get_item(FINISH_SOUND_NAMES[i]);
    WaveHeader header;
    if (!wave_read_header(wave, header)) error_bad_data(FINISH_BANK);
    fs.samples[size_t(i)] = SndLoad(FINISH_SOUND_NAMES[i], wave, 32767, 0);
  }
}

void unload_sounds() {
  for (SndSample*& s : fs.samples) {
    SndUnload(s);
    s = nullptr;
  }
}

// Sends the saved palette with every component raised by `amount`, capped
// at 255.
void brighten(int amount) {
  u8 rgb[768];
  for (size_t i = 0; i < sizeof rgb; ++i) rgb[i] = u8(std::min(255, int(fs.saved_palette[i]) + amount));
  palette_services.set(0, 256, rgb);
}

// The sound cue of a frame, by the number of frames decoded before it.
void sound_cue(i32 frame) {
  SndSample* const* s = fs.samples.data();
  switch (frame) {
    case 1: svc.SndPlay(s[FINISH_DOGSHIP]); break;
    case 129: svc.SndPlay(s[FINISH_DROP]); break;
    case 133: svc.SndPlay(s[FINISH_FLYBY]); break;
    case 186:
    case 196: svc.SndPlay(s[FINISH_EXPLODE1]); break;
    case 188: svc.SndStopSample(s[FINISH_DOGSHIP]); break;
    case 194: svc.SndPlay(s[FINISH_ENDEXP]); break;
    default: break;
  }
}

void show_frame() {
  std::memcpy(ScreenBuffer, fs.frame_buffer, FINISH_FRAME_BYTES);
  if (is_d3dgame()) view16_present(ScreenBuffer);
  svc.present_frame();
}

}  // namespace

FinishServices finish_services = game_services;

void finish_services_reset() { finish_services = game_services; }

void RequestFinish(int with_opening) {
  shell.GameMode = MODE_FINISH;
  fs.finish_start = 1;
  fs.finish_skip = with_opening == 0 ? 1 : 0;
}

void FinishTick() {
  if (fs.finish_start) {
    fs.finish_start = 0;
    svc.traverse_free();
    if (!fs.finish_skip) FinishFlicOpen();
  }
  if (!fs.finish_skip) {
    if (!FinishFlicStep()) return;
    FinishFlicClose();
  }
  svc.PlayMovieFile(FINISH_MOVIE);
  fs.finish_skip = 1;
  svc.options_enter(1);
}

void FinishAbort() {
  // Abandoned before its first step: the level is still there to free.
  if (fs.finish_start) {
    fs.finish_start = 0;
    svc.traverse_free();
  }
  if (!fs.finish_skip) FinishFlicClose();
  pool_level_reset();
}

void FinishFlicOpen() {
  FILE* file = zulfopen(FINISH_FLIC, "rb");
  if (!file) return;
  fs.flic = FlicPlayer{};
  fs.image = nullptr;
  fs.image_size = 0;
  const bool whole = read_animation(file);
  std::fclose(file);
  if (!whole) return;
  load_sounds();
  fs.finish_frame = 0;
  fs.finish_hold = 0;
  fs.hold_started = 0;
  if (flic_open_memory(std::span<const u8>(fs.image, fs.image_size), fs.flic, 0) < 0) return;
  fs.frame_buffer = static_cast<u8*>(pool_level_alloc(FINISH_FRAME_BYTES));
  std::memset(fs.frame_buffer, 0, FINISH_FRAME_BYTES);
  fs.flic.dest = fs.frame_buffer;
  fs.flic.dest_pitch = FINISH_FRAME_W;
  fs.flic.dest_size = FINISH_FRAME_BYTES;
  fade_current_to_black(4);
  if (is_d3dgame()) view16_clear();
  else clear_screen();
  svc.present_frame();
  fs.saved_palette = static_cast<u8*>(MemAlloc(768, "fliclut"));
}

i32 FinishFlicStep() {
  if (!fs.frame_buffer || flic_finished(fs.flic)) return 1;
  const i32 f = fs.finish_frame;
  if (f == FINISH_FLASH_START) {
    palette_services.read(fs.saved_palette);
    fs.finish_hold = 0;
  }
  if (f >= FINISH_FLASH_START && f < FINISH_FLASH_PEAK)
    brighten(to_int_trunc(f32(f - FINISH_FLASH_START) / 23.0f * 255.0f));
  if (f == FINISH_FLASH_PEAK) {
    if (!fs.hold_started) {
      fs.hold_started = 1;
      fs.finish_hold = FINISH_HOLD_FRAMES;
      brighten(255);
    }
    // A clock that has not stepped yet still counts one frame a call.
    fs.finish_hold -= std::max(main_clock.steps, 1);
    if (fs.finish_hold > 0) {
      svc.frame_clock_step();
      return 0;
    }
    fs.finish_hold = 0;
  }
  if (f >= FINISH_FLASH_PEAK && f <= FINISH_FLASH_END)
    brighten(to_int_trunc(f32(260 - f) / 28.0f * 255.0f));
  sound_cue(f);
  // A frame the player refuses ends the animation: the movie follows.
  if (flic_next_frame(fs.flic) < 0) return 1;
  fs.finish_frame += 1;
  show_frame();
  svc.frame_clock_step();
  return 0;
}

void FinishFlicClose() {
  if (fs.frame_buffer) {
    flic_close(fs.flic);
    flic_forget_buffer();
    fs.frame_buffer = nullptr;
    fade_current_to_black(4);
    MemFree(fs.saved_palette);
    fs.saved_palette = nullptr;
  }
  // The sounds' data lies in the bank, which goes with the level memory.
  unload_sounds();
  fs.image = nullptr;
  fs.image_size = 0;
  bank_forget();
  pool_level_reset();
}
