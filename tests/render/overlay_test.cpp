/*
 * Exercises the overlay reader on small files generated for each test. A file is opened, the
 * buffer is sized for its largest entry, an entry is selected by name, and repeated stream calls
 * then bring it into the one shared buffer. The tests follow that order, check what happens with
 * empty, repeated and unknown names, build materials directly on the streamed bytes, and expect
 * damaged files to end the process with a message.
 */
#include "render/overlay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "mkdata/material_writer.h"
#include "render/material.h"
#include "shell/data_fixture.h"
#include "shell/run/error_log.h"

namespace {

// An exit status keeps only its low eight bits on POSIX systems, so 999 is seen by the parent as
// 231.
constexpr int EXIT_BAD_DATA = 999 & 0xFF;

// The step of 13 is odd, so the pattern repeats only after 256 bytes, and different seeds make
// entries differ from their first byte.
std::vector<u8> bytes_of(size_t n, u8 seed) {
  std::vector<u8> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = u8(seed + i * 13);
  return b;
}

class Overlay : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    shell.development_mode = 1;
    error_log_reset();
    // ARENA_08 is one byte longer than a 0x8000 piece and its name fills all eight compared
    // characters; the second SMALL must never be found.
    data_.write("LEVEL3O.MTO", mkdata::overlay_file("LEVEL3O.MTO", {{"SMALL", bytes_of(100, 1)},
                                                                    {"EMPTY", {}},
                                                                    {"ARENA_08", bytes_of(0x8001, 2)},
                                                                    {"SMALL", bytes_of(5, 3)}}));
  }
  void TearDown() override {
    overlay_close();
    DataFixture::TearDown();
  }
  void open_sized() {
    overlay_open("LEVEL3O.MTO", "TLEVEL.mto");
    overlay_size_buffer();
  }
  std::vector<u8> streamed() { return {overlay_buffer(), overlay_buffer() + overlay.size}; }
  TempDir work_{true};  // debug.err is written here
};

TEST_F(Overlay, StreamsAnEntryThirtyTwoKilobytesACall) {
  open_sized();
  EXPECT_EQ(overlay.count, 4);
  EXPECT_EQ(overlay.capacity, 0x8001u);
  overlay_select("ARENA_08");
  EXPECT_EQ(overlay_remaining(), 0x8001u);
  // The result tells whether bytes remain: 1 after the first 0x8000, 0 once the last byte is in. A
  // further call is harmless and leaves the buffer as it was.
  EXPECT_EQ(overlay_stream(), 1);
  EXPECT_EQ(overlay_remaining(), 1u);
  EXPECT_EQ(overlay_stream(), 0);
  EXPECT_EQ(overlay_stream(), 0);
  EXPECT_EQ(streamed(), bytes_of(0x8001, 2));
  EXPECT_EQ(overlay_payload().size(), 0x8001u);

  // The first of equal names; selecting again restarts from the beginning.
  overlay_select("SMALL");
  EXPECT_EQ(overlay_stream(), 0);
  EXPECT_EQ(streamed(), bytes_of(100, 1));
  overlay_select("SMALL");
  EXPECT_EQ(overlay_remaining(), 100u);

  overlay_select("EMPTY");
  EXPECT_EQ(overlay_stream(), 0);
  EXPECT_EQ(overlay_remaining(), 0u);
}

TEST_F(Overlay, NamesCompareOverEightCharacters) {
  open_sized();
  overlay_select("ARENA_08_EXTRA");
  EXPECT_EQ(overlay_remaining(), 0x8001u);
  overlay_select("ARENA");
  EXPECT_EQ(overlay_remaining(), 0u);
  overlay_select("NOWHERE");
  EXPECT_EQ(overlay_stream(), 0);
  const std::string log = [] {
    std::ifstream f("debug.err");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }();
  // The newline in the pattern makes the whole name match, not just its beginning.
  EXPECT_NE(log.find("No overlay data for ARENA\n"), std::string::npos);
  EXPECT_NE(log.find("No overlay data for NOWHERE\n"), std::string::npos);
}

