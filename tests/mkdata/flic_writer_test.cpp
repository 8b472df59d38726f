#include "mkdata/flic_writer.h"

#include <gtest/gtest.h>

#include "render/flic.h"
#include "render/palette_fx.h"

namespace {

// Plays an animation held in memory and gives its frames as decoded.
std::vector<mkdata::Bytes> play(const mkdata::Bytes& file, int w, int h) {
  std::vector<mkdata::Bytes> out;
  FlicPlayer player;
  if (flic_open_memory(file, player, 0) != FLIC_OK) return out;
  mkdata::Bytes frame(size_t(w) * size_t(h));
  player.dest = frame.data();
  player.dest_pitch = w;
  player.dest_size = frame.size();
  while (!flic_finished(player)) {
    if (flic_next_frame(player) != FLIC_OK) break;
    out.push_back(frame);
  }
  return out;
}

}  // namespace

TEST(FlicWriter, ChangesFarApartOnALineDecodeToTheirPictures) {
  // Skips of more than 255 pixels between two changes of a line.
  palette_services.set = [](int, int, const u8*) {};
  const int w = 600, h = 3;
  std::vector<mkdata::FlicFrame> frames(3, {mkdata::Bytes(size_t(w * h), 0), std::nullopt});
  frames[0].palette = std::array<u8, 768>{};
  for (int y = 0; y < h; ++y) {
    frames[1].pixels[size_t(y * w + 2)] = 5;
    frames[1].pixels[size_t(y * w + 598)] = 6;
    frames[2].pixels = frames[1].pixels;
    frames[2].pixels[size_t(y * w + 300)] = 7;
    frames[2].pixels[size_t(y * w + 599)] = 8;
  }
  for (mkdata::FlicKind kind : {mkdata::FlicKind::flc, mkdata::FlicKind::fli}) {
    const std::vector<mkdata::Bytes> shown = play(mkdata::write_flic(kind, w, h, 10, frames), w, h);
    ASSERT_EQ(shown.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(shown[i], frames[i].pixels) << "frame " << i;
  }
  palette_services_reset();
}
