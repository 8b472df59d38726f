// What every fuzzing harness stands on: the game brought up once per
// process on the headless host (memory, pool, display, view, colour tables,
// sound layer, a scratch data directory as both CD and hard disk), the fatal path
// turned into an exception the harness catches, and the clean-up that puts
// the shell back after each input.
//
// A harness writes the input where the game looks for the file, runs the
// game's own loader (and what plays the data afterwards) inside `survive`,
// then calls `after_input`. A broken file must take the game's fatal path
// (caught here) or be refused by the loader; anything else, a sanitizer
// report, a damaged heap guard or a hang, is a fault.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/types.h"

namespace fuzz {

using Files = std::vector<std::pair<std::string, std::vector<u8>>>;

// Once per process (later calls do nothing).
void init();
// The data directory (host path).
const std::string& data_dir();
// Writes a data file under its '/'-separated name in the data directory.
void write(const std::string& name, std::span<const u8> bytes);
void write(const Files& files);
// The sample files of level directory 3 and the files every level shares
// (materials, arenas, level data, command files, the traverse bank and
// sounds, the loading picture), plus a language file with the texts the
// level's screens read.
const Files& level_files();
// The whole sample data set, as mkdata writes it.
void write_sample_data();
// The language file the shell is brought up with.
std::vector<u8> language_file();

// Saves and demo recordings are fuzzed in their plain form: the packets
// as they are before scrambling, behind an 8-byte header whose words are
// not read. `sealed` makes the file the game reads: the bytes after a
// leading SAVE packet scrambled with its key and step, the header's length
// and sum put in. `plain` undoes it (for writing inputs from real files).
std::vector<u8> sealed(std::span<const u8> plain_bytes);
std::vector<u8> plain(std::span<const u8> file);

// Runs the routine; false when it took the fatal path.
template <class F>
bool survive(F&& routine);

// After each input: the heap blocks made since `init` freed, game and level
// memory back where `init` left them, sound stopped, files of the game
// closed.
void after_input();

// Brings up the services a traverse level calls outside level play (the
// display and the palette as recorders, waits that return at once) and
// frames of exactly one 1/30-second step.
void level_services();
// Loads the sample level (directory 3) with whatever its files hold now
// and runs `frames` frames of it, then frees it. False when it took the
// fatal path (the level is freed then too).
bool play_level(int frames);
// One-time set-up of the harnesses that load the sample level: `init`, the
// sample level's files written and `level_services`. Making the files takes
// seconds under the sanitizers, so the harnesses do it before the first
// input (LLVMFuzzerInitialize), where no input's time limit counts it.
void level_setup();
// The same for the harnesses that need the whole sample data set.
void sample_setup();
// The level harnesses (after `level_setup`): the input written under
// `name` (a '/'-separated data file name) in place of the level's own, the
// level loaded with it and played for 30 frames.
void play_level_with(const std::string& name, std::span<const u8> bytes);
// Runs `frames` frames of the part the game is in now (the traverse level
// or the statistics screens), then releases it.
void play_running_part(int frames);

// The payload of a length-prefixed data file as the whole-file loaders take
// it: the bytes behind the leading u32 count, as many as it says; none when
// the file is shorter than it says (the loaders refuse such a file before
// any parser sees it).
std::span<const u8> prefixed_payload(std::span<const u8> file);

// With ZUL_FUZZ_VERBOSE set in the environment, a line of what the input
// did, on standard error.
void tell(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct Fatal {
  int code;
};

template <class F>
bool survive(F&& routine) {
  try {
    routine();
    return true;
  } catch (const Fatal&) {
    return false;
  }
}

}  // namespace fuzz
