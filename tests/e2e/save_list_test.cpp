// Saves as a player with several of them meets them, in both programs:
// three games saved under B, A and C at three places of LEVEL3 are listed
// by name by F3; a typed letter jumps to its name, Down and End move the
// selection, and Enter loads the chosen one. Between levels the figures
// page asks whether to save, and the pointer answers it and picks the save
// to load.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "mkdata/picture_art.h"
#include "mkdata/psf_font.h"
#include "mkdata/sample_data.h"
#include "play_script.h"
#include "save_edit.h"

namespace fs = std::filesystem;

namespace {

class SaveList : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// F2, the name's letter and Enter at `at`, once the hero stands still. The
// prompt offers the last name given, which Backspace takes away first.
void save_as(PlayScript& s, int at, const char* name) {
  s.tap(at, "F2").tap(at + 6, "BACK").tap(at + 10, name).tap(at + 16, "RETURN");
}

constexpr int kSaveB = PLAY_FROM + 30, kSaveA = PLAY_FROM + 80, kSaveC = PLAY_FROM + 130, kList = PLAY_FROM + 180;

}  // namespace

TEST_P(SaveList, TheListIsByNameAndTheKeysChooseTheSaveThatLoads) {
  PlayScript s = start_level('4');
  s.hold(PLAY_FROM + 5, "UP", 15);
  save_as(s, kSaveB, "B");
  s.hold(kSaveB + 25, "LEFT", 15);
  save_as(s, kSaveA, "A");
  s.hold(kSaveA + 25, "UP", 15);
  save_as(s, kSaveC, "C");
  s.hold(kSaveC + 25, "RIGHT", 15);
  // The list: B typed jumps to B, Down goes to C, Home back to A, End to C
  // again, Up to B; Enter loads B.
  s.tap(kList, "F3").type(kList + 15, "b").tap(kList + 20, "DOWN").tap(kList + 25, "HOME");
  s.tap(kList + 30, "END").tap(kList + 35, "UP").tap(kList + 45, "RETURN");
  const PlayRun r = play(GetParam(), data_, s, kList + 90);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  for (const char* name : {"A.SAV", "B.SAV", "C.SAV"}) EXPECT_TRUE(fs::exists(data_ / "SAVES" / name)) << name;
  const TraceFrame b = trace_at(r.level, kSaveB - 2), a = trace_at(r.level, kSaveA - 2);
  const TraceFrame c = trace_at(r.level, kSaveC - 2), before = trace_at(r.level, kList - 2);
  EXPECT_NE(b.text("heading"), a.text("heading"));
  EXPECT_NE(a.text("y"), c.text("y"));
  EXPECT_NE(c.text("heading"), before.text("heading"));
  const TraceFrame loaded = r.level.back();
  ASSERT_GT(loaded.frame(), kList + 50);
  for (const char* key : {"x", "y", "heading"}) EXPECT_EQ(loaded.text(key), b.text(key)) << key;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SaveList, ::testing::Values("swgame", "d3dgame"), program_name);

namespace {

// The screens between levels from the title's debug key D, each passed
// with Esc, until the figures page asks whether to save (from about frame
// 377; the prompt's question is answered from PROMPT on).
constexpr int PROMPT = 392;
PlayScript to_the_save_question() {
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "D");
  for (int f = 100; f <= 360; f += 20) s.tap(f, "ESCAPE");
  return s;
}

std::string mouse(int frame, int dx, int dy, int buttons) {
  return std::to_string(frame) + " mouse " + std::to_string(dx) + " " + std::to_string(dy) + " " +
         std::to_string(buttons) + "\n";
}

// The pointer from the view's corner to (x, y), and a click of the left
// button there.
std::string click_at(int frame, int x, int y) {
  return mouse(frame, -2000, -2000, 0) + mouse(frame + 2, x, y, 0) + mouse(frame + 4, 0, 0, 1) +
         mouse(frame + 6, 0, 0, 0);
}

// The digit in big letters that a loading picture shown in the load list
// (from view row 103, centred on view column 450) has at its (300, 40),
// three display pixels a font pixel: of the ten digits' glyphs, the one
// that agrees best with where the display shows the letters' colours
// (entries PICTURE_ACCENT.. of the picture's palette, in `lbb`).
char listed_picture_digit(const PngImage& img, const std::string& lbb) {
  const mkdata::PsfFont& font = mkdata::title_font();
  const int width = get_u16le(reinterpret_cast<const u8*>(lbb.data()) + 768);
  const int left = 20 + 450 - width / 2 + 300, top = 60 + 103 + 40;
  const auto letter = [&](int x, int y) {
    const std::array<u8, 3> c = rgb(img, x, y);
    for (int i = mkdata::PICTURE_ACCENT; i < mkdata::PICTURE_ACCENT + mkdata::PICTURE_ACCENT_COLOURS; ++i) {
      int far = 0;
      for (int k = 0; k < 3; ++k) far = std::max(far, std::abs(int(c[size_t(k)]) - u8(lbb[size_t(3 * i + k)])));
      if (far <= 8) return true;
    }
    return false;
  };
  char best = '?';
  int most = -1;
  for (char d = '0'; d <= '9'; ++d) {
    int agree = 0;
    for (int y = 0; y < font.height; ++y)
      for (int x = 0; x < font.width; ++x) agree += font.pixel(u8(d), x, y) == letter(left + 3 * x + 1, top + 3 * y + 1);
    if (agree > most) best = d, most = agree;
  }
  return best;
}

}  // namespace

