#include "sys/host_headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/headless_fixture.h"
#include "support/png_read.h"
#include "sys/dik.h"

namespace {

// A full-screen 8-bit display with a flip chain, for presenting frames.
struct Display {
  IDirectDraw* dd = nullptr;
  IDirectDrawSurface* primary = nullptr;
  IDirectDrawSurface* back = nullptr;
  IDirectDrawPalette* palette = nullptr;
  HWND window = nullptr;

  Display() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_DESTROY) PostQuitMessage(0);
      return DefWindowProcA(w, m, wp, lp);
    };
    wc.lpszClassName = "H";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "H", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    DirectDrawCreate(nullptr, &dd, nullptr);
    dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    dd->SetDisplayMode(640, 480, 8);
    DDSURFACEDESC d{};
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    dd->CreateSurface(&d, &primary, nullptr);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    primary->GetAttachedSurface(&caps, &back);
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) entries[i] = {u8(i), u8(255 - i), 9, 0};
    dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr);
    primary->SetPalette(palette);
  }
  ~Display() {
    palette->Release();
    back->Release();
    primary->Release();
    dd->Release();
  }
  void present(u8 colour) {
    DDBLTFX fx{sizeof fx, colour};
    back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    primary->Flip(nullptr, DDFLIP_WAIT);
  }
  // Pumps like the game does; true when the quit message came.
  bool pump() {
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      DispatchMessageA(&msg);
    }
    return quit;
  }
};

std::filesystem::path scratch_dir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

}  // namespace

TEST(HeadlessClock, EveryReadAdvancesOneMillisecondAndSleepItsArgument) {
  reset_headless();
  u32 a = timeGetTime();
  u32 b = timeGetTime();
  EXPECT_EQ(b, a + 1);
  Sleep(40);
  EXPECT_EQ(timeGetTime(), b + 41);
  // A busy wait for 33 ms ends after 33 reads.
  u32 start = timeGetTime();
  int reads = 0;
  while (timeGetTime() - start < 33) ++reads;
  EXPECT_EQ(reads, 32);
}

TEST(HeadlessHost, ClosesTheWindowAfterTheFrameLimit) {
  HeadlessConfig c;
  c.frames_limit = 3;
  reset_headless(c);
  Display d;
  int frames = 0;
  for (; frames < 10; ++frames) {
    if (d.pump()) break;
    d.present(1);
  }
  EXPECT_EQ(frames, 3);
  EXPECT_FALSE(IsWindow(d.window));
}

TEST(HeadlessHost, ScriptEventsArriveAfterTheirFrame) {
  reset_headless({}, "0 key A down\n2 key A up\n2 mouse 4 0 0\n");
  Display d;
  d.pump();
  EXPECT_EQ(host_input.keys[DIK_A], 1);
  d.present(0);
  d.pump();
  EXPECT_EQ(host_input.keys[DIK_A], 1);  // frame 2's events wait for the second frame
  d.present(0);
  d.pump();
  EXPECT_EQ(host_input.keys[DIK_A], 0);
  EXPECT_EQ(host_input.mouse_dx, 4);
  EXPECT_EQ(host_input.key_written, 2u);
}

TEST(HeadlessHost, AWaitWithoutFramesLetsFramesPassForTheScript) {
  reset_headless({}, "0 key A down\n5 key A up\n5 key B down\n9 key C down\n");
  Display d;
  d.pump();
  EXPECT_EQ(host_input.keys[DIK_A], 1);
  // Waiting for A to be released, without presenting: every
  // HEADLESS_IDLE_POLLS empty asks are one frame, so frame 5's input comes
  // after five of them.
  int polls = 0;
  while (host_input.keys[DIK_A] && polls < 20000) {
    d.pump();
    ++polls;
  }
  EXPECT_EQ(host_input.keys[DIK_A], 0);
  EXPECT_EQ(host_input.keys[DIK_B], 1) << "the whole of frame 5's input came";
  EXPECT_EQ(host_input.keys[DIK_C], 0);
  // Five frames passed, one each HEADLESS_IDLE_POLLS empty asks.
  EXPECT_GT(polls, 4 * int(HEADLESS_IDLE_POLLS));
  EXPECT_LE(polls, 5 * int(HEADLESS_IDLE_POLLS));
  EXPECT_EQ(headless_frames_passed(), 5u);
  // Presenting frames in between: input keeps to its frames.
  for (int f = 0; f < 8; ++f) {
    d.present(0);
    d.pump();
  }
  EXPECT_EQ(host_input.keys[DIK_C], 0);
  d.present(0);
  d.pump();
  EXPECT_EQ(host_input.keys[DIK_C], 1);
}

// What a script does up to frame N depends on its lines up to N alone. The
// program first waits a while without presenting (a timed pause that gives
// up), then presents frames; each run cut after frame N must show what the
// whole script shows up to N.
TEST(HeadlessHost, InputUpToAFrameDoesNotDependOnLaterLines) {
  // Each key of the script, and the number of frames presented when it was
  // first seen down.
  auto run = [](const std::string& script) {
    reset_headless({}, script);
    Display d;
    std::map<int, int> seen;
    auto look = [&] {
      for (int k : {DIK_RETURN, DIK_SPACE, DIK_A, DIK_B})
        if (host_input.keys[k] && !seen.count(k)) seen[k] = int(headless.frames_shown);
    };
    for (int i = 0; i < 1500; ++i) {
      d.pump();
      look();
    }
    for (int f = 0; f < 12; ++f) {
      d.present(0);
      d.pump();
      look();
    }
    return seen;
  };
  const std::pair<int, const char*> lines[] = {{3, "key RETURN down"}, {6, "key SPACE down"}, {9, "key A down"},
                                               {40, "key B down"}};
  auto script_to = [&](int last) {
    std::string s;
    for (const auto& [frame, line] : lines)
      if (frame <= last) s += std::to_string(frame) + " " + line + "\n";
    return s;
  };
  auto up_to = [](std::map<int, int> m, int n) {
    std::erase_if(m, [n](const auto& e) { return e.second > n; });
    return m;
  };
  const std::map<int, int> whole = run(script_to(1000));
  EXPECT_EQ(whole, (std::map<int, int>{{DIK_RETURN, 3}, {DIK_SPACE, 6}, {DIK_A, 9}}));
  for (int n : {0, 3, 5, 8}) EXPECT_EQ(up_to(run(script_to(n)), n), up_to(whole, n)) << "the lines up to frame " << n;
}

