// A fresh platform layer on the headless host, in a scratch directory (so
// debug.err can be read) with development mode on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/palette.h"
#include "platform/window.h"
#include "render/screen_buffer.h"
#include "shell/files/config_record.h"
#include "shell/run/error_log.h"
#include "shell/shell_state.h"
#include "support/headless_fixture.h"

// SetUp resets the globals but does not start the platform: each test calls platform_init itself,
// after setting any faults it wants.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("zul_platform_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    reset_headless();
    shell_state_clear();
    shell.development_mode = 1;
    shell.flip_enabled = 1;
    error_log_reset();
    config = config_defaults;
    platform_window = PlatformWindow{};
    display = DisplayState{};
    palette_shadow = PaletteShadow{};
    input_devices = InputDevices{};
  }
  void TearDown() override {
    // Shutdown comes before the count of live DirectDraw objects, which must then be 0. The old
    // working directory is restored before the scratch one is removed.
    platform_shutdown();
    ScreenBuffer = nullptr;
    EXPECT_EQ(ddraw_state.live_objects, 0);
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    shell_state_clear();
  }
  // Gives an empty string when debug.err does not exist, so a test can compare with "" to show
  // nothing was logged.
  static std::string log_text() {
    std::ifstream f("debug.err");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static u8 shown(int x, int y) { return headless.last_pixels[size_t(y) * 640 + size_t(x)]; }
  std::filesystem::path dir_, old_;
};