// Between levels, the pointer on the question's No (answers from row 149,
// 36 apart) and a click: no save is written and the briefing follows.
TEST_P(SaveList, BetweenLevelsNoSkipsTheSave) {
  const std::string script = to_the_save_question().text() + click_at(PROMPT, 300, 200);
  write_script(data_, script);
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=440"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  EXPECT_EQ(trace_at(trace, PROMPT - 2).integer("menu"), 8) << "the save question";
  EXPECT_EQ(trace_at(trace, PROMPT + 20).mode(), "briefing");
  EXPECT_TRUE(fs::is_empty(data_ / "SAVES"));
}

// Yes by the pointer; in the name offered (the next level's number) Home
// and Delete take the number away; LASTGAME is refused, and Z and Enter
// write Z.SAV. In the briefing F3 lists it with the next level's picture
// (a save that can be read), and the pointer on its row and a click load
// it: the game goes on between levels, at the briefing again.
TEST_P(SaveList, BetweenLevelsAGameSavedUnderANewNameLoadsFromThePointer) {
  PlayScript s = to_the_save_question();
  // The automatic save's name is refused as a failed save is: its message
  // until Enter, then the name again, which Backspace takes away.
  constexpr int kRefused = PROMPT + 44, kNamed = kRefused + 20;
  s.tap(PROMPT + 14, "HOME").tap(PROMPT + 18, "DELETE").type(PROMPT + 22, "lastgame").tap(kRefused, "RETURN");
  s.tap(kRefused + 16, "RETURN");
  for (int i = 0; i < 8; ++i) s.tap(kNamed + 4 * i, "BACK");
  s.tap(kNamed + 34, "Z").tap(kNamed + 40, "RETURN");
  constexpr int kList = kNamed + 70;
  s.tap(kList, "F3");
  const std::string script = s.text() + click_at(PROMPT, 300, 160) + click_at(kList + 14, 150, 108);
  write_script(data_, script);
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=2",
                                   "ZUL_FRAMES=" + std::to_string(kList + 60)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> saves;
  for (const auto& e : fs::directory_iterator(data_ / "SAVES")) saves.push_back(e.path().filename().string());
  EXPECT_EQ(saves, std::vector<std::string>{"Z.SAV"});
  const std::vector<SavePacket> packets = save_packets(data_ / "SAVES" / "Z.SAV");
  ASSERT_EQ(packets.size(), 3u) << "THMB, GAME, SEND: a save between levels";
  EXPECT_EQ(get_u32le(&packets[1].payload.at(0)), 6u) << "the screens between levels";
  EXPECT_EQ(get_u32le(&packets[1].payload.at(4)), 1u) << "before the second level";
  const Trace trace = read_trace(data_ / "trace.txt");
  // The refusal's message (view row 100) in place of the prompt's title
  // (view row 31), and the prompt again after Enter.
  auto lit_line = [&](int frame, int baseline) {
    const PngImage img = png_read_file(shot(data_, frame).string());
    return img.ok ? lit_in_rows(img, 60 + baseline - 14, 60 + baseline + 2) : -1;
  };
  EXPECT_GT(lit_line(kRefused + 10, 100), 200) << "the message";
  EXPECT_EQ(lit_line(kRefused + 10, 31), 0);
  EXPECT_GT(lit_line(kNamed, 31), 200) << "the name prompt again";
  EXPECT_EQ(trace_at(trace, kRefused + 10).integer("menu"), 8);
  EXPECT_EQ(trace_at(trace, kList - 4).mode(), "briefing");
  EXPECT_EQ(trace_at(trace, kList + 10).integer("menu"), 1) << "the load list";
  // The picture beside the list (centred on x 450 of the view, from row 103).
  const PngImage list = png_read_file(shot(data_, kList + 10).string());
  ASSERT_TRUE(list.ok) << list.error;
  int lit = 0;
  for (int y = 60 + 110; y < 60 + 200; ++y)
    for (int x = 20 + 420; x < 20 + 480; ++x) lit += rgb(list, x, y) != std::array<u8, 3>{0, 0, 0};
  EXPECT_GT(lit, 60 * 90 / 2) << "the level's picture";
  // It shows the number the campaign gives the level, 2, as the name the
  // prompt offered did (not 6, its directory's).
  EXPECT_EQ(listed_picture_digit(list, read_text(data_ / "MISC" / "LOAD_6.LBB")), '2');
  const TraceFrame loaded = trace_at(trace, kList + 40);
  EXPECT_EQ(loaded.mode(), "briefing") << trace_near(trace, kList + 25);
  EXPECT_EQ(loaded.integer("menu"), 0);
}
