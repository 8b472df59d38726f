// The finish sequence: the level freed, the animation loaded with its
// progress bar, played one frame a call with its sound cues and the white
// flash with its hold, then the closing movie and the front end; the
// shortcut without the animation; missing and broken files.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "alien/sound_fixture.h"
#include "level/events/finish.h"
#include "level/traverse/level_fixture.h"
#include "mkdata/flic_writer.h"
#include "mkdata/sample_data.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/files/config_record.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_heap.h"

namespace {

using mkdata::Bytes;

// What the sequence did, one line a call; palette sends are kept apart.
std::vector<std::string> calls;
std::vector<std::array<u8, 768>> palettes;
std::array<u8, 768> shadow;
// The progress bar row as each present found it.
std::vector<std::vector<u8>> bar_rows;

std::string name_of(const SndSample* s) { return s ? s->name : "(none)"; }
std::string at_frame(const std::string& what) { return what + " @" + std::to_string(finish_state.finish_frame); }

class FinishTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    sound_ = std::make_unique<SoundOn>();
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", dir_.path().c_str());
    std::snprintf(config.hddata, sizeof config.hddata, "%s", dir_.path().c_str());
    screen_buffer_init();
    finish_state = FinishState{};
    calls.clear();
    palettes.clear();
    bar_rows.clear();
    for (size_t i = 0; i < shadow.size(); ++i) shadow[i] = u8(i * 7 % 200);
    main_clock.steps = 1;
    FinishServices& s = finish_services;
    s.traverse_free = [] { calls.push_back("traverse_free"); };
    s.present_frame = [] {
      calls.push_back("present");
      bar_rows.emplace_back(ScreenBuffer + 345 * SCREEN_PITCH, ScreenBuffer + 346 * SCREEN_PITCH);
    };
    s.frame_clock_step = [] {};
    s.PlayMovieFile = [](const char* name) { calls.push_back(std::string("movie ") + name); };
    s.options_enter = [](int intro) { calls.push_back("options_enter " + std::to_string(intro)); };
    s.SndPlay = [](SndSample* x) -> SndChannel* {
      calls.push_back(at_frame("play " + name_of(x)));
      return nullptr;
    };
    s.SndStopSample = [](SndSample* x) { calls.push_back(at_frame("stop " + name_of(x))); };
    PaletteServices& p = palette_services;
    p.set = [](int start, int count, const u8* rgb) {
      std::copy(rgb, rgb + 3 * count, shadow.begin() + 3 * start);
      palettes.push_back(shadow);
    };
    p.store = [](int start, int count, const u8* rgb) { std::copy(rgb, rgb + 3 * count, shadow.begin() + 3 * start); };
    p.read = [](u8* out) { std::copy(shadow.begin(), shadow.end(), out); };
    p.clock_step = [] {};
    p.wait_vblank = [] {};
    p.display_clear = [] {};
  }
  void TearDown() override {
    finish_services_reset();
    palette_services_reset();
    bank_forget();
    sound_.reset();
    screen_buffer_release();
    LevelTest::TearDown();
  }
  void put(const std::string& name, std::span<const u8> bytes) {
    ASSERT_TRUE(mkdata::write_file(dir_.path() + "/" + name, bytes));
  }
  // A small animation of `frames` frames, each a different shade; the
  // first carries the palette.
  static Bytes animation(int frames, int w = 16, int h = 8) {
    std::vector<mkdata::FlicFrame> f;
    for (int i = 0; i < frames; ++i) f.push_back({Bytes(size_t(w * h), u8(64 + i % 100)), std::nullopt});
    f[0].palette.emplace();
    for (size_t i = 0; i < 768; ++i) (*f[0].palette)[i] = u8(i % 256);
    return mkdata::write_flic(mkdata::FlicKind::flc, w, h, 33, f);
  }
  void put_bank(const std::vector<mkdata::NamedItem>& items) {
    put("MISC/FINISH.BNI", mkdata::length_prefixed(mkdata::bank_payload(items)));
  }
  void put_files(int frames) {
    put("MISC/FLIC/ZULEND.FLC", animation(frames));
    put_bank(mkdata::sample_finish_bank());
  }
  // Ticks until the front end is entered (at most `limit` ticks); the
  // number of ticks.
  int run(int limit = 2000) {
    int n = 0;
    while (n < limit && std::find(calls.begin(), calls.end(), "options_enter 1") == calls.end()) {
      FinishTick();
      ++n;
    }
    return n;
  }
  std::vector<std::string> calls_without(const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) != 0) out.push_back(c);
    return out;
  }
  std::unique_ptr<SoundOn> sound_;
};

}  // namespace

