// Saving and loading a game: the level-start save and its restore, the
// probes, the refusals of damaged or impossible saves, the failed write that
// keeps the old save, and the hooks of the snapshot's world.
#include "shell/saves/save_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "level/hero/hero.h"
#include "platform/palette.h"
#include "render/screen_buffer.h"
#include "shell/files/config_record.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/random.h"
#include "shell/saves/save_file.h"
#include "shell/shell_state.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<u8>;

// The service hooks below are captureless lambdas, so they can only report through file-level
// variables. The tests compare this list with an exact sequence, which also checks the order of
// the calls; `SetUp` empties it for each test.
std::vector<std::string> calls;
// What the fake world writer returns in the failed-save test; 0 makes the save fail part way.
int world_result = 1;

// A file that cannot be opened gives an empty vector and no error, so a test that reads a missing
// file fails on its comparison.
Bytes read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

class SaveGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_state_clear();
    shell.development_mode = 1;
    error_log_reset();
    save_file = SaveFileState{};
    config = config_defaults;
    // With the data directory set to the temporary one, `save_dir_path` leads into its `SAVES`
    // folder, which is why the tests can reach one file both through `path()` and through `dir_`.
    std::snprintf(config.hddata, sizeof config.hddata, "%s", dir_.path().c_str());
    std::filesystem::create_directories(dir_ / "SAVES");
    hero_play = HeroPlay{};
    calls.clear();
    world_result = 1;
    SaveGameServices& s = save_game_services;
    // The fake wipes the level and the hero as well as noting the call. Whatever a test finds in
    // them after a load must then have come from the file, not from values left over from the
    // save.
    s.new_game_reset = [] {
      calls.push_back("new_game_reset");
      shell.level_number = 0;
      hero_play = HeroPlay{};
      hero_play.health = 100;
    };
    s.copy_level_files = [](int level) { calls.push_back("copy_level_files " + std::to_string(level)); };
    s.traverse_load = [](int flags) { calls.push_back("traverse_load " + std::to_string(flags)); };
    s.stats_enter = [](int briefing) { calls.push_back("stats_enter " + std::to_string(briefing)); };
    s.options_enter = [](int intro) { calls.push_back("options_enter " + std::to_string(intro)); };
    s.message_screen = [](std::string_view text) { calls.push_back("message " + std::string(text)); };
    // The shell on its own: no running level behind it.
    s.save_write_world = nullptr;
    // With no reader a snapshot cannot be loaded: the refusal test counts on this for mode 1003.
    // Tests that need the world set both hooks themselves.
    s.load_read_world = nullptr;
    thumb_.fill(0x5A);
  }
  // A failed assertion can leave a save open, so it is closed first, while `save_file` still
  // describes it; only then is that state overwritten.
  void TearDown() override {
    save_close();
    save_game_services_reset();
    save_file = SaveFileState{};
    config = config_defaults;
    hero_play = HeroPlay{};
    shell_state_clear();
  }
  std::string path(const char* name) { return save_dir_path(name); }
  std::string log() {
    const Bytes b = read_bytes(dir_ / "debug.err");
    return std::string(b.begin(), b.end());
  }
  // A save of the GAME words as they are (key 0x3C, step 0x11), or one
  // that lacks its SAVE packet.
  void write_raw(const char* name, const GameWords& g, bool with_key = true) {
    // A failed ASSERT in a helper returns from the helper only; the calling test runs on and fails
    // at its later checks.
    ASSERT_EQ(save_open_write(path(name)), 1);
    if (with_key) {
      const u8 key[2] = {0x3C, 0x11};
      save_write_packet("SAVE", key);
      // The key is set only after the SAVE packet has gone out, because that packet must stay
      // readable: it carries the key. The bytes after it are XORed with 0x3C, 0x4D, 0x5E and so
      // on.
      save_file.key = key[0];
      save_file.step = key[1];
    }
    save_write_packet("THMB", thumb_.data());
    u8 game[GAME_PACKET_SIZE];
    put_game_words(g, game);
    save_write_packet("GAME", game);
    save_write_packet("SEND", nullptr);
    ASSERT_EQ(save_close_write(), 1);
  }
  TempDir dir_{true};
  std::array<u8, THUMB_SIZE> thumb_{};
};

