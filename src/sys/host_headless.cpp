/*
 * Runs the program with no window, device or real time, keeping everything in the one record
 * headless. The clock moves only when it is read or slept on, scripted events are released as
 * frames pass, and shown frames are copied and optionally saved as PNG files. Sound is mixed on
 * demand up to the current clock and saved as WAV. headless_setup must come before a run because
 * it replaces the whole record, and sound must be caught up before anything the mixer reads is
 * changed.
 */
#include "sys/host_headless.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "sys/host.h"
#include "sys/mixer.h"
#include "sys/png.h"
#include "sys/wav.h"

HeadlessState headless{};

namespace {

// The whole text must be digits: "60x" stops early, "-1" and " 5" do not parse, and a value too
// large for u64 gives an error code.
bool whole_number(const char* text, u64& out) {
  if (!text || !*text) return false;
  const char* end = text + std::strlen(text);
  auto [at, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && at == end;
}

void write_shot(const HostFrame& frame, u64 index) {
  std::vector<u8> png;
  if (frame.bits == 8) {
    png = png_encode_indexed(frame.pixels, frame.width, frame.height, frame.pitch, frame.rgb);
  } else {
    std::vector<u8> rgb(size_t(frame.width) * size_t(frame.height) * 3);
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        // Rows are pitch bytes apart, which can exceed the visible width, and each 16-bit pixel is
        // stored low byte first. Bytes 00 F8 make 0xF800, pure red in 5-6-5.
        const u8* p = frame.pixels + size_t(y) * size_t(frame.pitch) + 2 * size_t(x);
        host_pixel16_rgb(u32(p[0]) | (u32(p[1]) << 8), frame.rgb555,
                         &rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3]);
      }
    png = png_encode_rgb(rgb.data(), frame.width, frame.height);
  }
  std::string path = headless_shot_path(headless.config.shots_dir, index);
  // Told once per run, so an unwritable directory does not print a line for each shot.
  if (!png_write_file(path, png) && !headless.shot_error_told) {
    std::fprintf(stderr, "ZUL_SHOTS: cannot write %s\n", path.c_str());
    headless.shot_error_told = true;
  }
}