TEST_F(FinishTest, TheSequencePlaysTheAnimationWithItsCuesThenTheMovieThenTheFrontEnd) {
  put_files(270);
  shell.GameMode = MODE_TRAVERSE;
  RequestFinish(1);
  EXPECT_EQ(shell.GameMode, MODE_FINISH);
  const int ticks = run();
  // 270 decoded frames, 29 held calls, the tick that finds the end.
  EXPECT_EQ(ticks, 270 + 29 + 1);
  const std::vector<std::string> expected = {
      "traverse_free",       "play DOGSHIP @1",    "play DROP @129", "play FLYBY @133", "play EXPLODE1 @186",
      "stop DOGSHIP @188",   "play ENDEXP @194",   "play EXPLODE1 @196",
      "movie MISC\\FLIC\\ZULBZK.MVE", "options_enter 1"};
  EXPECT_EQ(calls_without("present"), expected);
  EXPECT_EQ(finish_state.finish_skip, 1);
  // Everything the animation held is given back.
  EXPECT_EQ(finish_state.frame_buffer, nullptr);
  EXPECT_EQ(finish_state.saved_palette, nullptr);
  EXPECT_EQ(SndFind("DOGSHIP"), nullptr);
  EXPECT_EQ(bank_find("DROP"), nullptr);
}

TEST_F(FinishTest, TheFlashRisesHoldsWhiteForThirtyClockFramesAndFalls) {
  put_files(262);
  RequestFinish(1);
  FinishTick();  // loads, decodes frame 1
  const std::array<u8, 768> saved = shadow;  // the animation's own palette
  while (finish_state.finish_frame < FINISH_FLASH_START) FinishTick();
  // Every component of the saved palette raised by the amount, capped.
  auto raised = [&](int amount) {
    std::array<u8, 768> out;
    for (size_t i = 0; i < 768; ++i) out[i] = u8(std::min(255, saved[i] + amount));
    return out;
  };
  struct Step {
    i32 frame;
    int amount;
  };
  for (const Step& s : {Step{210, 0}, Step{221, 121}, Step{232, 243}}) {
    while (finish_state.finish_frame < s.frame) FinishTick();
    palettes.clear();
    FinishTick();
    ASSERT_FALSE(palettes.empty());
    EXPECT_EQ(palettes.front(), raised(s.amount)) << "frame " << s.frame;
  }
  // Frame 233: white, then calls that only step the clock.
  ASSERT_EQ(finish_state.finish_frame, FINISH_FLASH_PEAK);
  for (int call = 1; call < FINISH_HOLD_FRAMES; ++call) {
    FinishTick();
    EXPECT_EQ(finish_state.finish_frame, FINISH_FLASH_PEAK) << "no frame is decoded while the hold lasts";
  }
  EXPECT_EQ(shadow, raised(255));
  palettes.clear();
  FinishTick();
  EXPECT_EQ(finish_state.finish_frame, FINISH_FLASH_PEAK + 1);
  EXPECT_EQ(palettes.front(), raised(245));  // (260 - 233) / 28 x 255
  while (finish_state.finish_frame < FINISH_FLASH_END) FinishTick();
  palettes.clear();
  FinishTick();
  EXPECT_EQ(palettes.front(), raised(9));  // the last step before the colours return
  palettes.clear();
  FinishTick();
  EXPECT_TRUE(palettes.empty());
  run();
}

