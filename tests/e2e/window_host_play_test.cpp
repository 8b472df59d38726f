// The window host played for real: the program runs in an X window on a
// virtual desktop (tests/e2e/x_desktop.h) and a player's key presses,
// pointer motion, buttons and wheel reach it through the X server. The
// game's trace (written as it plays) says how it answered; a picture of the
// screen shows where its frames went. Real time is not virtual here: every
// step waits on the trace, with generous time-outs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame_colour.h"
#include "sample_run.h"
#include "support/png_read.h"
#include "trace_read.h"
#include "x_desktop.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;

struct WindowCase {
  const char* name;
  const char* program;
  bool window;  // `debug`: a window on the desktop, else full screen
  bool sound;   // false: the sound device cannot be opened
};

// The trace of a running program, read as it grows.
class LiveTrace {
 public:
  explicit LiveTrace(fs::path file) : file_(std::move(file)) {}

  // Reads the lines written since the last call.
  void read_new() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    in.seekg(std::streamoff(offset_));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = chunk.rfind('\n');
    if (end == std::string::npos) return;
    offset_ += end + 1;
    std::istringstream lines(chunk.substr(0, end + 1));
    std::string line;
    while (std::getline(lines, line)) frames_.push_back(trace_line(line));
  }
  const Trace& frames() const { return frames_; }
  long long last_frame() const { return frames_.empty() ? -1 : frames_.back().frame(); }

 private:
  fs::path file_;
  size_t offset_ = 0;
  Trace frames_;
};

class WindowHostPlay : public SampleRun<::testing::TestWithParam<WindowCase>> {
 protected:
  void SetUp() override {
    if (auto why = XDesktop::missing()) GTEST_SKIP() << *why;
    SampleRun::SetUp();
    ASSERT_TRUE(desktop_.start(dir_, kScreenW, kScreenH, 24)) << desktop_.why();
  }
  void TearDown() override {
    if (game_ > 0) {
      kill(game_, SIGKILL);
      int status = 0;
      waitpid(game_, &status, 0);
    }
    SampleRun::TearDown();
  }

  void start_game() {
    std::vector<std::string> args{"-keysT"};
    if (GetParam().window) args.insert(args.begin(), "debug");
    // No sound device: SDL's file output, at a place where no file can be
    // made.
    const std::vector<std::string> sound =
        GetParam().sound ? std::vector<std::string>{"SDL_AUDIODRIVER=dummy"}
                         : std::vector<std::string>{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/nonexistent/sound.raw"};
    // The system's video libraries keep some allocations until the process
    // ends; they are not the game's to free.
    std::vector<std::string> env{"ZUL_HOST=sdl", "SDL_VIDEODRIVER=x11", "DISPLAY=" + desktop_.display(),
                                 "WAYLAND_DISPLAY", "ASAN_OPTIONS=detect_leaks=0", "ZUL_TRACE=trace.txt"};
    env.insert(env.end(), sound.begin(), sound.end());
    game_ = start_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam().program, data_, args, env);
  }

  bool game_running() {
    siginfo_t info{};
    return waitid(P_PID, id_t(game_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }

  // Waits for a frame after the newest one seen so far (or from the
  // start) that `ok` accepts; a frame numbered -1 when none came in time
  // or the program ended.
  TraceFrame await(const std::function<bool(const TraceFrame&)>& ok, const std::string& what, bool from_start = false) {
    size_t next = from_start ? 0 : trace_.frames().size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(e2e_seconds(90));
    for (;;) {
      trace_.read_new();
      for (; next < trace_.frames().size(); ++next)
        if (ok(trace_.frames()[next])) return trace_.frames()[next];
      if (!game_running() || std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "waited in vain for " << what << "; last frame: " << last_line();
    TraceFrame none;
    none.values["frame"] = "-1";
    return none;
  }
  // Waits for `n` more frames and returns the last.
  TraceFrame frames_pass(int n) {
    trace_.read_new();
    const long long until = trace_.last_frame() + n;
    return await([until](const TraceFrame& f) { return f.frame() >= until; }, std::to_string(n) + " frames");
  }
  std::string last_line() {
    trace_.read_new();
    if (trace_.frames().empty()) return "(none)";
    std::string s;
    for (const auto& [k, v] : trace_.frames().back().values) s += k + "=" + v + " ";
    return s;
  }

  // xdotool's press and release of a key or button with a few frames
  // between them, as a player's press lasts (the game reads the keys held
  // once a frame).
  void press(const std::string& down, const std::string& up, const std::string& name) {
    ASSERT_TRUE(desktop_.xdotool({down, name}));
    frames_pass(3);
    ASSERT_TRUE(desktop_.xdotool({up, name}));
    frames_pass(3);
  }
  void key(const std::string& name) { press("keydown", "keyup", name); }
  // Holds a key or button until the game shows `ok`.
  TraceFrame hold_until(const std::string& down, const std::string& up, const std::string& name,
                        const std::string& what, const std::function<bool(const TraceFrame&)>& ok) {
    EXPECT_TRUE(desktop_.xdotool({down, name}));
    const TraceFrame f = await(ok, what);
    EXPECT_TRUE(desktop_.xdotool({up, name}));
    frames_pass(3);
    return f;
  }

  XDesktop desktop_;
  pid_t game_ = -1;
  LiveTrace trace_{""};
};

// A signed turn in degrees from heading a to b, -180..180 (positive: left).
double turn_between(double a, double b) { return std::remainder(b - a, 360.0); }

bool is_black(const std::array<u8, 3>& c) { return c[0] < 8 && c[1] < 8 && c[2] < 8; }

// The share of not black pixels in a block of the picture, sampled every
// fourth pixel.
double lit_share(const PngImage& img, int x0, int y0, int x1, int y1) {
  long lit = 0, all = 0;
  for (int y = y0; y < y1; y += 4)
    for (int x = x0; x < x1; x += 4, ++all) lit += !is_black(rgb(img, x, y));
  return all ? double(lit) / double(all) : 0.0;
}

}  // namespace

TEST_P(WindowHostPlay, APlayersKeysAndMouseDriveTheGameInItsWindowUntilItIsClosed) {
  const WindowCase& c = GetParam();
  trace_ = LiveTrace(data_ / "trace.txt");
  // The player's own mouse map: the fourth (side) button takes the sniper
  // view, as the mouse screen would write it.
  std::ofstream(data_ / "ZUL.CFG", std::ios::app) << "MouseWButtMapD = 2\n";
  start_game();

  // The title, shown in the game's window: over the whole screen, or in a
  // window twice the display's size (the largest that fits the desktop
  // with its frame) in the middle of it.
  await([](const TraceFrame& f) { return f.mode() == "title"; }, "the title", true);
  const int want_w = c.window ? 1280 : kScreenW, want_h = c.window ? 960 : kScreenH;
  // The window manager frames the window (and takes it full screen) in its
  // own time: its place is read until it has its size.
  std::string window, geometry;
  int x = -1, y = -1, w = -1, h = -1;
  auto value = [&geometry](const std::string& key) {
    const size_t at = geometry.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + key.size() + 1);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(e2e_seconds(30));
  while ((w != want_w || h != want_h) && std::chrono::steady_clock::now() < deadline) {
    if (window.empty() && desktop_.xdotool({"search", "--onlyvisible", "--name", "^ZUL$"}, &window))
      window = window.substr(0, window.find('\n'));
    if (!window.empty() && desktop_.xdotool({"getwindowgeometry", "--shell", window}, &geometry)) {
      x = value("X"), y = value("Y"), w = value("WIDTH"), h = value("HEIGHT");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(window.empty()) << "no window named ZUL";
  EXPECT_EQ(w, want_w) << geometry;
  EXPECT_EQ(h, want_h) << geometry;
  if (c.window) {
    EXPECT_NEAR(x + w / 2, kScreenW / 2, 16) << geometry;
    EXPECT_GE(y, 0) << geometry;
    EXPECT_LE(y + h, kScreenH) << geometry;
  } else {
    EXPECT_EQ(x, 0) << geometry;
    EXPECT_EQ(y, 0) << geometry;
  }
  // The window has the keyboard, as the window manager gives it to a new one.
  EXPECT_TRUE(desktop_.xdotool({"windowactivate", "--sync", window}));
  // The pointer over the middle of the window, as a player's would be.
  ASSERT_TRUE(desktop_.xdotool({"mousemove", "--window", window, std::to_string(w / 2), std::to_string(h / 2)}));

  // Space ends the start-up sequence; Down walks the menu to Options,
  // Return opens it, Escape comes back.
  key("space");
  const TraceFrame menu = await([](const TraceFrame& f) { return f.mode() == "title" && !f.has("intro"); }, "the menu");
  const long long first = menu.integer("selected");
  key("Down");
  EXPECT_EQ(await([&](const TraceFrame& f) { return f.integer("selected") != first; }, "Down").integer("selected"),
            first + 1);
  key("Down");
  key("Return");
  const TraceFrame options = await([](const TraceFrame& f) { return f.mode() == "options"; }, "the options menu");
  EXPECT_GT(options.integer("menu"), 0);
  key("Escape");
  await([](const TraceFrame& f) { return f.mode() == "title"; }, "the title again");

  // The debug keys' level key 4: LEVEL3, and a moment for its keys.
  key("4");
  await([](const TraceFrame& f) { return f.mode() == "traverse" && f.text("arena") == "ROOM1"; }, "LEVEL3");
  const TraceFrame start = frames_pass(40);

  // Up (an extended key) walks the hero ahead without turning him.
  const TraceFrame walked = hold_until("keydown", "keyup", "Up", "the hero walking", [&](const TraceFrame& f) {
    return std::hypot(f.num("x") - start.num("x"), f.num("y") - start.num("y")) > 3.0;
  });
  EXPECT_EQ(walked.num("heading"), start.num("heading")) << last_line();

  // The pointer moved right turns him right.
  const TraceFrame before_turn = frames_pass(10);
  TraceFrame turned = before_turn;
  for (int step = 0; step < 20 && turn_between(before_turn.num("heading"), turned.num("heading")) > -20.0; ++step) {
    ASSERT_TRUE(desktop_.xdotool({"mousemove_relative", "--", "24", "0"}));
    turned = frames_pass(1);
  }
  const double turn = turn_between(before_turn.num("heading"), turned.num("heading"));
  EXPECT_LT(turn, -20.0) << "a turn to the right: " << last_line();
  EXPECT_GT(turn, -120.0) << last_line();

  // The left button fires; the right one jumps.
  const long long shots = frames_pass(1).integer("shots");
  hold_until("mousedown", "mouseup", "1", "a shot", [&](const TraceFrame& f) { return f.integer("shots") > shots; });
  hold_until("mousedown", "mouseup", "3", "a jump", [](const TraceFrame& f) { return f.integer("air") == 1; });
  await([](const TraceFrame& f) { return f.integer("air") == 0; }, "the landing");

  if (!c.window) {
    // Full screen the mouse is the game's own device: the middle button
    // takes the sniper view, the wheel zooms it in and out, and the side
    // button, which this player set to the sniper view too, leaves it.
    hold_until("mousedown", "mouseup", "2", "the sniper view",
               [](const TraceFrame& f) { return f.integer("sniper") == 1; });
    frames_pass(10);
    for (const auto& [button, closer] : {std::pair{"4", true}, std::pair{"5", false}}) {
      const double from = frames_pass(1).num("zoom");
      ASSERT_TRUE(desktop_.xdotool({"click", "--repeat", "3", "--delay", "30", button}));
      const TraceFrame f = await([&](const TraceFrame& t) { return t.num("zoom") != from; }, "the zoom");
      EXPECT_EQ(f.num("zoom") < from, closer) << "wheel button " << button << " from " << from << ": " << last_line();
      frames_pass(15);
    }
    hold_until("mousedown", "mouseup", "8", "the side button",
               [](const TraceFrame& f) { return f.integer("sniper") == 0; });
  }

  // What the window shows: the 640x480 display scaled with its aspect kept,
  // black bars beside it where the window is wider.
  const fs::path picture = dir_ / "screen.png";
  ASSERT_TRUE(desktop_.screenshot(picture));
  const PngImage img = png_read_file(picture.string());
  ASSERT_TRUE(img.ok) << img.error;
  ASSERT_EQ(img.width, kScreenW);
  const int scale_h = c.window ? 960 : kScreenH, scale_w = scale_h * 4 / 3;
  const int left = c.window ? x : (kScreenW - scale_w) / 2, top = c.window ? y : 0;
  EXPECT_GT(lit_share(img, left, top, left + scale_w, top + scale_h), 0.5) << "the level fills the picture";
  if (!c.window) {
    EXPECT_EQ(lit_share(img, 0, 0, left, kScreenH), 0.0) << "the bar at the left";
    EXPECT_EQ(lit_share(img, left + scale_w, 0, kScreenW, kScreenH), 0.0) << "the bar at the right";
  }

  // Alt+F4 closes the window, which ends the program.
  ASSERT_TRUE(desktop_.xdotool({"key", "alt+F4"}));
  const RunResult r = finish_program(game_, data_, 60);
  game_ = -1;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("no sound device; the game runs without sound") != std::string::npos, !c.sound) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowHostPlay,
                         ::testing::Values(WindowCase{"swgame_full_screen", "swgame", false, true},
                                           WindowCase{"swgame_window", "swgame", true, true},
                                           WindowCase{"d3dgame_full_screen_no_sound", "d3dgame", false, false}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

namespace {

// A display the window host cannot show the game on.
struct NoWindowCase {
  const char* name;
  int depth;  // the X screen's bits a pixel; 0: no X server at the display
  const char* says;
};

class WindowHostCannotShow : public SampleRun<::testing::TestWithParam<NoWindowCase>> {};

// A display number no X server holds.
std::string unused_display() {
  for (int n = 200; n < 400; ++n)
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      return ":" + std::to_string(n);
  return ":399";
}

}  // namespace

// Without a display it can show the game on, the window host says why in
// its own line and the program ends at once, before any frame.
TEST_P(WindowHostCannotShow, SaysWhyAndEndsBeforeAnyFrame) {
  const NoWindowCase& c = GetParam();
  XDesktop desktop;
  std::string display = unused_display();
  if (c.depth) {
    if (auto why = XDesktop::missing(false)) GTEST_SKIP() << *why;
    ASSERT_TRUE(desktop.start(dir_, 1024, 768, c.depth, false)) << desktop.why();
    display = desktop.display();
  }
  const RunResult r = run_program(swgame_path(), data_, {},
                                  {"ZUL_HOST=sdl", "SDL_VIDEODRIVER", "DISPLAY=" + display, "WAYLAND_DISPLAY",
                                   "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0", "ZUL_TRACE=trace.txt"},
                                  60);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find(std::string("swgame: ") + c.says), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(data_ / "trace.txt")) << "a frame was presented";
}

INSTANTIATE_TEST_SUITE_P(Displays, WindowHostCannotShow,
                         ::testing::Values(NoWindowCase{"no_server_at_the_display", 0, "no display available"},
                                           // A palette screen of 8 bits, as old X terminals had: no
                                           // renderer draws on it.
                                           NoWindowCase{"an_8_bit_screen", 8, "cannot open a window"}),
                         [](const ::testing::TestParamInfo<NoWindowCase>& i) { return std::string(i.param.name); });