// ZUL_FRAMES ends a run that waits without presenting frames: the frames
// its wait lets pass count.
TEST(HeadlessHost, TheFrameLimitClosesTheWindowDuringAWait) {
  HeadlessConfig c;
  c.frames_limit = 4;
  reset_headless(c, "100 key RETURN down\n");
  Display d;
  d.present(0);
  int polls = 0;
  while (!d.pump() && polls < 10 * int(HEADLESS_IDLE_POLLS)) ++polls;
  EXPECT_FALSE(IsWindow(d.window));
  // Closed as the fourth frame passed: three frames after the one shown.
  EXPECT_GT(polls, 2 * int(HEADLESS_IDLE_POLLS));
  EXPECT_LE(polls, 3 * int(HEADLESS_IDLE_POLLS));
  EXPECT_EQ(headless_frames_passed(), 4u);
  EXPECT_EQ(host_input.keys[DIK_RETURN], 0);
}

TEST(HeadlessHost, ShotsAreWrittenEveryKthFrameWithThePalette) {
  auto dir = scratch_dir("zul_shots_");
  std::filesystem::create_directories(dir);
  HeadlessConfig c;
  c.shots_dir = dir.string();
  c.shot_every = 2;
  reset_headless(c);
  Display d;
  for (u8 colour : {5, 6, 7}) d.present(colour);
  EXPECT_TRUE(std::filesystem::exists(dir / "frame_000000.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "frame_000001.png"));
  PngImage img = png_read_file((dir / "frame_000002.png").string());
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 480);
  EXPECT_EQ(img.pixels[12345], 7);
  EXPECT_EQ(img.palette[3 * 7], 7);
  EXPECT_EQ(img.palette[3 * 7 + 1], 248);
  std::filesystem::remove_all(dir);
}

TEST(HeadlessConfigFromEnv, ReadsAndRejectsValues) {
  struct Case {
    const char* frames;
    const char* every;
    bool ok;
  } cases[] = {{"12", "3", true}, {"0", "1", true}, {"x", "1", false}, {"-1", "1", false},
               {"5", "0", false}, {"5", "2.5", false}, {"", "1", false}};
  for (const Case& k : cases) {
    setenv("ZUL_FRAMES", k.frames, 1);
    setenv("ZUL_SHOT_EVERY", k.every, 1);
    HeadlessConfig c;
    std::string error;
    EXPECT_EQ(headless_config_from_env(c, error), k.ok) << k.frames << " " << k.every;
    if (k.ok) {
      EXPECT_EQ(c.frames_limit, std::strtoull(k.frames, nullptr, 10));
    }
  }
  unsetenv("ZUL_FRAMES");
  unsetenv("ZUL_SHOT_EVERY");
}

// ZUL_RASTER names the widest loops the 3D rasteriser may take; any other
// value is refused with the names that are allowed.
TEST(HeadlessConfigFromEnv, ReadsTheRasterWidth) {
  struct Case {
    const char* value;
    bool ok;
    RasterLanes lanes;
  } cases[] = {{nullptr, true, RasterLanes::avx512},   {"plain", true, RasterLanes::plain},
               {"256", true, RasterLanes::avx2},        {"512", true, RasterLanes::avx512},
               {"", false, RasterLanes::plain},         {"avx2", false, RasterLanes::plain},
               {"Plain", false, RasterLanes::plain},    {"128", false, RasterLanes::plain}};
  for (const Case& k : cases) {
    if (k.value) setenv("ZUL_RASTER", k.value, 1);
    else unsetenv("ZUL_RASTER");
    HeadlessConfig c;
    std::string error;
    EXPECT_EQ(headless_config_from_env(c, error), k.ok) << (k.value ? k.value : "(unset)");
    if (k.ok) {
      EXPECT_EQ(c.raster_lanes, k.lanes) << (k.value ? k.value : "(unset)");
    } else {
      EXPECT_EQ(error, "ZUL_RASTER must be plain, 256 or 512");
    }
  }
  unsetenv("ZUL_RASTER");
}

TEST(HostFaults, ParsesNamesAndFrameFaults) {
  host_faults_clear();
  EXPECT_TRUE(host_faults_parse("ddraw_create,surface_lost@5,,not_palettised"));
  EXPECT_TRUE(host_fault(SysFault::ddraw_create));
  EXPECT_TRUE(host_fault(SysFault::not_palettised));
  EXPECT_FALSE(host_fault(SysFault::create_window));
  EXPECT_FALSE(host_frame_fault_fires(SysFrameFault::surface_lost, 4));
  EXPECT_TRUE(host_frame_fault_fires(SysFrameFault::surface_lost, 5));
  EXPECT_FALSE(host_frame_fault_fires(SysFrameFault::surface_lost, 6));  // once only
  host_faults_clear();
  for (const char* bad : {"nonsense", "surface_lost", "ddraw_create@3", "lock_fails@x", "lock_fails@-2"}) {
    EXPECT_FALSE(host_faults_parse(bad)) << bad;
  }
  host_faults_clear();
}
