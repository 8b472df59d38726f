/*
 * Brings the game up once on the headless host and returns it to that state after each input.
 * `init` records the pool and the newest heap block once everything is running, and `after_input`
 * winds back to those two marks, so what `init` makes stays for the life of the process. Fatal
 * exits become `Fatal` exceptions that `survive` catches, while failures of the harness itself
 * abort. The level routines build on this: set-up writes the files and replaces the display and
 * clock services, then a level is loaded, played and freed.
 */
#include "fuzz/fuzz_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "alien/script/command_file.h"
#include "level/hero/hero.h"
#include "level/traverse/traverse.h"
#include "level/traverse/traverse_services.h"
#include "mkdata/arena_writer.h"
#include "mkdata/material_writer.h"
#include "mkdata/sample_arenas.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_data.h"
#include "mkdata/sample_levels.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sample_traverse.h"
#include "mkdata/writers.h"
#include "platform/sound.h"
#include "platform/soundbank.h"
#include "platform/soundset.h"
#include "platform/voice.h"
#include "platform/window.h"
#include "render/colour_tree.h"
#include "render/material.h"
#include "render/overlay.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "shell/screens/abort_pause.h"
#include "shell/files/bank.h"
#include "shell/bytes.h"
#include "shell/files/config_record.h"
#include "shell/saves/demo.h"
#include "shell/run/error_log.h"
#include "shell/run/fatal_exit.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/run/main_loop.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/screens/overlay_services.h"
#include "shell/saves/save_file.h"
#include "shell/shell_state.h"
#include "support/headless_fixture.h"

namespace fuzz {
namespace {

// Filled by `init` and then left alone, apart from `fake_ms`, which goes on counting from one
// input to the next.
struct Env {
  bool ready = false;
  std::string root;  // scratch directory of the run
  std::string data;  // the data directory under it
  MemPool pool;      // game memory as init left it
  MemHeader* last_block = nullptr;  // the last heap block made by init
  size_t block_front = 0;           // from a block's header to its memory
  u32 fake_ms = 0;
};

Env env;

// Must not return: the exception unwinds the game's call stack up to the nearest `survive`.
[[noreturn]] void throw_fatal(int code) { throw Fatal{code}; }

}  // namespace

void tell(const char* format, ...) {
  // The environment is looked up on the first call only; a later change to the variable has no
  // effect.
  static const bool verbose = std::getenv("ZUL_FUZZ_VERBOSE") != nullptr;
  if (!verbose) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

namespace {

// A damaged heap guard is a write past the end of a block: a fault.
void heap_damaged() {
  std::fprintf(stderr, "fuzz: a heap block's guard was overwritten\n");
  // Aborts instead of throwing `Fatal`, which `survive` would take for a properly refused file.
  std::abort();
}

std::string make_root() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zul_fuzz_XXXXXX").string();
  // mkdtemp replaces the six X's inside the string's own buffer, so `pattern` holds the real
  // directory name afterwards.
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

// The scratch directory goes with the process (a replay or fuzzing run
// that ends normally); one left by a crash shows its last files.
void remove_root() {
  // With an error code the removal does not throw on a file system error, which during process
  // exit would end in std::terminate.
  std::error_code ignored;
  std::filesystem::remove_all(env.root, ignored);
}

}  // namespace

void init() {
  if (env.ready) return;
  env.ready = true;
  env.root = make_root();
  // Registered after `env` was constructed, so it runs before `env.root` is destroyed.
  std::atexit(remove_root);
  env.data = env.root + "/data";
  std::filesystem::create_directories(env.data + "/SAVES");
  std::filesystem::create_directories(env.data + "/SCRATCH");

  reset_headless();
  shell_state_clear();
  MemInit(0xFFFFFFFF);
  mem_corrupt_hook = heap_damaged;
  fatal_exit_hook = throw_fatal;
  config = config_defaults;
  config.SoundFX = 100;
  config.SoundMusic = 100;
  config.hduse = 1;
  std::snprintf(config.cddata, sizeof config.cddata, "%s", env.data.c_str());
  std::snprintf(config.hddata, sizeof config.hddata, "%s", env.data.c_str());
  std::strcpy(shell.traverse_dir, "TRAVERSE");
  shell.pool_size_kb = 10230;
  shell.extra_effects = 1;
  pool_init();
  screen_buffer_init();
  clear_screen();
  colour_tree_init();
  SelectSpanFillers(0);
  // The window and the display on the headless host, and the sound device
  // opened for the window. The window is then forgotten, so that the error
  // page of a fatal error never waits for a key.
  if (!platform_init(nullptr, nullptr, "", 0)) {
    std::fprintf(stderr, "fuzz: the platform did not start\n");
    std::abort();
  }
  voice_state = VoiceState{};
  SndSetup(1);
  platform_window = PlatformWindow{};

  write("MISC/ZULFONT.FTI", language_file());
  font_table_load("MISC\\ZULFONT.FTI");
  font_select();

  // Taken only after the fonts, screen buffer and sound are set up, so that restoring this copy
  // keeps their pool memory.
  env.pool = mem_pool;
  // A throwaway block measures the distance from header to memory, which `after_input` needs to
  // turn a list entry back into the pointer MemFree takes.
  void* probe = MemAlloc(16, "probe");
  env.block_front = size_t(static_cast<u8*>(probe) - reinterpret_cast<u8*>(mem_header_of(probe)));
  MemFree(probe);
  // Read after the probe is freed; otherwise the mark would name a block no longer in the list,
  // and the clean-up loop would not stop at it.
  env.last_block = mem_heap.sentinel.prev;
}

const std::string& data_dir() { return env.data; }

void write(const std::string& name, std::span<const u8> bytes) {
  if (!mkdata::write_file(env.data + "/" + name, bytes)) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", name.c_str());
    std::abort();
  }
}

void write(const Files& files) {
  for (const auto& [name, bytes] : files) write(name, bytes);
}

void write_sample_data() {
  std::string error;
  if (!mkdata::write_sample_data(env.data, error)) {
    std::fprintf(stderr, "fuzz: %s\n", error.c_str());
    std::abort();
  }
}

std::vector<u8> language_file() {
  std::string error;
  std::vector<u8> bytes = mkdata::length_prefixed(mkdata::font_table_payload(mkdata::sample_language_file(error)));
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz: %s\n", error.c_str());
    std::abort();
  }
  return bytes;
}

