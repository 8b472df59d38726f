#include "mkdata/demo_writer.h"

#include <string>

#include "mkdata/picture_art.h"
#include "mkdata/sample_data.h"
#include "shell/bytes.h"

namespace mkdata {

namespace {

void packet(ByteWriter& w, const char (&id)[5], std::span<const u8> payload) {
  w.bytes({reinterpret_cast<const u8*>(id), 4});
  w.u32_(u32(payload.size()));
  w.bytes(payload);
}

void keys_packet(ByteWriter& w, const std::array<u32, 4>& keys) {
  ByteWriter p;
  p.u32_(1);
  for (u32 k : keys) p.u32_(k);
  packet(w, "KEYS", p.out);
}

void rate_packet(ByteWriter& w, u32 ticks) {
  ByteWriter p;
  p.u32_(ticks);
  packet(w, "RATE", p.out);
}

}  // namespace

Bytes demo_file(const DemoRecording& r) {
  ByteWriter body;
  packet(body, "DEMO", {});
  keys_packet(body, r.head.keys);
  rate_packet(body, r.head.ticks);
  ByteWriter game;
  for (i32 g : r.game) game.i32_(g);
  packet(body, "GAME", game.out);
  for (const DemoFrame& f : r.frames) {
    keys_packet(body, f.keys);
    rate_packet(body, f.ticks);
  }
  if (r.end_packet) packet(body, "DEND", {});
  u32 sum = 0;
  for (u8 b : body.out) sum += b;
  ByteWriter file;
  file.u32_(u32(8 + body.out.size()));
  file.u32_(sum);
  file.bytes(body.out);
  return file.out;
}

std::array<u32, 4> demo_keys(std::initializer_list<int> codes) {
  std::array<u32, 4> keys{};
  for (int c : codes) keys[size_t(c / 32) & 3] |= 1u << (c % 32);
  return keys;
}

DemoRecording sample_play_recording() {
  // LEVEL6, the level of index 1, started as a level-start save does: the
  // hero stands a second, then walks backwards (Down) onto the mine behind
  // his start, which kills him. The recording goes on for ten seconds more,
  // so its own end comes long after the death that ends it.
  constexpr int kDown = 108;
  DemoRecording r;
  r.game = {3, 1, 0, 100, 0, 0};
  for (int i = 0; i < 30; ++i) r.frames.push_back({});
  for (int i = 0; i < 360; ++i) r.frames.push_back({demo_keys({kDown}), 4});
  return r;
}

std::vector<std::pair<std::string, Bytes>> sample_demo_files() {
  // The briefing of the first level: three seconds of reading, then fire
  // held for a third of a second, which completes the text. The recording
  // ends while the page is still up, so it holds one KEYS and one RATE
  // packet a frame (the level that follows the briefing reads the keyboard
  // once more while it loads, which a recording of it would hold as well).
  // Each frame lasts four ticks (1/30 s).
  DemoRecording r;
  r.game = {6, 0, 0, 100, 0, 0};
  for (int i = 0; i < 90; ++i) r.frames.push_back({});
  for (int i = 0; i < 10; ++i) r.frames.push_back({demo_keys({29}), 4});  // left Ctrl: fire
  std::vector<std::pair<std::string, Bytes>> files;
  files.push_back({"DEMODEMO_SET.TXT", Bytes{}});
  const std::string list = "BRIEF1.DEM BRIEF1.LBB\nMINE.DEM MINE.LBB\n";
  files.back().second.assign(list.begin(), list.end());
  files.push_back({"demo/BRIEF1.DEM", demo_file(r)});
  files.push_back({"demo/BRIEF1.LBB", palette_image(theme_palette(1), 600, 360, front_end_picture(1))});
  files.push_back({"demo/MINE.DEM", demo_file(sample_play_recording())});
  files.push_back({"demo/MINE.LBB", palette_image(theme_palette(2), 600, 360, front_end_picture(2))});
  return files;
}

}  // namespace mkdata
