// A broken install as a player meets it: one file of a copy of the sample
// data missing, empty or cut short, the way a failed copy leaves it. The
// program stops where it first needs the file, with the game's message on
// standard error (and on the error page while one can be drawn) and exit
// code 999 (231 as the exit status); the files it found stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_colour.h"
#include "golden_frames.h"
#include "play_script.h"

namespace fs = std::filesystem;

namespace {

// What is done to the file.
enum class Break {
  Remove,
  Empty,        // no bytes at all
  HalfGone,     // the second half lost: the length word says more than follows
  LengthZero,   // only a length word of 0
  CutPalette,   // a picture cut inside its palette
  PixelsShort,  // a picture whose size says more pixels than follow
};

struct BrokenFile {
  const char* name;
  const char* file;  // under the data folder
  Break how;
  const char* keys;     // after Space past the start-up sequence, up to the break
  const char* message;  // how standard error's line begins
  bool page;            // the error page shows it
};

// The title's options menu (Options is the third item), Down twice to
// "Sound" and Enter, which reads the options' sound list.
constexpr const char* SOUND_SCREEN =
    "20 key DOWN down\n21 key DOWN up\n25 key DOWN down\n26 key DOWN up\n30 key RETURN down\n31 key RETURN up\n"
    "40 key DOWN down\n41 key DOWN up\n45 key DOWN down\n46 key DOWN up\n50 key RETURN down\n51 key RETURN up\n";
// LEVEL3 from the title with the debug keys, which shows its loading picture.
constexpr const char* LEVEL_3 = "40 key 4 down\n42 key 4 up\n";
// Where a page shows, Enter at this frame ends it, and the program.
constexpr int PAGE_KEY = 80;

const BrokenFile kBroken[] = {
    {"OptionsBankMissing", "MISC/OPTIONS.BNI", Break::Remove, "", "Error opening/accessing MISC\\OPTIONS.BNI", true},
    {"OptionsBankEmpty", "MISC/OPTIONS.BNI", Break::Empty, "", "Error in data in MISC\\OPTIONS.BNI", true},
    {"OptionsBankHalfGone", "MISC/OPTIONS.BNI", Break::HalfGone, "", "Error in data in MISC\\OPTIONS.BNI", true},
    // The memory source yields no block for nothing: the debug heap's own
    // report, with no page.
    {"SoundListOfNothing", "MISC/ZULSOUND.SNI", Break::LengthZero, SOUND_SCREEN, "No memory for bin (0 bytes)", false},
    {"LoadingPictureCutInItsPalette", "MISC/LOAD_3.LBB", Break::CutPalette, LEVEL_3,
     "Error in data in MISC\\LOAD_3.LBB", true},
    {"LoadingPictureShortOfPixels", "MISC/LOAD_3.LBB", Break::PixelsShort, LEVEL_3,
     "Error in data in MISC\\LOAD_3.LBB", true},
};

void PrintTo(const BrokenFile& c, std::ostream* out) { *out << c.name; }

class BrokenInstall : public SampleRun<::testing::TestWithParam<BrokenFile>> {
 protected:
  // The file broken as `how` says; its bytes as left on disk.
  std::string break_file(const fs::path& file, Break how) {
    std::string bytes = read_text(file);
    EXPECT_GT(bytes.size(), 1000u) << file;
    switch (how) {
      case Break::Remove: fs::remove(file); return "";
      case Break::Empty: bytes.clear(); break;
      case Break::HalfGone: bytes.resize(bytes.size() / 2); break;
      case Break::LengthZero: bytes.assign(4, '\0'); break;
      case Break::CutPalette: bytes.resize(500); break;  // of the 768 bytes before the size words
      case Break::PixelsShort: bytes.resize(768 + 4 + 100); break;
    }
    mkdata::write_file(file.string(), mkdata::Bytes(bytes.begin(), bytes.end()));
    return bytes;
  }
};

}  // namespace

TEST_P(BrokenInstall, StopsWithTheGamesMessageAndLeavesTheFilesAsTheyWere) {
  const BrokenFile& c = GetParam();
  const fs::path file = data_ / c.file;
  const std::string left = break_file(file, c.how);
  const std::string config = read_text(data_ / "ZUL.CFG");
  const std::string enter = std::to_string(PAGE_KEY) + " key RETURN down\n" + std::to_string(PAGE_KEY + 1) + " key RETURN up\n";
  write_script(data_, std::string("5 key SPACE down\n6 key SPACE up\n") + c.keys + enter);
  const RunResult r = run_program(swgame_path(), data_, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10", "ZUL_FRAMES=300"}, 60);
  EXPECT_EQ(r.exit_code, 999 & 0xFF) << r.err;
  EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
  int last = 0;  // the last tenth frame shown
  while (fs::exists(shot(data_, last + 10))) last += 10;
  if (c.page) {
    // The page until the key: its two headings in the view's top rows, the
    // message below; the key ends the program.
    ASSERT_GE(last, PAGE_KEY - 10);
    const PngImage img = png_read_file(shot(data_, PAGE_KEY - 10).string());
    ASSERT_TRUE(img.ok) << img.error;
    EXPECT_GT(lit_in_rows(img, 60 + 5, 60 + 36), 0);
    EXPECT_GT(lit_in_rows(img, 60 + 110, 60 + 130), 0);
    EXPECT_LE(last, PAGE_KEY + 10) << "ended by the key";
  } else {
    EXPECT_LT(last, PAGE_KEY) << "the program ends at once";
  }
  EXPECT_EQ(fs::exists(file), c.how != Break::Remove);
  if (c.how != Break::Remove) {
    EXPECT_EQ(read_text(file), left);
  }
  EXPECT_EQ(read_text(data_ / "ZUL.CFG"), config);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenInstall, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });
