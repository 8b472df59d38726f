// The level data file read into our own records, every offset, count and
// index checked against the file.
#include "level/traverse/level_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "level/traverse/level_fixture.h"
#include "shell/bytes.h"

namespace {

using mkdata::LevelFile;

// Writes level files from one complete sample level, reads them back and checks the records, the
// log or the exit. Each test starts from the sample and changes it before it is written or patches
// the written bytes, so a failure points at that one change. Three outcomes are told apart: values
// read as they are, entries that only drop or disable themselves, and errors that end the program.
// The written bytes begin with a 4-byte prefix that the parser does not get, and offsets in the
// file count from behind it.
LevelFile full_level() {
  // Later tests edit these entries by position: in arena 0, hot spot 0 is the show trigger, 1 the
  // connection and 2 the generator, and arena 2 holds the preload trigger. Reordering them would
  // make those tests change the wrong record.
  LevelFile f = level_of({{"ROOM1", 4.0f,
                           {hot_box(HOT_SPOT_SHOW, 2, 0, {52, 10, 0, 64, 30, 16}),
                            hot_box(HOT_SPOT_CONNECT, 1000, 1, {64, 17, 0, 64, 23, 10}),
                            hot_named(HOT_SPOT_GEN, 7, {1, 2, 3}, "XGHEAD_LONGN")}},
                          {"CORRIDOR", -2.5f, {}},
                          {"c1", 0.0f, {hot_box(HOT_SPOT_PRELOAD, -1, 0, {0, 0, 0, 1, 1, 1})}}});
  // Not 0, so that a start arena that was never read is noticed.
  f.start_arena = 1;
  f.start_pos = {10, 20, 0.5f};
  f.start_heading = 90;
  f.sky_fill1 = 0x41;
  f.sky_fill2 = 0x80;
  f.sky_offset_y = -3;
  f.sky_offset_x = 12;
  f.blend = {{{10, 20, 30, 128}, {1, 2, 3, 4}, {0, 0, 0, 255}, {255, 255, 255, 64}}};
  f.warps = {{5, 2, {1, 2, 3}, 45}, {6, 0, {4, 5, 6}, 180}};
  f.arena_colours = 3;
  // Colour 0 is written as 9, 10, 11, so finding it black after reading shows that the parser sets
  // it and does not copy it.
  for (int i = 0; i < 768; ++i) f.palette[size_t(i)] = u8(i + 9);
  // Every byte differs from its neighbours, so a sky read from a shifted offset is noticed at its
  // first or last byte.
  for (size_t i = 0; i < f.sky.size(); ++i) f.sky[i] = u8(100 + i);
  return f;
}

using LevelDataTest = LevelTest;

TEST_F(LevelDataTest, ReadsTheStartBlockWarpPointsArenasPaletteAndSky) {
  parse(full_level());
  EXPECT_STREQ(level_.name, "LEVEL7.DTI");
  const LevelStart& s = level_.start;
  EXPECT_EQ(s.arena, 1);
  EXPECT_EQ(s.pos[0], 10.0f);
  EXPECT_EQ(s.pos[2], 0.5f);
  EXPECT_EQ(s.heading, 90.0f);
  // Fill colours are widened into all four bytes.
  EXPECT_EQ(s.sky_fill1, 0x41414141u);
  EXPECT_EQ(s.sky_fill2, 0x80808080u);
  EXPECT_EQ(s.sky_offset_y, -3);
  EXPECT_EQ(s.sky_offset_x, 12);
  EXPECT_EQ(s.second_fill, 0);
  // Blend colours are stored blue, green, red, weight.
  EXPECT_EQ(s.blend[0].blue, 30);
  EXPECT_EQ(s.blend[0].green, 20);
  EXPECT_EQ(s.blend[0].red, 10);
  EXPECT_EQ(s.blend[0].weight, 128);
  EXPECT_EQ(s.blend[3].weight, 64);
  // Width 4 plus 4, times 2 rows, is 16 bytes: exactly the one picture that the sample's sky
  // holds.
  EXPECT_EQ(s.panorama_size, (4 + 4) * 2);

  // The counts are asserted, not just expected, because the lines after them index the tables.
  ASSERT_EQ(level_.warp_count, 2);
  EXPECT_EQ(level_.warps[1].id, 6);
  EXPECT_EQ(level_.warps[0].arena, 2);
  EXPECT_EQ(level_.warps[0].pos[1], 2.0f);
  EXPECT_EQ(level_.warps[1].heading, 180.0f);

  ASSERT_EQ(level_.arena_count, 3);
  EXPECT_STREQ(level_.arenas[1].name, "CORRIDOR");  // eight characters, terminated here
  EXPECT_EQ(level_.arenas[1].rest_pitch, -2.5f);
  EXPECT_EQ(level_.arenas[1].hot_spot_count, 0);
  const LevelArenaEntry& room = level_.arenas[0];
  ASSERT_EQ(room.hot_spot_count, 3);
  EXPECT_EQ(room.hot_spots[0].type, HOT_SPOT_SHOW);
  EXPECT_EQ(room.hot_spots[0].box[4], 30.0f);
  // The number is kept as written. 1000 is the lowest a connection may have: 999 gets it disabled
  // in a later test.
  EXPECT_EQ(room.hot_spots[1].id, 1000);
  EXPECT_EQ(room.hot_spots[1].kind, 1u);
  const HotSpot& gen = room.hot_spots[2];
  EXPECT_EQ(gen.box[2], 3.0f);
  EXPECT_STREQ(gen.name, "XGHEAD_LONGN");  // twelve characters, terminated here
  // Written as -1, the one negative id shown to be accepted for a preload trigger: -2 is an error
  // in data.
  EXPECT_EQ(level_.arenas[2].hot_spots[0].id, HOT_SPOT_HIDE);

  EXPECT_EQ(level_.arena_colour_count, 3);
  EXPECT_EQ(level_.palette[0], 0);  // colour 0 is black
  EXPECT_EQ(level_.palette[2], 0);
  EXPECT_EQ(level_.palette[3], 12);
  // 767 + 9 = 776, which wraps to 8 in a byte, here as in the sample.
  EXPECT_EQ(level_.palette[767], u8(767 + 9));
  ASSERT_NE(level_.sky, nullptr);
  EXPECT_EQ(level_.sky[0], 100);
  EXPECT_EQ(level_.sky[15], 115);
  EXPECT_EQ(level_.sky_bytes, 16u);
}

TEST_F(LevelDataTest, ASecondFillWidensBothColoursAndKeepsTheSecondPicture) {
  LevelFile f = full_level();
  f.second_fill_a = 0x22;
  f.second_fill_b = 0x33;
  // A second fill calls for a second picture, so the sky doubles to 2 * 16 bytes. With 16 alone
  // the file is refused, as the broken files show.
  f.sky.resize(32, 7);
  parse(f);
  EXPECT_EQ(level_.start.second_fill, 1);
  EXPECT_EQ(level_.start.second_fill_a, 0x22222222u);
  EXPECT_EQ(level_.start.second_fill_b, 0x33333333u);
  EXPECT_EQ(level_.sky_bytes, 32u);

  // A of 0 or less is no second fill: both words stay as read.
  f.second_fill_a = -5;
  // Back to a single picture, as the file no longer has a second fill.
  f.sky.resize(16);
  parse(f);
  EXPECT_EQ(level_.start.second_fill, 0);
  // The sign of A decides, before any widening: -5 stays 0xFFFFFFFB, and B stays 0x33 instead of
  // becoming 0x33333333.
  EXPECT_EQ(level_.start.second_fill_a, u32(-5));
  EXPECT_EQ(level_.start.second_fill_b, 0x33u);
}

TEST_F(LevelDataTest, ArenasNamingTheSameHotSpotListShareItsRecords) {
  LevelFile f = full_level();
  mkdata::Bytes bytes = mkdata::level_data_file(f);
  // The third entry names the first entry's list.
  const u32 arenas_at = get_u32le(bytes.data() + 4 + 24);
  // The table is a 4-byte count followed by 16-byte entries, each with the offset of its hot-spot
  // list at byte 8.
  const u8* first = bytes.data() + 4 + arenas_at + 4;
  put_u32le(bytes.data() + 4 + arenas_at + 4 + 2 * 16 + 8, get_u32le(first + 8));
  // Called directly because parse() would write the level anew and lose the patched offset.
  level_data_parse(std::span<const u8>(bytes).subspan(4), "LEVEL7.DTI", pool_level_alloc, level_);
  // The same pointer, not equal copies: a change to a hot spot through one arena is seen through
  // the other.
  EXPECT_EQ(level_.arenas[2].hot_spots, level_.arenas[0].hot_spots);
  EXPECT_EQ(level_.arenas[2].hot_spot_count, 3);
}

// Offsets of the file as the writer lays it out.
u32 offset_word(const mkdata::Bytes& b, int k) { return get_u32le(b.data() + 4 + 16 + 4 * k); }
// Takes offsets as the file itself counts them and adds the 4 bytes of the prefix.
void patch(mkdata::Bytes& b, u32 image_offset, u32 value) { put_u32le(b.data() + 4 + image_offset, value); }

struct BadCase {
  const char* what;
  // Changes the level before it is written, so the file stays well formed and only a value is
  // wrong.
  std::function<void(LevelFile&)> level;
  // Changes the written bytes, for damage the writer would not produce: cuts, offsets past the end
  // and false counts.
  std::function<void(mkdata::Bytes&)> bytes;
};

TEST_F(LevelDataTest, BrokenFilesStopWithErrorInData) {
  // Offsets taken from b.size() include the prefix, so they point 4 bytes past the end, and
  // b.size() - 6 leaves 2 bytes, too few for a count. The false counts are ones whose size in
  // bytes wraps in 32 bits: 0x10000001 arenas of 16 bytes come to 2^32 + 16, which would pass as
  // 16.
  const BadCase cases[] = {
      {"cut inside the header", {}, [](mkdata::Bytes& b) { b.resize(4 + 30); }},
      {"cut inside the start block", {}, [](mkdata::Bytes& b) { b.resize(4 + 36 + 50); }},
      {"cut inside the sky", {}, [](mkdata::Bytes& b) { b.pop_back(); }},
      {"cut inside the palette", {}, [](mkdata::Bytes& b) { b.resize(4 + offset_word(b, 3) + 700); }},
      {"start block beyond the end", {}, [](mkdata::Bytes& b) { patch(b, 16, u32(b.size())); }},
      {"warp table beyond the end", {}, [](mkdata::Bytes& b) { patch(b, 20, 0xFFFFFFF0u); }},
      {"arena table beyond the end", {}, [](mkdata::Bytes& b) { patch(b, 24, u32(b.size()) - 6); }},
      {"sky beyond the end", {}, [](mkdata::Bytes& b) { patch(b, 32, u32(b.size())); }},
      {"lying warp count", {}, [](mkdata::Bytes& b) { patch(b, offset_word(b, 1), 0x0AAAAAABu); }},
      {"lying arena count", {}, [](mkdata::Bytes& b) { patch(b, offset_word(b, 2), 0x10000001u); }},
      {"lying hot-spot count",
       {},
       [](mkdata::Bytes& b) {
         // Follows the first arena's entry to its hot-spot list, whose first word is the count.
         const u32 list = get_u32le(b.data() + 4 + offset_word(b, 2) + 4 + 8);
         patch(b, list, 0x71C71C72u);
       }},
      {"hot-spot list beyond the end",
       {},
       [](mkdata::Bytes& b) { patch(b, offset_word(b, 2) + 4 + 8, u32(b.size())); }},
      {"no arenas", [](LevelFile& f) { f.arenas.clear(), f.warps.clear(), f.start_arena = 0; }, {}},
      {"start arena past the table", [](LevelFile& f) { f.start_arena = 3; }, {}},
      {"negative start arena", [](LevelFile& f) { f.start_arena = -1; }, {}},
      {"show trigger into no arena", [](LevelFile& f) { f.arenas[0].hot_spots[0].id = 3; }, {}},
      {"preload trigger of -2", [](LevelFile& f) { f.arenas[2].hot_spots[0].id = -2; }, {}},
      {"193 arena colours", [](LevelFile& f) { f.arena_colours = 193; }, {}},
      {"panorama without width", [](LevelFile& f) { f.panorama_width = 0; }, {}},
      {"panorama without rows", [](LevelFile& f) { f.panorama_height = 0; }, {}},
      {"panorama wider than any file", [](LevelFile& f) { f.panorama_width = 0x7FFFFFFF; }, {}},
      {"second picture missing", [](LevelFile& f) { f.second_fill_a = 1; }, {}},
      // Floats that are no number: the hero would stand nowhere.
      {"start x not a number", [](LevelFile& f) { f.start_pos[0] = NAN; }, {}},
      {"start z infinite", [](LevelFile& f) { f.start_pos[2] = -INFINITY; }, {}},
      {"start heading infinite", [](LevelFile& f) { f.start_heading = INFINITY; }, {}},
      {"hot-spot box infinite", [](LevelFile& f) { f.arenas[2].hot_spots[0].box[4] = INFINITY; }, {}},
      {"generator position not a number", [](LevelFile& f) { f.arenas[0].hot_spots[2].box[1] = NAN; }, {}},
      {"rest pitch not a number", [](LevelFile& f) { f.arenas[1].rest_pitch = NAN; }, {}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for every case, so that each file has a single thing wrong with it.
    LevelFile f = full_level();
    // A case leaves the step it does not use as {}, an empty function, and calling that would
    // throw.
    if (c.level) c.level(f);
    mkdata::Bytes bytes = mkdata::level_data_file(f);
    if (c.bytes) c.bytes(bytes);
    // The parse runs in a child process, since it ends the program. The parent's level_ stays
    // untouched and the loop goes on to the next case. An exit code keeps only its low byte, so
    // 999 arrives as 231.
    EXPECT_EXIT(level_data_parse(std::span<const u8>(bytes).subspan(4), "LEVEL7.DTI", pool_level_alloc, level_),
                testing::ExitedWithCode(EXIT_BAD_DATA), "Error in data in LEVEL7.DTI");
  }
}

// Entries that nothing can use are left out and logged, and the level
// reads: a connection without its number is disabled, a warp point into no
// arena or to no place is dropped, and the box of a hot spot that nothing
// reads need not hold numbers.
TEST_F(LevelDataTest, EntriesThatOnlyDisableThemselvesLeaveTheLevelReadable) {
  struct Case {
    const char* what;
    std::function<void(LevelFile&)> change;
    // The whole log, with "" for silence. A connection is logged as its id less 1000: 999 gives -1
    // and 0 gives -1000.
    const char* logged;
    u32 connect_type;  // the type the connection in ROOM1 is left with
    // The ids left, in file order.
    std::vector<i32> warp_ids;
  };
  const Case cases[] = {
      {"connection numbered 999", [](LevelFile& f) { f.arenas[0].hot_spots[1].id = 999; },
       "Unmatched connect ROOM1 : connect_-1\n", HOT_SPOT_DISABLED, {5, 6}},
      {"connection without a number and with no box",
       [](LevelFile& f) { f.arenas[0].hot_spots[1] = hot_box(HOT_SPOT_CONNECT, 0, 1, {NAN, 0, 0, 0, 0, INFINITY}); },
       "Unmatched connect ROOM1 : connect_-1000\n", HOT_SPOT_DISABLED, {5, 6}},
      {"warp point into no arena", [](LevelFile& f) { f.warps[0].arena = 3; }, "Warp point 5 left out\n",
       HOT_SPOT_CONNECT, {6}},
      {"warp point at a negative arena", [](LevelFile& f) { f.warps[1].arena = -1; }, "Warp point 6 left out\n",
       HOT_SPOT_CONNECT, {5}},
      {"warp y not a number", [](LevelFile& f) { f.warps[1].pos[1] = NAN; }, "Warp point 6 left out\n",
       HOT_SPOT_CONNECT, {5}},
      {"warp heading infinite", [](LevelFile& f) { f.warps[0].heading = -INFINITY; }, "Warp point 5 left out\n",
       HOT_SPOT_CONNECT, {6}},
      {"disabled hot spot with no box",
       [](LevelFile& f) { f.arenas[1].hot_spots.push_back(hot_box(HOT_SPOT_DISABLED, 0, 0, {NAN, NAN, NAN, 0, 0, 0})); },
       "", HOT_SPOT_CONNECT, {5, 6}},
      {"hot spot of a type nothing reads, with no box",
       [](LevelFile& f) { f.arenas[1].hot_spots.push_back(hot_box(5, 3, 0, {0, 0, 0, INFINITY, 0, NAN})); }, "",
       HOT_SPOT_CONNECT, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is compared as a whole, so lines from an earlier case must not count towards this
    // one.
    error_log_reset();
    LevelFile f = full_level();
    c.change(f);
    parse(f);
    EXPECT_EQ(log(), c.logged);
    // A bad connection keeps its place and only changes its type, so the indices of the hot spots
    // after it still hold.
    EXPECT_EQ(level_.arenas[0].hot_spots[1].type, c.connect_type);
    // Warp points are removed instead, and later ones move up: with the first dropped, id 6 is
    // found at index 0.
    std::vector<i32> ids;
    for (i32 i = 0; i < level_.warp_count; ++i) ids.push_back(level_.warps[i].id);
    EXPECT_EQ(ids, c.warp_ids);
    EXPECT_EQ(level_.arenas[0].hot_spots[0].type, HOT_SPOT_SHOW) << "the other entries are read as they are";
  }
}

// The counterpart of the broken files: 192 colours pass where 193 stop, and arena 2, the last of
// three, passes where 3 stops.
TEST_F(LevelDataTest, TheLimitsThemselvesAreAccepted) {
  LevelFile f = full_level();
  f.arena_colours = 192;
  f.start_arena = 2;
  f.warps[0].arena = 2;
  f.arenas[0].hot_spots[0].id = 2;
  // A generator's name stands where a box keeps its far corner: its bytes
  // need not read as numbers.
  f.arenas[0].hot_spots[2].name = "\x01\x01\xC0\x7F";
  // Extreme but finite: close to the largest f32 on both sides, and a value too small for a normal
  // one. Only NaN and the infinities are refused.
  f.start_pos = {-3.0e38f, 3.0e38f, -1.0e-40f};
  parse(f);
  EXPECT_EQ(level_.arena_colour_count, 192);
  EXPECT_EQ(level_.start.arena, 2);
  // The name's four bytes read as 0x7FC00101, a NaN. This confirms that they do lie over box[3],
  // so the parse above really met one and let it pass.
  EXPECT_TRUE(std::isnan(level_.arenas[0].hot_spots[2].box[3]));
  EXPECT_EQ(level_.start.pos[1], 3.0e38f);
}

}  // namespace
