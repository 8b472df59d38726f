#include "mkdata/flic_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "mkdata/sample_data.h"
#include "render/flic.h"
#include "render/palette_fx.h"
#include "shell/bytes.h"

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

namespace {

// The sub-chunk types of each frame of an animation (the ring frame
// included), read straight from the bytes.
std::vector<std::vector<u16>> chunk_types(const mkdata::Bytes& file) {
  std::vector<std::vector<u16>> frames;
  size_t at = FLIC_HEADER_SIZE;
  while (at + FLIC_FRAME_HEADER_SIZE <= file.size()) {
    const u32 size = get_u32le(&file[at]);
    if (get_u16le(&file[at + 4]) != FLIC_FRAME_TYPE || size < FLIC_FRAME_HEADER_SIZE || at + size > file.size()) break;
    std::vector<u16> types;
    size_t c = at + FLIC_FRAME_HEADER_SIZE;
    for (u16 n = get_u16le(&file[at + 6]); n > 0 && c + FLIC_CHUNK_HEADER_SIZE <= at + size; --n) {
      types.push_back(get_u16le(&file[c + 4]));
      c += get_u32le(&file[c]);
    }
    frames.push_back(types);
    at += size;
  }
  return frames;
}

}  // namespace

TEST(FlicWriter, LaterFramesAreDeltasAndStillFramesAreEmpty) {
  // A dot that moves, then stands still for a frame.
  const int w = 64, h = 32;
  std::vector<mkdata::FlicFrame> frames(4, {mkdata::Bytes(size_t(w * h), 1), std::nullopt});
  std::array<u8, 768> palette{};
  palette[3] = 200;
  frames[0].palette = palette;
  frames[1].pixels[size_t(5 * w + 7)] = 9;
  frames[2].pixels[size_t(20 * w + 40)] = 9;
  frames[3].pixels = frames[2].pixels;
  struct Case {
    mkdata::FlicKind kind;
    u16 colour, delta;
  };
  for (const Case c : {Case{mkdata::FlicKind::flc, FLIC_COLOUR_256, FLIC_WORD_DELTA},
                       Case{mkdata::FlicKind::fli, FLIC_COLOUR_64, FLIC_BYTE_DELTA}}) {
    const mkdata::Bytes file = mkdata::write_flic(c.kind, w, h, 10, frames);
    const std::vector<std::vector<u16>> types = chunk_types(file);
    ASSERT_EQ(types.size(), frames.size() + 1) << "the frames and the ring frame";
    EXPECT_EQ(types[0], (std::vector<u16>{c.colour, FLIC_BYTE_RUN}));
    EXPECT_EQ(types[1], std::vector<u16>{c.delta});
    EXPECT_EQ(types[2], std::vector<u16>{c.delta});
    EXPECT_TRUE(types[3].empty()) << "a frame like the one before carries nothing";
    EXPECT_EQ(types[4], std::vector<u16>{c.delta}) << "the ring frame goes back to the first";
    // A one-pixel change costs a few bytes, not a picture.
    EXPECT_LT(file.size(), size_t(FLIC_HEADER_SIZE + w * h));
  }
}

TEST(FlicWriter, TheSampleMoviesMoveByDeltas) {
  // The second logo uses the chunks of FLI files: byte deltas and 64-level
  // colours; the others the word deltas and 256-level colours of FLC files.
  // Only where the second logo's last frames draw or take away a whole row
  // of dots (the ring back to its first frame takes it away) is a frame
  // stored whole.
  struct Movie {
    mkdata::Bytes file;
    u16 delta, colours;
    bool ends_whole;
  };
  for (const Movie& m : {Movie{mkdata::sample_options_movie(), FLIC_WORD_DELTA, FLIC_COLOUR_256, false},
                         Movie{mkdata::sample_logo_tolva(), FLIC_WORD_DELTA, FLIC_COLOUR_256, false},
                         Movie{mkdata::sample_logo_oxu(), FLIC_BYTE_DELTA, FLIC_COLOUR_64, true}}) {
    const mkdata::Bytes& movie = m.file;
    const std::vector<std::vector<u16>> types = chunk_types(movie);
    ASSERT_EQ(types.size(), size_t(get_u16le(&movie[6])) + 1);
    EXPECT_EQ(get_u16le(&movie[4]), FLC_MAGIC);
    ASSERT_FALSE(types[0].empty());
    EXPECT_EQ(types[0][0], m.colours);
    int deltas = 0, wholes = 0;
    for (size_t i = 1; i < types.size(); ++i) {
      const bool whole = std::count(types[i].begin(), types[i].end(), FLIC_COPY) > 0;
      EXPECT_TRUE(!whole || (m.ends_whole && i + 3 >= types.size())) << "frame " << i;
      wholes += whole;
      deltas += std::count(types[i].begin(), types[i].end(), m.delta) > 0;
    }
    EXPECT_EQ(wholes > 0, m.ends_whole);
    EXPECT_GE(deltas, int(types.size()) / 2);
    EXPECT_LT(movie.size(), size_t(600 * 360) * types.size() / 4);
  }
}