TEST_F(FinishTest, TheHoldCountsClockFramesHoweverManyCallsThatTakes) {
  struct Case {
    i32 steps;
    int held_calls;  // calls at frame 233 that decode nothing
  };
  for (const Case& c : {Case{1, 29}, Case{2, 14}, Case{3, 9}, Case{4, 7}}) {
    SCOPED_TRACE(c.steps);
    put_files(240);
    finish_state = FinishState{};
    calls.clear();
    RequestFinish(1);
    while (finish_state.finish_frame < FINISH_FLASH_PEAK) FinishTick();
    main_clock.steps = c.steps;
    int held = 0;
    while (finish_state.finish_frame == FINISH_FLASH_PEAK) {
      const size_t before = calls.size();
      FinishTick();
      if (finish_state.finish_frame == FINISH_FLASH_PEAK) {
        ++held;
        EXPECT_EQ(calls.size(), before) << "no present and no cue while held";
      }
    }
    EXPECT_EQ(held, c.held_calls);
    main_clock.steps = 1;
    run();
  }
}

TEST_F(FinishTest, WithoutTheOpeningTheFirstTickGoesStraightToTheMovie) {
  put_files(20);
  RequestFinish(0);
  EXPECT_EQ(shell.GameMode, MODE_FINISH);
  FinishTick();
  EXPECT_EQ(calls, (std::vector<std::string>{"traverse_free", "movie MISC\\FLIC\\ZULBZK.MVE", "options_enter 1"}));
  EXPECT_EQ(SndFind("DOGSHIP"), nullptr) << "nothing was loaded";
}

TEST_F(FinishTest, AShortAnimationShowsNoFlash) {
  put_files(200);
  RequestFinish(1);
  run();
  // The only palette sends: the fade before the animation and its own
  // colours; none is brighter than the animation's palette.
  for (const std::array<u8, 768>& p : palettes) EXPECT_NE(std::count(p.begin(), p.end(), 255), 768);
  EXPECT_EQ(calls_without("present").back(), "options_enter 1");
}

TEST_F(FinishTest, AMissingOrUnreadableAnimationLeavesOnlyTheMovie) {
  struct Case {
    const char* name;
    Bytes file;  // empty: no file
  };
  Bytes broken_frame = animation(40);
  // A frame in the middle claims a chunk that runs past it.
  broken_frame.resize(broken_frame.size() - 3);
  const Case cases[] = {
      {"missing", {}},
      {"not an animation", Bytes(300, 0x41)},
      {"cut short", broken_frame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_.path() + "/MISC");
    put_bank(mkdata::sample_finish_bank());
    if (!c.file.empty()) put("MISC/FLIC/ZULEND.FLC", c.file);
    finish_state = FinishState{};
    calls.clear();
    RequestFinish(1);
    EXPECT_LT(run(), 60);
    EXPECT_EQ(calls_without("present").back(), "options_enter 1");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "movie MISC\\FLIC\\ZULBZK.MVE"), calls.end());
    EXPECT_EQ(finish_state.frame_buffer, nullptr);
    EXPECT_EQ(SndFind("EXPLODE1"), nullptr);
  }
}

