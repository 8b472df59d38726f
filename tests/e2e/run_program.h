// Runs the real programs on the headless host in a directory of their own
// and collects what a player (or a script) would see: the exit code, the
// two output streams and the files written.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mkdata/sound_writer.h"
#include "mkdata/writers.h"

struct RunResult {
  int exit_code = -1;  // -1: killed or not started
  std::string out, err;
};

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The option word d3dgame wrote into the configuration file in `data`
// ("D3DOptions = N"); none when it wrote none.
inline std::optional<u32> written_d3d_options(const std::filesystem::path& data) {
  const std::string cfg = read_text(data / "ZUL.CFG");
  const size_t at = cfg.find("D3DOptions = ");
  if (at == std::string::npos) return std::nullopt;
  return u32(std::stoll(cfg.substr(at + 13)));
}

// A fresh scratch directory for one test.
inline std::filesystem::path e2e_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("zul_e2e_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Starts `program` (a path under the build directory) in `dir` with the
// arguments and, besides ZUL_HOST=headless, the NAME=VALUE settings given
// (a NAME alone removes that variable); its output streams go to files in
// `dir`. Returns its process id.
inline pid_t start_program(const std::string& program, const std::filesystem::path& dir,
                           const std::vector<std::string>& args, const std::vector<std::string>& env) {
  auto out_path = dir / ".stdout", err_path = dir / ".stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    setenv("ZUL_HOST", "headless", 1);
    // The configuration comes from the run's directory, never from the
    // per-user file of whoever runs the tests.
    setenv("XDG_CONFIG_HOME", (dir / ".no_user_config").c_str(), 1);
    for (const char* v : {"ZUL_INPUT", "ZUL_FRAMES", "ZUL_SHOTS", "ZUL_SHOT_EVERY", "ZUL_FAULTS", "ZUL_AUDIO",
                          "ZUL_TRACE", "ZUL_RASTER", "zul_cfg", "zul_nodie", "zul_development", "zul_language"})
      unsetenv(v);
    for (const std::string& e : env) {
      if (e.find('=') == std::string::npos) unsetenv(e.c_str());
      else putenv(const_cast<char*>(e.c_str()));
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// The seconds a run may take: times ZUL_E2E_TIME_SCALE when that is set,
// for slow builds such as the coverage build.
inline int e2e_seconds(int seconds) {
  if (const char* scale = std::getenv("ZUL_E2E_TIME_SCALE"); scale && std::atoi(scale) > 1) seconds *= std::atoi(scale);
  return seconds;
}

// Waits for the program started in `dir` to end; one that takes longer than
// `seconds` is killed. With `close_after` above 0 the program is asked to
// close after that many seconds by SIGTERM, which the window host takes as
// the player closing the window.
inline RunResult finish_program(pid_t pid, const std::filesystem::path& dir, int seconds, int close_after = 0) {
  RunResult r;
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(e2e_seconds(seconds));
  const auto close_at = start + std::chrono::seconds(e2e_seconds(close_after));
  bool closed = close_after <= 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    const auto now = std::chrono::steady_clock::now();
    if (!closed && now > close_at) {
      kill(pid, SIGTERM);
      closed = true;
    }
    if (now > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.err = "killed after " + std::to_string(e2e_seconds(seconds)) + " s\n";
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  r.out = read_text(dir / ".stdout");
  r.err += read_text(dir / ".stderr");
  return r;
}

// Runs `program` in `dir` (see start_program) to its end; a run that takes
// longer than `seconds` is killed.
inline RunResult run_program(const std::string& program, const std::filesystem::path& dir,
                             const std::vector<std::string>& args, const std::vector<std::string>& env,
                             int seconds = 120) {
  return finish_program(start_program(program, dir, args, env), dir, seconds);
}

inline std::string swgame_path() { return std::string(ZUL_BUILD_DIR) + "/swgame"; }
inline std::string d3dgame_path() { return std::string(ZUL_BUILD_DIR) + "/d3dgame"; }

// The sample data set in dir/data; true when it holds the language resource
// file the game needs to start. mkdata writes it once for each build of
// mkdata, into the build directory (under a lock: play tests run in
// parallel), and every test gets its own copy, since the game writes its
// saves and configuration there.
inline bool make_sample_data(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const fs::path mkdata = fs::path(ZUL_BUILD_DIR) / "tools" / "mkdata" / "mkdata";
  const fs::path shared = fs::path(ZUL_BUILD_DIR) / "e2e-sample";
  std::error_code ec;
  const auto written = fs::last_write_time(mkdata, ec);
  if (ec) return false;
  const std::string stamp = std::to_string(written.time_since_epoch().count()) + " " +
                            std::to_string(fs::file_size(mkdata, ec));
  const int lock = open((shared.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) return false;
  bool ok = read_text(shared / "stamp") == stamp;
  if (!ok) {
    fs::remove_all(shared, ec);
    fs::create_directories(shared, ec);
    const RunResult r = run_program(mkdata.string(), shared, {"data"}, {}, 600);
    ok = r.exit_code == 0 && fs::exists(shared / "data" / "MISC" / "ZULFONT.FTI");
    if (ok) std::ofstream(shared / "stamp", std::ios::binary) << stamp;
  }
  flock(lock, LOCK_UN);
  close(lock);
  if (!ok) return false;
  fs::remove_all(dir / "data", ec);
  fs::copy(shared / "data", dir / "data", fs::copy_options::recursive, ec);
  if (ec) return false;
  // The copy is used as it is: its configuration names its data folders
  // relative to itself, so nothing reads or writes the shared set.
  return fs::exists(dir / "data" / "MISC" / "ZULFONT.FTI");
}

// A test that runs in a directory of its own holding the sample data set
// (data_ = dir_/data), removed when the test ends.
class SampleDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(make_sample_data(dir_));
    data_ = dir_ / "data";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_, data_;
};

// The least data the program starts with: a language resource file with the
// system colours, the three fonts (a few glyphs), the page and menu texts,
// the arrow and a click; and an options bank with a black intro picture, a
// black backdrop and a short music loop.
inline void make_minimal_data(const std::filesystem::path& dir) {
  using namespace mkdata;
  Bytes palette(768);
  for (int i = 0; i < 64; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = u8(i * 4);
  F8Font f8{};
  for (auto& glyph : f8) glyph.fill(0x81);
  PropFont font{};
  for (int c = 32; c < 128; ++c) font[c] = PropGlyph{4, 1, 3, Bytes(6 * 3, 5)};
  Bytes arrow(12, 0);
  put_u32le(arrow.data() + 8, 8);
  for (u8 b : {1, 0, 1, 0, 0, 0, 0, 0, 0, 7, 254, 255}) arrow.push_back(b);  // one white pixel
  const Bytes quiet = wave_image(WaveFormat{}, Bytes(64, 0));
  std::vector<NamedItem> entries = {
      {"SYS_PAL", palette},
      {"F8", f8_resource(f8)},
      {"FONTSML", prop_font_resource(font)},
      {"FONTBIG", prop_font_resource(font)},
      {"ERR_M1", text_resource("An error")},
      {"ERR_M2", text_resource("Press a key")},
      {"OOM", text_resource("Out of memory")},
      {"BADEXE", text_resource("Wrong data")},
      {"ARROW", arrow},
      {"SND_PUSH", quiet},
  };
  for (const char* key : {"OPT0", "OPT1", "OPT2", "OPT3", "OPT4", "FAIL486"}) entries.push_back({key, text_resource(key)});
  write_file((dir / "MISC" / "ZULFONT.FTI").string(), length_prefixed(font_table_payload(entries)));
  Bytes intro(1536, 0);
  intro.push_back(0);  // an empty stream: the view stays clear
  const std::vector<NamedItem> options = {
      {"INTRO1A", intro},
      {"ZULOPT", palette_image(Palette{}, 600, 360, Bytes(600 * 360, 0))},
      {"MAINSONG", quiet},
  };
  write_file((dir / "MISC" / "OPTIONS.BNI").string(), length_prefixed(bank_payload(options)));
}