TEST_F(SaveGameTest, LevelStartSaveRestoresWhereThePlayerStood) {
  struct Case {
    const char* what;
    u8 mode_at_save;
    i32 health;
    i32 saved_mode, loaded_health;
    std::vector<std::string> after_load;
  };
  // Health below 100 is raised to 100 in the file itself, as the probe shows before any load: 37
  // and 80 become 100, while 120 stays. The saved mode decides how the load goes on: 3 copies the
  // level files and enters the traverse, 6 goes to the statistics.
  const Case cases[] = {
      {"low health is raised", MODE_TRAVERSE, 37, 3, 100, {"copy_level_files 2", "traverse_load 0"}},
      {"high health is kept", MODE_TRAVERSE, 120, 3, 120, {"copy_level_files 2", "traverse_load 0"}},
      {"the statistics reopen their briefing", MODE_STATS, 80, 6, 100, {"stats_enter 1"}},
      {"a transition restarts its level", MODE_TRANSITION, 100, 3, 100, {"copy_level_files 2", "traverse_load 0"}},
  };
  for (const Case& c : cases) {
    shell.GameMode = c.mode_at_save;
    shell.level_number = 2;
    hero_play.health = c.health;
    hero_play.deaths = 4;
    hero_play.strike_used = 1;
    ASSERT_EQ(save_game(path("ONE.SAV"), thumb_, 1), 1) << c.what;

    // The outputs start at -1, a value no case expects, so one that the probe leaves unwritten is
    // noticed.
    i32 level = -1, health = -1, word4 = -1, mode = -1;
    std::array<u8, THUMB_SIZE> thumb{};
    ASSERT_EQ(save_probe_info(path("ONE.SAV"), thumb.data(), &level, &health, &word4, &mode), 1) << c.what;
    EXPECT_EQ(mode, c.saved_mode) << c.what;
    EXPECT_EQ(level, 2) << c.what;
    EXPECT_EQ(health, c.loaded_health) << c.what;
    EXPECT_EQ(word4, 4) << c.what;
    EXPECT_EQ(thumb, thumb_) << c.what;

    calls.clear();
    // The mode is moved away from the saved one so that the check after the load proves that the
    // load set it.
    shell.GameMode = MODE_FRONT_END;
    ASSERT_EQ(load_game(path("ONE.SAV")), 1) << c.what;
    std::vector<std::string> expected = {"new_game_reset"};
    expected.insert(expected.end(), c.after_load.begin(), c.after_load.end());
    EXPECT_EQ(calls, expected) << c.what;
    EXPECT_EQ(shell.GameMode, c.saved_mode) << c.what;
    EXPECT_EQ(shell.level_number, 2) << c.what;
    EXPECT_EQ(hero_play.health, c.loaded_health) << c.what;
    EXPECT_EQ(hero_play.deaths, 4) << c.what;
    EXPECT_EQ(hero_play.strike_used, 1) << c.what;
    EXPECT_EQ(save_game_state.level_start, 1) << c.what;
  }
}

