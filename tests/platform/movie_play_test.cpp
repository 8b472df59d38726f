// The closing movie of the sample data through PlayMovieFile on the
// headless host: frames captured with the palette widened to 8 bits, its
// sound in the captured audio, the screen cleared and blacked out after it,
// and the 16-bit display's path.
#include <gtest/gtest.h>

#include "d3d/back_surface.h"
#include "mkdata/sample_data.h"
#include "movie/movie_player.h"
#include "platform/movie_play.h"
#include "platform/voice.h"
#include "platform_fixture.h"
#include "support/png_read.h"
#include "sys/win32_state.h"

namespace {

constexpr const char* kMovie = "MISC\\FLIC\\ZULBZK.MVE";
// The sample movie's first sky colour, 6-bit (4, 2, 18), widened.
constexpr u8 kSky[3] = {16, 8, 73};
constexpr int kSkyFirst = 10;  // its palette entry (0-9 hold the desktop's static colours)

class MoviePlayTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    std::string error;
    ASSERT_TRUE(mkdata::write_sample_data((dir_ / "data").string(), error)) << error;
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", (dir_ / "data").c_str());
    movie_player_reset();
  }
  void start(std::string_view script = {}) {
    HeadlessConfig hc;
    hc.shots_dir = (dir_ / "shots").string();
    hc.audio_path = (dir_ / "run.wav").string();
    std::filesystem::create_directories(hc.shots_dir);
    reset_headless(hc, script);
    ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
    voice_state = VoiceState{};
    ASSERT_EQ(SoundInit(), 1);
  }
  void TearDown() override {
    SoundRelease();
    PlatformTest::TearDown();
  }
  PngImage shot(u64 frame) { return png_read_file(headless_shot_path((dir_ / "shots").string(), frame)); }
  // The colour of a pixel of an indexed or an RGB picture.
  static const u8* rgb(const PngImage& p, int x, int y) {
    const size_t at = size_t(y) * size_t(p.width) + size_t(x);
    return p.colour_type == 3 ? &p.palette[3 * size_t(p.pixels[at])] : &p.pixels[3 * at];
  }
};

}  // namespace

TEST_F(MoviePlayTest, TheClosingMoviePlaysWholeWithItsSoundThenTheScreenGoesBlack) {
  start();
  const u64 before = headless.frames_shown;
  PlayMovieFile(kMovie);
  // A clear, the movie's frames, a clear.
  EXPECT_EQ(headless.frames_shown - before, u64(mkdata::SAMPLE_MOVIE_FRAMES) + 2);
  // The first two frames (the first sends every colour, the second the
  // day sky's) are drawn under the black range; the third shows the
  // colours, widened from 6 bits, with the picture centred: its top rows
  // are the sky's first colour, its last row is the plain, the row below it
  // colour 0 (the static black).
  const PngImage first = shot(before + 1);
  EXPECT_EQ(rgb(first, 160, 140)[0], 0);
  const PngImage third = shot(before + 3);
  ASSERT_EQ(third.width, 640);
  EXPECT_EQ(std::vector<u8>(rgb(third, 160, 140), rgb(third, 160, 140) + 3), std::vector<u8>(kSky, kSky + 3));
  EXPECT_EQ(std::vector<u8>(rgb(third, 160, 340), rgb(third, 160, 340) + 3), std::vector<u8>(3, 0));
  EXPECT_NE(rgb(third, 160, 339)[1], kSky[1]);
  // Afterwards: black palette, cleared pages, the player stopped.
  PALETTEENTRY e[256];
  display.palette->GetEntries(0, 0, 256, e);
  for (const PALETTEENTRY& p : e) EXPECT_EQ(p.peRed | p.peGreen | p.peBlue, 0);
  EXPECT_EQ(shown(320, 240), 0);
  EXPECT_FALSE(movie_player.prepared);
  EXPECT_EQ(movie_player.video.back, nullptr);
  // The chord reached the audio output.
  headless_audio_catch_up();
  int loudest = 0;
  for (size_t i = 0; i + 1 < headless.audio_bytes.size(); i += 2)
    loudest = std::max(loudest, std::abs(int(get_i16le(&headless.audio_bytes[i]))));
  EXPECT_GT(loudest, 2000);
}

TEST_F(MoviePlayTest, AFileThatIsNoMovieEndsAtOnceWithTheScreenCleared) {
  start();
  std::ofstream((dir_ / "data" / "MISC" / "FLIC" / "BAD.MVE").string()) << "not a movie at all, not even close";
  const u64 before = headless.frames_shown;
  PlayMovieFile("MISC\\FLIC\\BAD.MVE");
  EXPECT_EQ(headless.frames_shown - before, 2u) << "the two clears";
  EXPECT_EQ(win32.quit_posted, false) << "the movie's end is no quit";
  PlayMovieFile("MISC\\FLIC\\NONE.MVE");
  EXPECT_EQ(headless.frames_shown - before, 2u);
  EXPECT_NE(log_text().find("Cannot open movie file"), std::string::npos);
}

TEST_F(MoviePlayTest, ClosingTheWindowEndsTheMovieAndTheGame) {
  start("6 quit\n");
  const u64 before = headless.frames_shown;
  PlayMovieFile(kMovie);
  EXPECT_LT(headless.frames_shown - before, u64(mkdata::SAMPLE_MOVIE_FRAMES));
  EXPECT_EQ(shell.quit_requested, 1);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, u32(WM_QUIT)) << "the quit is left for the main loop";
}

TEST_F(MoviePlayTest, PaletteCallbackSendsNothingForCountZero) {
  start();
  PALETTEENTRY before[256], after[256];
  display.palette->GetEntries(0, 0, 256, before);
  std::vector<u8> rgb(768, 63);
  movie_palette_cb(rgb.data(), 10, 0);
  display.palette->GetEntries(0, 0, 256, after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  movie_palette_cb(rgb.data(), 10, 2);
  display.palette->GetEntries(0, 0, 256, after);
  EXPECT_EQ(after[11].peRed, 255);
  EXPECT_EQ(after[11].peFlags, 0);
  EXPECT_EQ(after[12].peRed, before[12].peRed);
  EXPECT_EQ(palette_shadow.entries[11][2], 0) << "the shadow is not the movie's";
}

TEST_F(MoviePlayTest, TheSixteenBitDisplayConvertsEachRowThroughTheColourLookup) {
  start();
  // The display as d3dgame has it: a 16-bit primary without a palette.
  dd_release();
  ASSERT_EQ(DirectDrawCreate(nullptr, &display.dd, nullptr), DD_OK);
  ASSERT_EQ(display.dd->SetCooperativeLevel(platform_window.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  ASSERT_EQ(display.dd->SetDisplayMode(640, 480, 16), DD_OK);
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  ASSERT_EQ(display.dd->CreateSurface(&desc, &display.primary, nullptr), DD_OK);
  display.target = display.primary;
  const u64 before = headless.frames_shown;
  PlayMovieFile(kMovie);
  EXPECT_GE(headless.frames_shown - before, u64(mkdata::SAMPLE_MOVIE_FRAMES));
  EXPECT_EQ(ColourLookup16[kSkyFirst], pack_rgb(kSky[0], kSky[1], kSky[2]));
  const PngImage third = shot(before + 3);
  const u16 v = ColourLookup16[kSkyFirst];
  EXPECT_EQ(rgb(third, 160, 140)[0], ((v >> 11) & 31) * 255 / 31);
  EXPECT_EQ(rgb(third, 160, 140)[1], ((v >> 5) & 63) * 255 / 63);
}
