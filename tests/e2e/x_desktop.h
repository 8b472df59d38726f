// A desktop for the window host to be played on as a player plays it: a
// virtual X server (Xvfb) with a window manager (openbox, which does what a
// desktop does with a window: frames it, takes it full screen, closes it on
// Alt+F4), and a player's hands on it: xdotool sends real key presses,
// pointer motion, buttons and the wheel through the server's XTEST
// extension, and ImageMagick's `import` takes a picture of the screen.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

// A program found on PATH, or an empty path.
inline std::filesystem::path program_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t from = 0;
  while (from <= dirs.size()) {
    size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    const std::filesystem::path p = std::filesystem::path(dirs.substr(from, to - from)) / name;
    if (access(p.c_str(), X_OK) == 0) return p;
    from = to + 1;
  }
  return {};
}

// Runs a tool to its end (killed after `seconds`) with DISPLAY set and
// returns its exit code (-1 when killed); its standard output goes to `out`.
inline int run_x_tool(const std::vector<std::string>& argv, const std::string& display, std::string* out = nullptr,
                      int seconds = 20) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(e2e_seconds(seconds));
  for (;;) {
    pollfd p{pipe_fds[0], POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buffer[4096];
      const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, size_t(n));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class XDesktop {
 public:
  XDesktop() = default;
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;
  ~XDesktop() {
    for (pid_t pid : {window_manager_, server_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
    }
  }

  // What this machine lacks for a server, or for a desktop played on, or
  // nothing.
  static std::optional<std::string> missing(bool played = true) {
    std::vector<std::string> tools{"Xvfb"};
    if (played) tools.insert(tools.end(), {"openbox", "xdotool", "import"});
    for (const std::string& t : tools)
      if (program_on_path(t).empty()) return t + " is not installed (tools/setup.sh installs it)";
    return std::nullopt;
  }

  // Starts a server with one screen of `width`x`height` at `depth` bits on
  // a free display, and the window manager on it when asked. `dir` holds
  // the window manager's configuration. False, with the reason in why(),
  // when the desktop does not come up.
  bool start(const std::filesystem::path& dir, int width, int height, int depth, bool window_manager = true) {
    int fds[2];
    if (pipe(fds) != 0) return fail("no pipe");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, fds[1]);
    close(fds[1]);
    // The server writes the display number it took once it takes clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(e2e_seconds(20));
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return fail("Xvfb did not start");
    display_ = ":" + number.substr(0, number.find('\n'));
    if (!window_manager) return true;
    // The window manager's keys: only Alt+F4, which closes the window.
    const std::filesystem::path config = dir / "openbox.xml", ready = dir / "openbox.ready";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                             "<keyboard><keybind key=\"A-F4\"><action name=\"Close\"/></keybind></keyboard>\n"
                             "</openbox_config>\n";
    window_manager_ =
        spawn({"openbox", "--sm-disable", "--config-file", config.string(), "--startup", "touch " + ready.string()});
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!std::filesystem::exists(ready)) return fail("openbox did not start");
    return true;
  }

  const std::string& display() const { return display_; }
  const std::string& why() const { return why_; }

  // xdotool with these arguments; its output in `out`.
  bool xdotool(const std::vector<std::string>& args, std::string* out = nullptr) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_x_tool(argv, display_, out) == 0;
  }

  // The whole screen as an RGB PNG.
  bool screenshot(const std::filesystem::path& png) const {
    return run_x_tool({"import", "-window", "root", "PNG24:" + png.string()}, display_) == 0;
  }

 private:
  bool fail(const std::string& why) {
    why_ = why;
    return false;
  }

  // Starts a program with DISPLAY set (once known) and its output dropped;
  // `keep_fd` stays open in it. It ends with the test, even a test killed
  // on its time-out.
  pid_t spawn(const std::vector<std::string>& argv, int keep_fd = -1) const {
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd) close(fd);
      if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    return pid;
  }

  pid_t server_ = -1, window_manager_ = -1;
  std::string display_, why_;
};