TEST_F(SaveGameTest, EverySaveLoadAndProbeReseedsTheRandomGenerator) {
  // The first number after `SAVE_RANDOM_SEED` is the reference. Seeding with 999 before each
  // operation moves the generator elsewhere, so drawing the reference again shows that the
  // operation reseeded it and drew nothing afterwards.
  game_srand(SAVE_RANDOM_SEED);
  const int first = game_rand();
  game_srand(999);
  ASSERT_EQ(save_game(path("R.SAV"), thumb_, 1), 1);
  EXPECT_EQ(game_rand(), first);
  game_srand(999);
  // All five outputs are null here: a caller may ask the probe for nothing but its verdict.
  ASSERT_EQ(save_probe_info(path("R.SAV"), nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(game_rand(), first);
  game_srand(999);
  ASSERT_EQ(load_game(path("R.SAV")), 1);
  EXPECT_EQ(game_rand(), first);
}

TEST_F(SaveGameTest, TheKeyComesFromTheGeneratorAndScramblesTheRest) {
  // Seeding twice with 77 lets the test draw the same two numbers the save will draw. Their order
  // matters: the key comes first, then the step.
  game_srand(77);
  const u8 key = u8(game_rand()), step = u8(game_rand());
  game_srand(77);
  ASSERT_EQ(save_game(path("K.SAV"), thumb_, 1), 1);
  const Bytes file = read_bytes(dir_ / "SAVES/K.SAV");
  // The terms are the file header, the SAVE packet (an 8-byte head and 2 bytes of key), then THMB,
  // GAME and the empty SEND, each with its own 8-byte head. The key therefore stands at 8 + 8 =
  // 16.
  ASSERT_EQ(file.size(), 8u + 10u + 8u + THUMB_SIZE + 8u + GAME_PACKET_SIZE + 8u);
  EXPECT_EQ(file[16], key);
  EXPECT_EQ(file[17], step);
  EXPECT_EQ(file[18], u8('T' ^ key));  // the THMB id, scrambled from its first byte
}

// A whole level-start save laid out by hand: the header (file length and
// the sum of every stored byte after it), the SAVE packet in plain, then
// THMB, GAME and SEND, each byte XORed with key + n x step.
Bytes level_start_file(u8 key, u8 step, const std::array<u8, THUMB_SIZE>& thumb, const std::array<i32, 6>& words) {
  Bytes plain;
  // A packet head is the four letters of its id and the length of its body, low byte first; the
  // head itself is not counted in that length.
  auto put = [&](const char* id, u32 length) {
    plain.insert(plain.end(), id, id + 4);
    for (int k = 0; k < 4; ++k) plain.push_back(u8(length >> (8 * k)));
  };
  put("THMB", THUMB_SIZE);
  plain.insert(plain.end(), thumb.begin(), thumb.end());
  put("GAME", 24);
  for (i32 w : words)
    for (int k = 0; k < 4; ++k) plain.push_back(u8(u32(w) >> (8 * k)));
  put("SEND", 0);
  // Eight bytes are held free for the length and the sum, which are known only once the rest is in
  // place.
  Bytes file(8);
  const u8 head[10] = {'S', 'A', 'V', 'E', 2, 0, 0, 0, key, step};
  file.insert(file.end(), head, head + 10);
  // `n` runs on through all three packets without starting again, and the mask wraps at 256: key
  // 0x3C and step 0x11 give 0x108 at n = 12, used as 0x08.
  for (size_t n = 0; n < plain.size(); ++n) file.push_back(u8(plain[n] ^ u8(key + n * step)));
  u32 sum = 0;
  // The sum covers the bytes as stored, after scrambling, and starts at 8 because the header does
  // not count itself.
  for (size_t k = 8; k < file.size(); ++k) sum += file[k];
  for (int k = 0; k < 4; ++k) {
    file[size_t(k)] = u8(u32(file.size()) >> (8 * k));
    file[size_t(4 + k)] = u8(sum >> (8 * k));
  }
  return file;
}

TEST_F(SaveGameTest, ALevelStartSaveLaidOutByHandLoadsAndIsWrittenAlike) {
  game_srand(4242);
  const u8 key = u8(game_rand()), step = u8(game_rand());
  // With a step of 0 every byte would get the same mask, and the test could not tell whether the
  // position counts.
  ASSERT_NE(step, 0);
  for (size_t k = 0; k < THUMB_SIZE; ++k) thumb_[k] = u8(k * 7);
  // Mode 3, level 4, a reserved 0, health 120, then deaths and strike used.
  const Bytes file = level_start_file(key, step, thumb_, {3, 4, 0, 120, 6, 1});
  ASSERT_TRUE(dir_.write("SAVES/HAND.SAV", file));

  std::array<u8, THUMB_SIZE> thumb{};
  i32 level = -1, health = -1, word4 = -1, mode = -1;
  ASSERT_EQ(save_probe_info(path("HAND.SAV"), thumb.data(), &level, &health, &word4, &mode), 1);
  EXPECT_EQ(thumb, thumb_);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(level, 4);
  EXPECT_EQ(health, 120);
  EXPECT_EQ(word4, 6);
  ASSERT_EQ(load_game(path("HAND.SAV")), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"new_game_reset", "copy_level_files 4", "traverse_load 0"}));
  EXPECT_EQ(shell.level_number, 4);
  EXPECT_EQ(hero_play.health, 120);
  EXPECT_EQ(hero_play.deaths, 6);
  EXPECT_EQ(hero_play.strike_used, 1);

  shell.GameMode = MODE_TRAVERSE;
  // The same seed gives the same key and step, and the load has just restored the level, health,
  // deaths and strike words. The new save must therefore match the hand-made file byte for byte.
  game_srand(4242);
  ASSERT_EQ(save_game(path("AGAIN.SAV"), thumb_, 1), 1);
  EXPECT_EQ(read_bytes(dir_ / "SAVES/AGAIN.SAV"), file);
}

