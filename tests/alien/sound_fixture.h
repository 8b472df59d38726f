// The sound layer on the headless host, for tests that hear what aliens
// play: a window, the sound device and samples of a few frames.
#pragma once

#include <string>
#include <vector>

#include "mkdata/sound_writer.h"
#include "platform/sound.h"
#include "platform/voice.h"
#include "shell/files/config_record.h"
#include "support/headless_fixture.h"
#include "support/sound_window.h"

struct SoundOn {
  SoundOn() {
    reset_headless();
    config = config_defaults;
    sound_window_open();
  }
  ~SoundOn() {
    SndShutdown();
    SoundRelease();
    config = config_defaults;
  }
  SndSample* load(const char* name) {
    images.push_back(mkdata::wave_image({}, mkdata::pcm16_bytes(std::vector<i16>(64, 1000))));
    return SndLoad(name, images.back(), 32767, 0);
  }
  // The channels now playing the sample.
  static int playing(const SndSample* s) {
    int n = 0;
    for (const SndChannel* c = sound_block.playing.next; c != &sound_block.playing; c = c->next) n += c->sample == s;
    return n;
  }
  std::vector<mkdata::Bytes> images;
};