bool headless_start() {
  HeadlessConfig config;
  std::string error;
  if (!headless_config_from_env(config, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  std::string script_text;
  if (!config.input_path.empty()) {
    std::ifstream in(config.input_path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "ZUL_INPUT: cannot read %s\n", config.input_path.c_str());
      return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    script_text = s.str();
  }
  if (!config.shots_dir.empty()) {
    // The error code form does not throw; a directory that cannot be made shows up later, when
    // write_shot fails.
    std::error_code ec;
    std::filesystem::create_directories(config.shots_dir, ec);
  }
  // Everything that can refuse the start comes before this, so a failed start leaves the old state
  // as it was.
  headless_setup(config, script_text);
  for (const std::string& e : headless.script.errors)
    std::fprintf(stderr, "ZUL_INPUT %s: %s (skipped)\n", config.input_path.c_str(), e.c_str());
  if (const char* faults = std::getenv("ZUL_FAULTS")) host_faults_parse(faults);
  raster_lanes_set(config.raster_lanes);
  return true;
}

void headless_stop() {
  headless_audio_catch_up();
  headless_audio_write();
}

// Each reading costs one millisecond, so a loop that spins on the clock still comes to its end.
u32 headless_clock() { return ++headless.clock; }

void headless_sleep(u32 ms) { headless.clock += ms; }

// Frame n has passed: the window closes once ZUL_FRAMES have.
void frame_passed(u64 n) {
  // A limit of 0 means no limit. limit_reached stays set, so later frames do not ask for a second
  // quit.
  const u64 limit = headless.config.frames_limit;
  if (limit != 0 && n >= limit && !headless.limit_reached) {
    headless.limit_reached = true;
    headless.quit_pending = true;
  }
}

bool headless_next_event(HostEvent& out) {
  // Only the next event in script order is looked at, so one that is not yet due holds back those
  // behind it. The quit below waits until no due event is left.
  if (headless.next_event < headless.script.events.size()) {
    const ScriptEvent& e = headless.script.events[headless.next_event];
    if (e.frame <= headless_frames_passed()) {
      out = e.event;
      ++headless.next_event;
      return true;
    }
  }
  if (headless.quit_pending) {
    headless.quit_pending = false;
    out = HostEvent{};
    out.kind = HostEventKind::quit;
    return true;
  }
  // Nothing now. A program that keeps asking without presenting a frame is
  // waiting: one more frame passes for it.
  if (++headless.idle_polls >= HEADLESS_IDLE_POLLS) {
    headless.idle_polls = 0;
    // With 10 frames shown this makes 11 frames passed; the next frame really shown also makes 11,
    // so the idle frame is not counted twice.
    headless.idle_frame = headless_frames_passed() + 1;
    frame_passed(headless.idle_frame);
  }
  return false;
}

// Headless runs see colours at the next presented frame.
void headless_refresh(const HostFrame&) {}

// The index is taken before counting, so the first frame is 0 and a shot_every of 3 saves frames
// 0, 3 and 6.
void headless_show(const HostFrame& frame) {
  u64 index = headless.frames_shown++;
  headless.idle_polls = 0;
  frame_passed(headless_frames_passed());
  size_t bytes = size_t(frame.pitch) * size_t(frame.height);
  headless.last_pixels.assign(frame.pixels, frame.pixels + bytes);
  if (frame.rgb) std::memcpy(headless.last_rgb, frame.rgb, sizeof headless.last_rgb);
  headless.last_width = frame.width;
  headless.last_height = frame.height;
  headless.last_bits = frame.bits;
  const HeadlessConfig& c = headless.config;
  if (!c.shots_dir.empty() && index % c.shot_every == 0) write_shot(frame, index);
}

void headless_cursor(bool visible) { headless.cursor_visible = visible; }

size_t frame_bytes(const AudioFormat& f) { return size_t(f.bits / 8) * f.channels; }

// The first open fixes the capture's format. Its second catch-up runs while audio_open is still
// false, which fills the earlier time with silence. Later opens at another format are still mixed
// to the first one.
bool headless_audio_open(const AudioFormat& format) {
  headless_audio_catch_up();
  if (!headless.audio_format_set) {
    // The format of the whole capture; the time before now was silent.
    headless.audio_format_set = true;
    headless.audio_format = format;
    headless.audio_frames = 0;
    headless_audio_catch_up();
  }
  headless.audio_open = true;
  return true;
}

void headless_audio_close() {
  // Mixes what played up to now before the flag turns the rest into silence.
  headless_audio_catch_up();
  headless.audio_open = false;
  headless_audio_write();
}

// No other thread takes sound here, so locking means mixing the time already gone with the old
// mixer state before the caller changes it.
void headless_audio_lock() { headless_audio_catch_up(); }
void headless_audio_unlock() {}

void headless_mouse_capture(bool captured) { headless.mouse_captured = captured; }

bool headless_joystick(HostJoystick& out) {
  if (headless.joystick_axes == 0) return false;
  std::snprintf(out.name, sizeof out.name, "Headless joystick");
  out.axes = headless.joystick_axes;
  out.buttons = 10;
  out.force_feedback = headless.joystick_force_feedback;
  return true;
}

void headless_display_full_screen(bool full_screen) { headless.full_screen = full_screen; }

}  // namespace

// Filled by position, so the order must match the members of Host. show_frame and refresh_frame
// have the same type, and swapping them would still compile.
const Host headless_host = {
    "headless",          headless_start,        headless_stop,        headless_clock,        headless_sleep,
    headless_next_event, headless_show,         headless_refresh,     headless_cursor,      headless_audio_open,   headless_audio_close,
    headless_audio_lock, headless_audio_unlock, headless_mouse_capture, headless_joystick, headless_display_full_screen,
};

void headless_audio_catch_up() {
  if (!headless.audio_format_set) return;
  const AudioFormat& f = headless.audio_format;
  // Worked out from the total clock, so rounding does not build up: at 22050 Hz, 1 ms gives 22
  // frames and 1500 ms gives 33075.
  const u64 target = u64(headless.clock) * f.rate / 1000;
  if (target <= headless.audio_frames) return;
  const bool keep = !headless.config.audio_path.empty();
  const size_t bytes = frame_bytes(f);
  u64 left = target - headless.audio_frames;
  headless.audio_frames = target;
  static u8 scratch[4096 * 4];
  while (left > 0) {
    // The scratch buffer holds 16384 bytes, so 16-bit stereo at 4 bytes a frame goes through in
    // steps of at most 4096 frames.
    const u32 n = u32(std::min<u64>(left, sizeof scratch / bytes));
    // The mixer runs even when no capture is kept, because mixing is what advances the playing
    // buffers. Silence is 0x80 for unsigned 8-bit samples and 0 for 16-bit.
    if (headless.audio_open) mixer_mix(scratch, n, f);
    else std::memset(scratch, f.bits == 8 ? 0x80 : 0, n * bytes);
    if (keep) headless.audio_bytes.insert(headless.audio_bytes.end(), scratch, scratch + n * bytes);
    left -= n;
  }
}

// Writes the whole capture so far and keeps the bytes, so a later call replaces the file with a
// longer one.
void headless_audio_write() {
  const std::string& path = headless.config.audio_path;
  if (path.empty()) return;
  if (!headless.audio_format_set) {
    // Sound never opened: the run was silent for its whole length.
    headless.audio_format_set = true;
    headless.audio_format = HEADLESS_AUDIO_FORMAT;
    headless_audio_catch_up();
  }
  if (!wav_write_file(path, headless.audio_format, headless.audio_bytes) && !headless.audio_error_told) {
    std::fprintf(stderr, "ZUL_AUDIO: cannot write %s\n", path.c_str());
    headless.audio_error_told = true;
  }
}

bool headless_config_from_env(HeadlessConfig& config, std::string& error) {
  config = HeadlessConfig{};
  if (const char* v = std::getenv("ZUL_INPUT")) config.input_path = v;
  if (const char* v = std::getenv("ZUL_FRAMES")) {
    if (!whole_number(v, config.frames_limit)) {
      error = "ZUL_FRAMES must be a whole number of frames";
      return false;
    }
  }
  if (const char* v = std::getenv("ZUL_SHOTS")) config.shots_dir = v;
  if (const char* v = std::getenv("ZUL_AUDIO")) config.audio_path = v;
  if (const char* v = std::getenv("ZUL_SHOT_EVERY")) {
    u64 every = 0;
    // The upper bound keeps the cast to u32 below from cutting the value down, possibly to 0.
    if (!whole_number(v, every) || every == 0 || every > 0xFFFFFFFFu) {
      error = "ZUL_SHOT_EVERY must be a whole number above 0";
      return false;
    }
    config.shot_every = u32(every);
  }
  if (const char* v = std::getenv("ZUL_RASTER")) {
    constexpr struct {
      std::string_view name;
      RasterLanes lanes;
    } kWidths[] = {{"plain", RasterLanes::plain}, {"256", RasterLanes::avx2}, {"512", RasterLanes::avx512}};
    const auto* w = std::find_if(std::begin(kWidths), std::end(kWidths), [v](const auto& k) { return k.name == v; });
    if (w == std::end(kWidths)) {
      error = "ZUL_RASTER must be plain, 256 or 512";
      return false;
    }
    config.raster_lanes = w->lanes;
  }
  return true;
}

void headless_setup(const HeadlessConfig& config, std::string_view script_text) {
  headless = HeadlessState{};
  headless.config = config;
  // headless_show divides by this, so 0 must not get through from a caller that fills the config
  // itself.
  if (headless.config.shot_every == 0) headless.config.shot_every = 1;
  headless.script = input_script_parse(script_text);
  headless.cursor_visible = true;
  for (const ScriptEvent& e : headless.script.events)
    if (e.event.kind == HostEventKind::joystick) {
      // The joystick exists only if the script moves one, and it has the largest axis count used:
      // events with 3 and 5 axes give 5.
      headless.joystick_axes = std::max(headless.joystick_axes, int(e.axis_count));
      headless.joystick_force_feedback |= e.force_feedback;
    }
}

u64 headless_frames_passed() { return std::max(headless.frames_shown, headless.idle_frame); }

// Padding to six digits keeps names in frame order: 42 gives frame_000042.png. Even a 20-digit
// number fits in the 32 characters.
std::string headless_shot_path(const std::string& dir, u64 frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame));
  return (std::filesystem::path(dir) / name).string();
}