// Built on the first call and shared afterwards; callers get a reference to the same list.
const Files& level_files() {
  static const Files files = [] {
    Files out;
    std::string error;
    std::vector<Files> sets = {mkdata::sample_material_files(), mkdata::sample_arena_files(),
                               mkdata::sample_level_files(), mkdata::sample_command_files(error),
                               mkdata::sample_traverse_files()};
    if (!error.empty()) {
      std::fprintf(stderr, "fuzz: %s\n", error.c_str());
      std::abort();
    }
    for (const Files& set : sets)
      for (const auto& [name, bytes] : set) {
        // Drops names with "/LEVEL" in them unless they lie in directory 3: "TRAVERSE/LEVEL4/X"
        // goes, "TRAVERSE/LEVEL3/LEVEL3O.SNI" and "MISC/ZULFONT.FTI" stay.
        const bool other_level = name.find("/LEVEL") != std::string::npos && name.find("/LEVEL3/") == std::string::npos;
        if (!other_level) out.emplace_back(name, bytes);
      }
    out.emplace_back("MISC/LOAD_3.LBB", mkdata::sample_loading_picture(3));
    return out;
  }();
  return files;
}

namespace {

// Where a save's scrambled bytes begin (behind the SAVE packet) and its key
// and step; 0 when the bytes do not begin with a SAVE packet.
size_t scramble_start(std::span<const u8> bytes, u8& key, u8& step) {
  constexpr size_t AT = SAVE_HEADER_SIZE;
  // The size test comes first because the tests after it read inside the packet. The packet's
  // length must be exactly 2, one byte each for key and step.
  if (bytes.size() < AT + PACKET_HEADER_SIZE + 2 || std::memcmp(bytes.data() + AT, "SAVE", 4) != 0 ||
      get_u32le(bytes.data() + AT + 4) != 2)
    return 0;
  key = bytes[AT + PACKET_HEADER_SIZE];
  step = bytes[AT + PACKET_HEADER_SIZE + 1];
  // The key and step lie before this offset and so are never scrambled, which lets `plain` read
  // them from a sealed file.
  return AT + PACKET_HEADER_SIZE + 2;
}

// XOR is its own inverse, so the same call scrambles and unscrambles. The key wraps at 256: key
// 250 with step 10 gives 250, 4, 14.
void scramble(std::vector<u8>& bytes, size_t from, u8 key, u8 step) {
  if (key == 0 && step == 0) return;
  for (size_t i = from; i < bytes.size(); ++i, key = u8(key + step)) bytes[i] ^= key;
}

}  // namespace

// Input shorter than the header is returned unchanged, as there is no room for length and sum.
std::vector<u8> sealed(std::span<const u8> plain_bytes) {
  std::vector<u8> out(plain_bytes.begin(), plain_bytes.end());
  if (out.size() < SAVE_HEADER_SIZE) return out;
  u8 key = 0, step = 0;
  if (const size_t from = scramble_start(out, key, step)) scramble(out, from, key, step);
  // Summed after scrambling, because the sum covers the bytes as they stand in the file. The
  // length counts the header, the sum does not: 8 header bytes followed by 1, 2, 3 give length 11
  // and sum 6.
  u32 sum = 0;
  for (size_t i = SAVE_HEADER_SIZE; i < out.size(); ++i) sum += out[i];
  put_u32le(out.data(), u32(out.size()));
  put_u32le(out.data() + 4, sum);
  return out;
}