TEST_F(FinishTest, TheProgressBarGrowsWithEachPieceRead) {
  // A frame of noise and one with its upper half new: a file of more than
  // one piece.
  std::vector<mkdata::FlicFrame> f(2);
  mkdata::Lcg r{7};
  f[0].pixels.resize(FINISH_FRAME_BYTES);
  for (u8& b : f[0].pixels) b = u8(r.next(256));
  f[1].pixels = f[0].pixels;
  for (size_t i = 0; i < FINISH_FRAME_BYTES / 2; ++i) f[1].pixels[i] = u8(r.next(256));
  f[0].palette.emplace();
  const Bytes file = mkdata::write_flic(mkdata::FlicKind::flc, 600, 360, 33, f);
  ASSERT_GT(file.size(), FINISH_READ_PIECE);
  ASSERT_LT(file.size(), 2 * FINISH_READ_PIECE);
  put("MISC/FLIC/ZULEND.FLC", file);
  put_bank(mkdata::sample_finish_bank());
  clear_screen();
  FinishFlicOpen();
  ASSERT_GE(bar_rows.size(), 3u);  // two pieces, then the cleared screen
  const int first_end = 100 + int(400 * FINISH_READ_PIECE / file.size());
  // The outline's sides at 100 and 500, the fill inside up to its end.
  auto bar = [](int x, int end) { return x < 100 || x > 500 ? 0 : x == 100 || x == 500 ? 4 : x <= end ? 3 : 0; };
  for (int x : {99, 100, 101, first_end, first_end + 1, 499, 500, 501}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(bar_rows[0][size_t(x)], bar(x, first_end));
    EXPECT_EQ(bar_rows[1][size_t(x)], bar(x, 500));
  }
  EXPECT_EQ(std::count(bar_rows[2].begin(), bar_rows[2].end(), 0), SCREEN_W) << "cleared before the animation";
  FinishFlicClose();
}

TEST_F(FinishTest, AbortingGivesBackTheAnimationAndFreesALevelNotYetFreed) {
  put_files(100);
  RequestFinish(1);
  FinishAbort();
  EXPECT_EQ(calls, std::vector<std::string>{"traverse_free"}) << "aborted before its first step";
  calls.clear();
  RequestFinish(1);
  for (int i = 0; i < 50; ++i) FinishTick();
  ASSERT_NE(SndFind("FLYBY"), nullptr);
  FinishAbort();
  EXPECT_EQ(calls_without("present").back().rfind("play", 0), 0u) << "no movie, no front end: the abort enters it";
  EXPECT_EQ(finish_state.frame_buffer, nullptr);
  EXPECT_EQ(SndFind("FLYBY"), nullptr);
  EXPECT_EQ(bank_find("FLYBY"), nullptr);
}

using FinishDeathTest = FinishTest;

TEST_F(FinishDeathTest, AMissingOrBrokenSoundBankEndsTheProgram) {
  put("MISC/FLIC/ZULEND.FLC", animation(5));
  std::vector<mkdata::NamedItem> no_endexp = mkdata::sample_finish_bank();
  no_endexp.erase(no_endexp.begin() + FINISH_ENDEXP);
  std::vector<mkdata::NamedItem> not_a_sound = mkdata::sample_finish_bank();
  not_a_sound[FINISH_FLYBY].bytes.assign(64, 0x52);
  Bytes cut = mkdata::length_prefixed(mkdata::bank_payload(mkdata::sample_finish_bank()));
  cut.resize(cut.size() / 2);
  struct Case {
    const char* name;
    std::vector<mkdata::NamedItem> items;  // written as the bank unless `raw`
    Bytes raw;
    const char* message;
  };
  const Case cases[] = {
      {"missing", {}, {}, "Error opening/accessing MISC\\\\FINISH.BNI"},
      {"cut short", {}, cut, "MISC\\\\FINISH.BNI"},
      {"a sound missing", no_endexp, {}, "Error finding ENDEXP"},
      {"no sound", not_a_sound, {}, "Error in data in MISC\\\\FINISH.BNI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.path() + "/MISC/FINISH.BNI");
    if (!c.items.empty()) put_bank(c.items);
    if (!c.raw.empty()) put("MISC/FINISH.BNI", c.raw);
    EXPECT_EXIT(FinishFlicOpen(), ::testing::ExitedWithCode(EXIT_BAD_DATA), c.message);
  }
}