// A material block inside a streamed entry may read the whole padded area
// around its textures.
TEST_F(Overlay, MaterialBlockOfAnEntry) {
  std::vector<u8> payload(16, 0);
  const std::vector<u8> block = mkdata::material_image("BLOCK", {mkdata::texture_material("WALL", 2, 32, 32, bytes_of(1024, 9))});
  payload.insert(payload.end(), block.begin(), block.end());
  data_.write("M.MTO", mkdata::overlay_file("M.MTO", {{"ROOM", payload}}));
  overlay_open("M.MTO", "TLEVEL.mto");
  overlay_size_buffer();
  overlay_select("ROOM");
  // The materials are built on the buffer itself, so every piece has to be in before the build.
  while (overlay_stream()) {
  }
  build_overlay_materials(overlay_payload().subspan(16), pool_level_alloc);
  ASSERT_EQ(materials.overlay_count, 1);
  const Material& wall = materials.overlay_list[0];
  // The texels are used in place, 48 bytes into the block, which itself starts 16 bytes into the
  // entry. The buffer must therefore keep this entry while the material is in use.
  EXPECT_EQ(wall.pixels, overlay_buffer() + 16 + 20 + 24 + 4);
  EXPECT_GE(i64(wall.texel_hi), i64(wall.u_mask | wall.v_mask) + 1);
  EXPECT_EQ(wall.pixels[5], bytes_of(1024, 9)[5]);
  overlay_materials_free();
}

TEST_F(Overlay, BrokenFilesTakeTheFatalPath) {
  std::vector<u8> good = mkdata::overlay_file("B.MTO", {{"ONE", bytes_of(40, 1)}, {"TWO", bytes_of(40, 2)}});
  // Each change works on a fresh copy, so every file has just one fault.
  auto with = [&](auto change) {
    std::vector<u8> b = good;
    change(b);
    return b;
  };
  data_.write("CUTDIR.MTO", std::vector<u8>(good.begin(), good.begin() + 30));
  data_.write("COUNT.MTO", with([](auto& b) { put_u32le(&b[20], 0x10000000); }));
  // The second directory entry's offset now points two bytes before the end of the file, too near
  // for a four-byte size. LYING instead keeps its offsets but claims 0x7000 bytes for a 40-byte
  // entry.
  data_.write("SIZEWORD.MTO", with([](auto& b) { put_u32le(&b[24 + 12 + 8], u32(b.size() - 2)); }));
  data_.write("LYING.MTO", with([](auto& b) { put_u32le(&b[get_u32le(&b[24 + 8])], 0x7000); }));
  // EXPECT_EXIT runs its statement in a child process, so the exit does not end the test run and
  // the child's overlay state never reaches the next case.
  EXPECT_EXIT(overlay_open("MISSING.MTO", "TLEVEL.mto"), testing::ExitedWithCode(EXIT_BAD_DATA),
              "Error opening/accessing MISSING.MTO");
  EXPECT_EXIT(overlay_open("CUTDIR.MTO", "TLEVEL.mto"), testing::ExitedWithCode(EXIT_BAD_DATA),
              "Error in data in CUTDIR.MTO");
  EXPECT_EXIT(overlay_open("COUNT.MTO", "TLEVEL.mto"), testing::ExitedWithCode(EXIT_BAD_DATA),
              "Error in data in COUNT.MTO");
  EXPECT_EXIT(
      {
        overlay_open("SIZEWORD.MTO", "TLEVEL.mto");
        overlay_size_buffer();
      },
      testing::ExitedWithCode(EXIT_BAD_DATA), "Error in data in overlay");
  EXPECT_EXIT(
      {
        overlay_open("LYING.MTO", "TLEVEL.mto");
        overlay_size_buffer();
      },
      testing::ExitedWithCode(EXIT_BAD_DATA), "Error in data in overlay");
}

// An entry that passed the sizing but whose bytes are gone when it is read
// (the file changed under the game) stops with the entry's name.
TEST_F(Overlay, ShortPiecesAreNotTrusted) {
  open_sized();
  // Selection comes before the file is cut, so the entry's size and place still come from the full
  // file.
  overlay_select("ARENA_08");
  std::vector<u8> cut = mkdata::overlay_file("LEVEL3O.MTO", {{"SMALL", bytes_of(100, 1)}});
  data_.write("LEVEL3O.MTO", cut);  // replaces the file the handle reads
  EXPECT_EXIT(
      {
        while (overlay_stream()) {
        }
      },
      testing::ExitedWithCode(EXIT_BAD_DATA), "Error in data in ARENA_08");
}

}  // namespace