TEST_F(SaveGameTest, ImpossibleSavesAreRefusedSilently) {
  struct Case {
    const char* what;
    GameWords g;
  };
  // The words are mode, level, a reserved 0, health, deaths and strike used. A snapshot's mode is
  // 1000 plus the mode of play, so 1002 is mode 2 and is refused like it.
  const Case cases[] = {
      {"free-fall mode", {2, 1, 0, 100, 0, 0}},
      {"snapshot of the free fall", {1002, 1, 0, 100, 0, 0}},
      {"snapshot with no world reader", {1003, 1, 0, 100, 0, 0}},
      {"level 6", {3, 6, 0, 100, 0, 0}},
      {"level -1", {3, -1, 0, 100, 0, 0}},
      {"health 0", {3, 1, 0, 0, 0, 0}},
      {"health 151", {3, 1, 0, 151, 0, 0}},
  };
  for (const Case& c : cases) {
    write_raw("X.SAV", c.g);
    calls.clear();
    EXPECT_EQ(load_game(path("X.SAV")), 0) << c.what;
    // The words are checked only after the reset, so a refused load has already ended the game
    // that was running. None of the hooks that enter a level may follow.
    EXPECT_EQ(calls, std::vector<std::string>{"new_game_reset"}) << c.what;
    EXPECT_EQ(shell.GameMode, MODE_FRONT_END) << c.what;
  }
  EXPECT_EQ(error_log_count(), 0u);
}

TEST_F(SaveGameTest, DamagedSavesAreReportedByTheLoadButNotByTheProbes) {
  write_raw("HEAD.SAV", {3, 1, 0, 100, 0, 0}, false);  // no SAVE packet first
  std::vector<u8> cut = [&] {
    write_raw("CUT.SAV", {3, 1, 0, 100, 0, 0});
    Bytes b = read_bytes(dir_ / "SAVES/CUT.SAV");
    // One byte less makes the file shorter than the length in its header.
    b.pop_back();
    return b;
  }();
  ASSERT_TRUE(dir_.write("SAVES/CUT.SAV", cut));

  for (const char* name : {"HEAD.SAV", "CUT.SAV", "NONE.SAV"}) {
    EXPECT_EQ(save_probe_info(path(name), nullptr, nullptr, nullptr, nullptr, nullptr), 0) << name;
    // `HEAD.SAV` is a whole file with a correct length and sum, and only its first packet is
    // wrong. `save_probe_valid` accepts it, while `save_probe_info`, which needs the packets, does
    // not.
    EXPECT_EQ(save_probe_valid(path(name)), name == std::string("HEAD.SAV")) << name;
  }
  EXPECT_EQ(error_log_count(), 0u);

  EXPECT_EQ(load_game(path("HEAD.SAV")), 0);
  EXPECT_NE(log().find("SAVE CORRUPT: " + path("HEAD.SAV") + " has incorrect header"), std::string::npos);
  EXPECT_EQ(load_game(path("CUT.SAV")), 0);
  EXPECT_NE(log().find("Cannot load game " + path("CUT.SAV")), std::string::npos);
  EXPECT_EQ(load_game(path("NONE.SAV")), 0);
  EXPECT_NE(log().find("Cannot load game " + path("NONE.SAV")), std::string::npos);
  // Damage is found before `new_game_reset` is called, unlike the impossible words of the test
  // above, so the running game survives.
  EXPECT_TRUE(calls.empty());  // nothing was reset
}

