// The hero's sample pictures: every sequence decodes whole and holds the
// frames the animation driver, the inventory row and the insets use.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "level/hero/damp_anim.h"
#include "level/effects/shape_sequence.h"
#include "mkdata/sample_hero_sprites.h"
#include "mkdata/shape_sequence_writer.h"

namespace {

// Frames per sequence; -1 when a frame does not decode.
int frames_of(std::span<const u8> seq) {
  const int n = shape_sequence_count(seq);
  for (int f = 0; f < n; ++f) {
    RleShape s;
    if (!shape_sequence_frame(seq, f, s) || s.width == 0 || s.height == 0) return -1;
  }
  return n;
}

TEST(HeroSprites, EverySequenceDecodesWithTheFramesItsUsersNeed) {
  std::map<std::string, int> frames;
  for (const mkdata::NamedItem& item : mkdata::sample_hero_sprites()) {
    ASSERT_GT(item.bytes.size(), 4u);
    frames[item.name] = frames_of(std::span<const u8>(item.bytes).subspan(4));  // behind the payload word
  }
  for (const mkdata::NamedItem& item : mkdata::sample_hero_slide_anims()) frames[item.name] = frames_of(item.bytes);
  for (const char* name : hero_anim_names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(frames.contains(name));
    EXPECT_GE(frames[name], 4);
  }
  EXPECT_GE(frames["K_RUN"], 14) << "footsteps at 0 and 13";
  EXPECT_GE(frames["K_RUNFIR"], 18) << "footsteps at 4 and 17";
  EXPECT_GE(frames["K_JUMP"], 16);
  EXPECT_GE(frames["K_RJMP"], 16);
  EXPECT_GE(frames["K_SPWEP"], 9) << "the item is thrown as frame 8 passes";
  EXPECT_EQ(frames["K_MUZZF"], 4);
  EXPECT_EQ(frames["PICKUPS"], 9);
  EXPECT_GE(frames["SNIPERGA"], 1);
}

// The level draws the hero's frame with its hot spot 101 pixels over the
// point of his feet on the screen: every frame's bottom row must land there,
// or he floats over the floor or sinks into it. (The muzzle flash is drawn
// at an offset from that hot spot, near his gun.)
TEST(HeroSprites, EveryHeroFrameStandsOnTheFeetPoint) {
  std::map<std::string, mkdata::Bytes> seqs;
  for (const mkdata::NamedItem& item : mkdata::sample_hero_sprites())
    seqs[item.name] = mkdata::Bytes(item.bytes.begin() + 4, item.bytes.end());
  for (const mkdata::NamedItem& item : mkdata::sample_hero_slide_anims()) seqs[item.name] = item.bytes;
  for (const char* name : hero_anim_names) {
    if (std::string(name) == "K_MUZZF") continue;
    SCOPED_TRACE(name);
    const mkdata::Bytes& seq = seqs[name];
    for (int f = 0; f < shape_sequence_count(seq); ++f) {
      RleShape s;
      ASSERT_TRUE(shape_sequence_frame(seq, f, s));
      EXPECT_EQ(s.height - 1 - s.hot_y, 101) << "frame " << f;
      EXPECT_EQ(s.hot_x, s.width / 2) << "frame " << f;
    }
  }
}

TEST(HeroSprites, SequencesLeadToTheirFramesAndRefuseWhatLiesOutside) {
  const mkdata::Bytes seq = mkdata::pixel_sequence(3, 40);
  EXPECT_EQ(shape_sequence_count(seq), 3);
  RleShape s;
  ASSERT_TRUE(shape_sequence_frame(seq, 2, s));
  EXPECT_EQ(s.codes[1], 42);
  EXPECT_FALSE(shape_sequence_frame(seq, 3, s));
  EXPECT_FALSE(shape_sequence_frame(seq, -1, s));
  // A count larger than the table the bytes hold, an offset past the end.
  mkdata::Bytes lying = seq;
  put_u32le(lying.data(), 1000);
  EXPECT_EQ(shape_sequence_count(lying), 0);
  mkdata::Bytes far = seq;
  put_u32le(far.data() + 4, u32(far.size()));
  EXPECT_FALSE(shape_sequence_frame(far, 0, s));
  EXPECT_EQ(shape_sequence_count(std::span<const u8>(seq).first(3)), 0);
}

}  // namespace