// The header's length and sum are left as they were; `sealed` writes them anew.
std::vector<u8> plain(std::span<const u8> file) {
  std::vector<u8> out(file.begin(), file.end());
  u8 key = 0, step = 0;
  if (const size_t from = scramble_start(out, key, step)) scramble(out, from, key, step);
  return out;
}

std::span<const u8> prefixed_payload(std::span<const u8> file) {
  if (file.size() < 4) return {};
  const u32 n = get_u32le(file.data());
  // Subtracting from the size, known to be at least 4, cannot wrap, while adding 4 to a huge count
  // could. In a 10-byte file a count of 4 yields bytes 4 to 7 and a count of 7 yields nothing.
  if (n > file.size() - 4) return {};
  // A view into `file`, valid only as long as the caller's bytes are.
  return file.subspan(4, n);
}

void after_input() {
  // Files the loaders keep open, and what points into memory freed below:
  // the abort screen's copy of the palette (a recording may open it) too.
  abort_close(0);
  save_close();
  overlay_close();
  sound_stream_close();
  SndStopAll();
  SndUnloadAll();
  soundset_free_file();
  soundset_forget_level();
  soundset_forget_anim();
  bank_forget();
  materials_reset();
  command_file_forget();
  // Heap blocks made since init, newest first.
  while (mem_heap.sentinel.prev != env.last_block && mem_heap.sentinel.prev != &mem_heap.sentinel)
    MemFree(reinterpret_cast<u8*>(mem_heap.sentinel.prev) + env.block_front);
  // Copying the saved state back gives up everything taken from the pool since `init`, so nothing
  // may still use that memory.
  mem_pool = env.pool;
  pool_level_reset();
  shell.GameMode = MODE_FRONT_END;
  shell.MenuState = 0;
  shell.quit_requested = 0;
}

void level_services() {
  palette_services.set = [](int, int, const u8*) {};
  palette_services.store = [](int, int, const u8*) {};
  palette_services.read = [](u8* out) { std::memcpy(out, system_palette, 768); };
  palette_services.wait_vblank = [] {};
  palette_services.display_clear = [] {};
  overlay_services.present_frame = [] {};
  TraverseServices& t = traverse_services;
  t.present_frame = [] {};
  t.present_frame_at = [](int, int, int, int) {};
  t.present_fullscreen = [](const u8*) {};
  t.display_clear = [] {};
  t.palette_brighten = [](int, int) {};
  t.palette_flush = [] {};
  t.wait_keys_released = [] {};
  frame_clock_state_reset();
  // Time moves only when the clock is read, 33 ms a read, so a run does not depend on the speed of
  // the machine.
  frame_clock.read_ms = [] { return env.fake_ms += 33; };
}

bool play_level(int frames) {
  // Number 2 goes with level directory 3.
  shell.level_number = 2;
  hero_play.health = 100;
  // Kept outside the routine so that the count is still there after a fatal exit; the frame that
  // failed is not counted.
  int played = 0;
  const bool whole = survive([&] {
    traverse_load(0);
    for (; played < frames && shell.GameMode == MODE_TRAVERSE; ++played) traverse_frame();
  });
  tell("level: %s, %d frames played", whole ? "whole" : "fatal", played);
  // Skipped when the game has already left traverse mode. Freeing a half-loaded level may itself
  // turn fatal, hence a `survive` of its own, whose result does not change the return value.
  if (shell.GameMode == MODE_TRAVERSE) survive(traverse_free);
  return whole;
}

void level_setup() {
  // The static's initialiser runs once, so later calls cost nothing. `init` must come first, since
  // `write` needs the data directory.
  static const bool ready = [] {
    init();
    write(level_files());
    level_services();
    return true;
  }();
  (void)ready;
}

void sample_setup() {
  static const bool ready = [] {
    init();
    write_sample_data();
    level_services();
    return true;
  }();
  (void)ready;
}

// The written file stays in the data directory afterwards; `after_input` restores memory and game
// state, not files.
void play_level_with(const std::string& name, std::span<const u8> bytes) {
  level_setup();
  write(name, bytes);
  play_level(30);
  after_input();
}

void play_running_part(int frames) {
  int played = 0;
  // Noted before playing because a pass may change the mode, and the message should name the one
  // it started in.
  const int mode = shell.GameMode;
  const bool whole = survive([&] {
    for (; played < frames && !shell.quit_requested; ++played) main_loop_pass();
  });
  tell("mode %d: %s, %d frames played", mode, whole ? "whole" : "fatal", played);
  // Runs after a fatal exit too. `after_input` is left to the caller.
  survive(level_shutdown);
}

}  // namespace fuzz
