// The front end as a player meets it: swgame on the sample data set, headless,
// driven by an input script. The frames at chosen points are compared with
// golden hashes in tests/e2e/golden/front_end.txt (golden_frames.h).
#include <gtest/gtest.h>

#include "golden_frames.h"
#include "render/gif.h"
#include "shell/memory/mem_heap.h"
#include "shell/saves/save_file.h"
#include "shell/saves/save_game.h"
#include "support/png_read.h"

namespace fs = std::filesystem;

namespace {

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(make_sample_data(dir_));
    data_ = dir_ / "data";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, data_;
};

}  // namespace

TEST_F(FrontEnd, TheStartUpSequencePlaysBothLogosAndEndsInTheTitleMenu) {
  RunResult r = run_program(swgame_path(), data_, {"-dev"}, {"ZUL_FRAMES=400", "ZUL_SHOTS=shots"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The default picture with the loading bar, the first logo, the second,
  // the title menu over its movie, the menu once the movie is over, and the
  // title card that follows after five seconds without input.
  check_frames("front_end.txt", "intro", data_, {3, 40, 95, 110, 160, 390});
  // The window closed while the title card showed: its picture was released.
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

TEST_F(FrontEnd, KeysAndThePointerMoveTheHighlightAndTheQuitItemEndsTheProgram) {
  // Space skips the start-up sequence; Down selects "Load game"; the pointer
  // moves up to "Options"; F with the screenshot keys switched on takes no
  // screenshot in the front end; the pointer moves down to "Quit" and a
  // click selects it.
  write_script(data_,
               "5 key SPACE down\n6 key SPACE up\n"
               "20 key DOWN down\n21 key DOWN up\n"
               "30 mouse 0 -90 0\n"
               "40 key F down\n41 key F up\n"
               "50 mouse 0 36 0\n"
               "60 mouse 0 0 1\n61 mouse 0 0 0\n");
  RunResult r = run_program(swgame_path(), data_, {"-keysL"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=400"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_LT(frames_shown(data_), 70) << "the quit item ends the run, not the frame limit";
  // The menu before the keys, after Down, after each pointer move.
  check_frames("front_end.txt", "keys", data_, {18, 28, 38, 58});
  for (const auto& e : fs::directory_iterator(data_))
    EXPECT_EQ(e.path().filename().string().rfind("vuda_", 0), std::string::npos) << e.path();
}

TEST_F(FrontEnd, EscapeInTheTitleMenuAsksBeforeTheProgramEnds) {
  // Escape during the start-up sequence only skips it. In the title menu it
  // asks whether to leave: N answers no and the menu comes back; Y answers
  // yes and the program ends.
  write_script(data_,
               "5 key ESCAPE down\n6 key ESCAPE up\n"
               "15 key ESCAPE down\n16 key ESCAPE up\n"
               "25 key N down\n26 key N up\n"
               "35 key ESCAPE down\n36 key ESCAPE up\n"
               "45 key Y down\n46 key Y up\n");
  RunResult r = run_program(swgame_path(), data_, {}, {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=400"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const int frames = frames_shown(data_);
  EXPECT_GT(frames, 45);
  EXPECT_LT(frames, 60);
}

TEST_F(FrontEnd, TheScreenshotKeyInAPartWritesTheNextFreeNumber) {
  // New game leaves the title menu for the statistics screen; F there, with
  // the screenshot keys switched on, writes the view as a GIF. A second run
  // in the same directory takes the next number. (The keys are let go: the
  // level that follows waits for that before it starts.)
  write_script(data_, "5 key SPACE down\n6 key SPACE up\n19 key RETURN down\n20 key F down\n"
                      "21 key RETURN up\n22 key F up\n");
  for (const char* name : {"vuda_001.gif", "vuda_002.gif"}) {
    RunResult r = run_program(swgame_path(), data_, {"-keysL"}, {"ZUL_INPUT=input.txt", "ZUL_FRAMES=60"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string bytes = read_text(data_ / name);
    ASSERT_FALSE(bytes.empty()) << name;
    GifImage img{};
    ASSERT_EQ(gif_read_bytes({reinterpret_cast<const u8*>(bytes.data()), bytes.size()}, img), GIF_OK) << name;
    EXPECT_EQ(img.width, 600);
    EXPECT_EQ(img.height, 360);
    MemFree(img.palette);
    MemFree(img.pixels);
  }
  EXPECT_FALSE(fs::exists(data_ / "vuda_003.gif"));
}

TEST_F(FrontEnd, TheLoadListOpensFromTheTitleMenuAndGoesBack) {
  // A save of the sample data's first level between levels; Down and Return
  // open the list, which previews it with the level's loading picture; Esc
  // goes back to the title menu, and Escape and Y end the program with
  // nothing of the list left in memory.
  ASSERT_EQ(save_open_write((data_ / "SAVES" / "FIRST.SAV").string()), 1);
  const u8 key[2] = {0x21, 0x43};
  save_write_packet("SAVE", key);
  save_file.key = key[0];
  save_file.step = key[1];
  const std::vector<u8> thumb(THUMB_SIZE, 0);
  save_write_packet("THMB", thumb.data());
  u8 game[GAME_PACKET_SIZE];
  put_game_words({6, 0, 0, 100, 0, 0}, game);
  save_write_packet("GAME", game);
  save_write_packet("SEND", nullptr);
  ASSERT_EQ(save_close_write(), 1);
  write_script(data_,
               "5 key SPACE down\n6 key SPACE up\n"
               "20 key DOWN down\n21 key DOWN up\n"
               "25 key RETURN down\n26 key RETURN up\n"
               "40 key ESCAPE down\n41 key ESCAPE up\n"
               "55 key ESCAPE down\n56 key ESCAPE up\n"
               "65 key Y down\n66 key Y up\n");
  RunResult r = run_program(swgame_path(), data_, {"-dev"}, {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=400"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_LT(frames_shown(data_), 80) << "Y in the abort question ends the run";
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(data_ / "SAVES" / "FIRST.SAV"));
}

TEST_F(FrontEnd, ASoundVolumeChangedInTheOptionsIsWrittenToTheConfigurationFile) {
  // From the title menu: Down twice to "Options", Enter; in the options
  // menu Down twice to "Sound", Enter; Right raises the effects volume from
  // 70 to 80; Esc back to the options menu and Esc again closes it, which
  // writes the file. Then Esc and Y leave the program.
  write_script(data_,
               "5 key SPACE down\n6 key SPACE up\n"
               "20 key DOWN down\n21 key DOWN up\n25 key DOWN down\n26 key DOWN up\n"
               "30 key RETURN down\n31 key RETURN up\n"
               "40 key DOWN down\n41 key DOWN up\n45 key DOWN down\n46 key DOWN up\n"
               "50 key RETURN down\n51 key RETURN up\n"
               "60 key RIGHT down\n61 key RIGHT up\n"
               "70 key ESCAPE down\n71 key ESCAPE up\n"
               "80 key ESCAPE down\n81 key ESCAPE up\n"
               "90 key ESCAPE down\n91 key ESCAPE up\n"
               "100 key Y down\n101 key Y up\n");
  const std::string before = read_text(data_ / "ZUL.CFG");
  ASSERT_EQ(before.find("SoundFX"), std::string::npos) << "the default is not written";
  RunResult r = run_program(swgame_path(), data_, {}, {"ZUL_INPUT=input.txt", "ZUL_FRAMES=400", "zul_cfg=ZUL.CFG"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string after = read_text(data_ / "ZUL.CFG");
  EXPECT_NE(after.find("SoundFX = 80"), std::string::npos) << after;
  EXPECT_EQ(after.find("SoundMusic"), std::string::npos) << "only what differs from the defaults";
  EXPECT_NE(after.find("hddata"), std::string::npos) << after;
}