TEST_F(SaveGameTest, AFailedSaveShowsTheMessageAndKeepsTheOldSave) {
  ASSERT_TRUE(dir_.write_text("SAVES/OLD.SAV", "the older save"));
  SaveGameServices& s = save_game_services;
  s.save_write_world = [] { return world_result; };
  world_result = 0;
  // The last argument 0 asks for a save during play, which calls the world writer; its 0 makes the
  // whole save fail after writing has begun.
  EXPECT_EQ(save_game(path("OLD.SAV"), thumb_, 0), 0);
  const Bytes kept = read_bytes(dir_ / "SAVES/OLD.SAV");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the older save");
  EXPECT_FALSE(dir_.exists("SAVES/OLD.SAV.tmp"));
  ASSERT_EQ(calls.size(), 1u);
  // `rfind` with position 0 looks only at the start of the string, so this means "begins with".
  EXPECT_EQ(calls[0].rfind("message ", 0), 0u);
  EXPECT_NE(calls[0].find(path("OLD.SAV")), std::string::npos);

  // No saves directory: the file cannot be created.
  std::filesystem::remove_all(dir_ / "SAVES");
  calls.clear();
  EXPECT_EQ(save_game(path("NEW.SAV"), thumb_, 1), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find(path("NEW.SAV")), std::string::npos);
}

TEST_F(SaveGameTest, WithoutAWorldWriterASaveDuringPlayRestartsItsLevel) {
  shell.GameMode = MODE_TRAVERSE;
  shell.level_number = 3;
  hero_play.health = 40;
  ASSERT_EQ(save_game(path("PLAY.SAV"), thumb_, 0), 1);
  // The state remembers what the caller asked for, although the file, for want of a world writer,
  // is written as a level start: mode 3 and health raised from 40 to 100.
  EXPECT_EQ(save_game_state.level_start, 0);
  i32 mode = 0, health = 0;
  ASSERT_EQ(save_probe_info(path("PLAY.SAV"), nullptr, nullptr, &health, nullptr, &mode), 1);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(health, 100);
}

TEST_F(SaveGameTest, TheWorldHooksCarryASnapshot) {
  SaveGameServices& s = save_game_services;
  s.save_write_world = [] {
    calls.push_back("write_world");
    // The first byte is 1 and the other 51 are 0. The reader must ask for the same id and provide
    // the same 52 bytes; it checks the 1 to know that the packet's content came through.
    const u8 more[52] = {1};
    save_write_packet("MORE", more);
    return 1;
  };
  s.load_read_world = [] {
    u8 more[52];
    calls.push_back(save_read_packet("MORE", more) && more[0] == 1 ? "read_world" : "read_world failed");
    return 1;
  };
  shell.GameMode = MODE_TRAVERSE;
  shell.level_number = 1;
  hero_play.health = 40;
  ASSERT_EQ(save_game(path("SNAP.SAV"), thumb_, 0), 1);
  i32 mode = 0, health = 0;
  ASSERT_EQ(save_probe_info(path("SNAP.SAV"), nullptr, nullptr, &health, nullptr, &mode), 1);
  EXPECT_EQ(mode, GAME_MODE_SNAPSHOT);
  EXPECT_EQ(health, 40);  // a snapshot keeps the health it has

  calls.clear();
  shell.GameMode = MODE_FRONT_END;
  ASSERT_EQ(load_game(path("SNAP.SAV")), 1);
  // Neither `copy_level_files` nor `traverse_load` appears: for a snapshot the world reader takes
  // their place.
  EXPECT_EQ(calls, (std::vector<std::string>{"new_game_reset", "read_world"}));
  EXPECT_EQ(shell.GameMode, MODE_TRAVERSE);
  EXPECT_EQ(save_game_state.level_start, 0);
}

TEST_F(SaveGameTest, ThumbnailSamplesEveryEighthPixelOfTheView) {
  // The screen buffer needs the pool and the pool needs the heap, so they are set up in this order
  // and released in reverse. The heap is forgotten at both ends to keep other tests apart from
  // this one.
  mem_heap_forget();
  MemInit(0xFFFFFFFF);
  shell.pool_size_kb = 1024;
  pool_init();
  screen_buffer_init();
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) ScreenBuffer[y * SCREEN_PITCH + x] = u8(x ^ y);
  std::array<u8, THUMB_SIZE> out{};
  save_thumbnail_grab(out);
  u8 palette[768];
  palette_read(palette);
  EXPECT_TRUE(std::equal(palette, palette + 768, out.begin()));
  for (size_t y = 0; y < THUMB_H; ++y)
    for (size_t x = 0; x < THUMB_W; ++x)
      ASSERT_EQ(out[THUMB_PALETTE + y * THUMB_W + x], u8((44 + 8 * x) ^ (8 * y))) << x << "," << y;
  screen_buffer_release();
  pool_free();
  mem_heap_forget();
}

}  // namespace
