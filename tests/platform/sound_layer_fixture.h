// The sound layer on the headless host with a window, development mode on
// in a scratch directory so logged lines can be read back, and WAVE images
// of known samples.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "mkdata/sound_writer.h"
#include "platform/sound.h"
#include "platform/voice.h"
#include "platform/window.h"
#include "shell/files/config_record.h"
#include "shell/run/error_log.h"
#include "shell/shell_state.h"
#include "support/headless_fixture.h"
#include "support/sound_window.h"
#include "support/temp_dir.h"

class SoundLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_headless();
    shell_state_clear();
    shell.development_mode = 1;
    error_log_reset();
    config = config_defaults;
    config.SoundFX = 100;
    config.SoundMusic = 100;
    sound_window_open();
  }
  void TearDown() override {
    SndShutdown();
    SoundRelease();
    // The window was the fixture's: the next test starts with none, so the
    // error page of a fatal error never waits for a key there.
    platform_window = PlatformWindow{};
    shell.development_mode = 0;
    config = config_defaults;
  }

  // Everything logged to debug.err so far.
  static std::string log() {
    std::ifstream f("debug.err");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // A sample of n 16-bit mono frames of one value at 22050 Hz.
  SndSample* load(const char* name, int frames = 64, i16 value = 1000, u32 flags = 0, i32 volume = 32767) {
    images_.push_back(mkdata::wave_image({}, mkdata::pcm16_bytes(std::vector<i16>(size_t(frames), value))));
    return SndLoad(name, images_.back(), volume, flags);
  }

  // The sound buffer a channel plays.
  static IDirectSoundBuffer* buffer_of(const SndChannel* c) { return c && c->voice ? c->voice->buffer : nullptr; }

  TempDir dir_{true};
  std::vector<mkdata::Bytes> images_;
};
