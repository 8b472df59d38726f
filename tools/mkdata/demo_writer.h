// Demo recordings: a save file without the SAVE packet (nothing scrambled)
// that starts like a level-start save and then holds each frame's keyboard
// state and frame time, as demo playback reads them. The game has no
// recorder of its own; the sample data and the tests write recordings here.
#pragma once

#include <array>
#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

// One recorded frame: the keyboard's down-this-frame set (bit k of word
// k / 32 for key code k) and the frame's 1/120-second ticks.
struct DemoFrame {
  std::array<u32, 4> keys{};
  u32 ticks = 4;
};

struct DemoRecording {
  std::array<i32, 6> game{3, 0, 0, 100, 0, 0};  // GAME: mode, level, 0, health, two hero words
  DemoFrame head;                                // KEYS and RATE before GAME
  std::vector<DemoFrame> frames;
  bool end_packet = true;  // DEND after the last frame
};

// The file: length and sum header, then DEMO, KEYS, RATE, GAME, a KEYS and
// a RATE packet per frame, and DEND.
Bytes demo_file(const DemoRecording& recording);
// The down-this-frame set with those key codes down.
std::array<u32, 4> demo_keys(std::initializer_list<int> codes);

// A recording of play in LEVEL6 that ends with the hero's death on the mine.
DemoRecording sample_play_recording();
// DEMODEMO_SET.TXT and demo/: a recording of the first level's briefing,
// read for a while and skipped with fire, then the recording of play, each
// with its picture.
std::vector<std::pair<std::string, Bytes>> sample_demo_files();

}  // namespace mkdata
