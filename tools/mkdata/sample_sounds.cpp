// The sounds of the sample data, synthesised here: the menu click, the
// option screen's button and music, the front end's music.
#include "mkdata/sample_data.h"
#include "mkdata/sound_writer.h"

namespace mkdata {

namespace {

constexpr WaveFormat kEffect{16, 1, 22050};
constexpr WaveFormat kMusic{8, 1, 22050};  // music is long: 8 bits keep it small

}  // namespace

Bytes sample_click_sound() { return wave_image(kEffect, pcm16_bytes(synth_click(40))); }

Bytes sample_main_song() { return wave_image(kMusic, pcm8_bytes(synth_music_loop(4))); }

std::vector<SoundItem> sample_option_sounds() {
  return {
      {"OPTSONG", SOUND_LOOP | SOUND_MUSIC, 32767, wave_image(kMusic, pcm8_bytes(synth_music_loop(2)))},
      {"OPTBUTT", 0, 32767, wave_image(kEffect, pcm16_bytes(synth_tone(1200.0, 80, 0.6)), WaveLayout::fmt18)},
  };
}

}  // namespace mkdata
