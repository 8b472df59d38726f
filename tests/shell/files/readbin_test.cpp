/*
 * Runs the loaders of length-prefixed files and of palette images on small files written through
 * the fixture. Good files are checked by their loaded bytes, sizes and pool addresses, broken or
 * missing ones by exit code and message, with EXPECT_EXIT running the load in a child process so
 * that the parent's pools stay as they were. One test swaps the exit for a thrown exception
 * through the fatal exit hook, so that it can count open descriptors in its own process. The last
 * test reads the name field of a payload held in memory.
 */
#include "shell/files/readbin.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "shell/data_fixture.h"
#include "shell/run/fatal_exit.h"

namespace {

using ReadbinTest = DataFixture;

const mkdata::Bytes kPayload = {1, 2, 3, 4, 5};


}  // namespace

TEST_F(ReadbinTest, LoadsThePayloadOnly) {
  mkdata::Bytes file = mkdata::length_prefixed(kPayload);
  file.push_back(99);  // behind the announced size: not read
  data_.write("X.BIN", file);
  std::span<u8> a = readbin_alloc("X.BIN", pool_level_alloc);
  EXPECT_EQ(mkdata::Bytes(a.begin(), a.end()), kPayload);
  // This holds for the first level allocation of a test, so no other level load may be put ahead
  // of it.
  EXPECT_EQ(a.data(), mem_pool.level_base);

  std::span<u8> f = readbin_file("X.BIN");
  EXPECT_EQ(mkdata::Bytes(f.begin(), f.end()), kPayload);
  // This loader takes no allocator: its buffer is on the heap and belongs to the caller.
  MemFree(f.data());

  u32 size = 0;
  u8* level = readbin_alloc_level_size("X.BIN", "TLEVEL.DTI", pool_level_alloc, size);
  EXPECT_EQ(size, kPayload.size());
  EXPECT_EQ(level[4], 5);
  EXPECT_EQ(readbin_alloc_cached("X.BIN", pool_level_alloc).size(), kPayload.size());
  EXPECT_EQ(readbin_alloc_alt("X.BIN", pool_game_alloc).size(), kPayload.size());

  // An empty payload reads nothing more: a pool allocator hands out its top.
  write_prefixed("EMPTY.BIN", {});
  // The top is taken before the load, as the empty span must still point at it afterwards.
  u8* top = mem_pool.level_top;
  std::span<u8> e = readbin_alloc("EMPTY.BIN", pool_level_alloc);
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(e.data(), top);
}

TEST_F(ReadbinTest, BrokenFilesTakeTheFatalPath) {
  mkdata::Bytes lying = mkdata::length_prefixed(kPayload);
  lying[0] = 6;  // one byte more than the file holds
  data_.write("LYING.BIN", lying);
  mkdata::Bytes huge = lying;
  // The prefix has its low byte first, so byte 3 is the top one and the size becomes 0xFF000006.
  huge[3] = 0xFF;  // a size far beyond the pool: refused before allocating
  data_.write("HUGE.BIN", huge);
  // Two bytes are fewer than the prefix itself takes, so reading the size already fails.
  data_.write("SHORT.BIN", mkdata::Bytes{1, 0});
  write_prefixed("EMPTY.BIN", {});

  // An exit status keeps the low eight bits of the code: 999 & 0xFF is 231.
  EXPECT_EXIT(readbin_alloc("LYING.BIN", pool_level_alloc), testing::ExitedWithCode(999 & 0xFF),
              "Error in data in LYING.BIN");
  EXPECT_EXIT(readbin_alloc_level("HUGE.BIN", "TLEVEL.DTI", pool_level_alloc), testing::ExitedWithCode(999 & 0xFF),
              "Error in data in HUGE.BIN");
  EXPECT_EXIT(readbin_alloc_cached("SHORT.BIN", pool_level_alloc), testing::ExitedWithCode(999 & 0xFF),
              "Error in data in SHORT.BIN");
  // The debug heap refuses 0 bytes.
  EXPECT_EXIT(readbin_file("EMPTY.BIN"), testing::ExitedWithCode(999 & 0xFF), "No memory");
}

TEST_F(ReadbinTest, MissingFileBeforeAndAfterTheLanguageFile) {
  // The plus turns each lambda into a plain function pointer; without it the three would have
  // different types and could not share one list.
  for (auto load : {+[] { readbin_file("MISC\\NONE.BIN"); }, +[] { readbin_alloc("MISC\\NONE.BIN", pool_level_alloc); },
                    +[] { readbin_alloc_alt("MISC\\NONE.BIN", pool_game_alloc); }})
    EXPECT_EXIT(load(), testing::ExitedWithCode(1), "Error opening MISC.NONE.BIN - check manual");
  // The cached loader takes the 999 exit even before a font table is loaded, where the three
  // loaders above leave with 1.
  EXPECT_EXIT(readbin_alloc_cached("MISC\\NONE.BIN", pool_level_alloc), testing::ExitedWithCode(999 & 0xFF),
              "Error opening/accessing MISC.NONE.BIN");
  write_prefixed("MISC/ZULFONT.FTI", mkdata::font_table_payload({{"OOM", mkdata::text_resource("x")}}));
  font_table_load("MISC\\ZULFONT.FTI");
  ASSERT_TRUE(font_table_loaded());
  EXPECT_EXIT(readbin_alloc("MISC\\NONE.BIN", pool_level_alloc), testing::ExitedWithCode(999 & 0xFF),
              "Error opening/accessing MISC.NONE.BIN");
}

TEST_F(ReadbinTest, PaletteImages) {
  mkdata::Palette palette{};
  // The product wraps at 256, so entry 37 is 259 stored as 3; neighbouring entries differ, which
  // makes a shifted palette show up.
  for (int i = 0; i < 768; ++i) palette[size_t(i)] = u8(i * 7);
  const mkdata::Bytes pixels = {1, 2, 3, 4, 5, 6};
  const mkdata::Bytes good = mkdata::palette_image(palette, 3, 2, pixels);
  data_.write("MISC/LOAD_1.LBB", good);

  i32 w = 0, h = 0;
  u8* p = nullptr;
  std::array<u8, 768> got{};
  readbin_image("MISC\\LOAD_1.LBB", w, h, p, got);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(mkdata::Bytes(p, p + 6), pixels);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), palette.begin()));
  MemFree(p);

  // The cuts follow the layout: 700 bytes end inside the 768-byte palette, 770 leave two bytes
  // after it, and one byte off the end leaves a pixel missing. A width of 0 asks the heap for 0
  // bytes, which it refuses.
  struct Case {
    const char* name;
    mkdata::Bytes bytes;
    const char* message;
  } cases[] = {
      {"SHORTPAL.LBB", mkdata::Bytes(good.begin(), good.begin() + 700), "Error in data in SHORTPAL.LBB"},
      {"NOSIZE.LBB", mkdata::Bytes(good.begin(), good.begin() + 770), "Error in data in NOSIZE.LBB"},
      {"SHORTROW.LBB", mkdata::Bytes(good.begin(), good.end() - 1), "Error in data in SHORTROW.LBB"},
      {"ZERO.LBB", mkdata::palette_image(palette, 0, 5, {}), "No memory"},
  };
  for (const Case& c : cases) {
    data_.write(c.name, c.bytes);
    EXPECT_EXIT(readbin_image(c.name, w, h, p, got), testing::ExitedWithCode(999 & 0xFF), c.message) << c.name;
  }
  EXPECT_EXIT(readbin_image("NONE.LBB", w, h, p, got), testing::ExitedWithCode(999 & 0xFF),
              "Error opening/accessing NONE.LBB");
}

// Every fatal path closes the file it opened: a program that lives on after
// one (the fuzzing harnesses turn it into an exception) keeps no descriptor
// and no stream, however many broken files it reads.
TEST_F(ReadbinTest, FatalPathsCloseTheFile) {
  struct Stopped {};
  // The throw leaves the loader by unwinding instead of ending the process, so whatever the loader
  // still held open would show in the count below.
  fatal_exit_hook = [](int) { throw Stopped{}; };
  mkdata::Palette palette{};
  const mkdata::Bytes pixels = {1, 2, 3, 4, 5, 6};
  const mkdata::Bytes picture = mkdata::palette_image(palette, 3, 2, pixels);
  data_.write("ZERO.LBB", mkdata::palette_image(palette, 0, 5, {}));
  data_.write("FLAT.LBB", mkdata::palette_image(palette, 4, 0, {}));
  data_.write("SHORTROW.LBB", mkdata::Bytes(picture.begin(), picture.end() - 1));
  write_prefixed("EMPTY.BIN", {});
  mkdata::Bytes lying = mkdata::length_prefixed(kPayload);
  lying[0] = 6;
  data_.write("LYING.BIN", lying);
  // Counts the entries of /proc/self/fd, so it needs Linux. The iterator's own descriptor is
  // counted in both calls and cancels out.
  auto open_files = [] {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  const int before = open_files();
  i32 w = 0, h = 0;
  u8* p = nullptr;
  std::array<u8, 768> got{};
  // Each round makes six fatal loads, so one descriptor lost per load would raise the count by 18.
  for (int round = 0; round < 3; ++round) {
    for (const char* name : {"ZERO.LBB", "FLAT.LBB", "SHORTROW.LBB"})
      EXPECT_THROW(readbin_image(name, w, h, p, got), Stopped) << name;
    EXPECT_THROW(readbin_file("EMPTY.BIN"), Stopped);
    EXPECT_THROW(readbin_alloc_alt("EMPTY.BIN", nullptr), Stopped);
    EXPECT_THROW(readbin_alloc("LYING.BIN", pool_level_alloc), Stopped);
  }
  EXPECT_EQ(open_files(), before);
  // The hook is global: left in place, it would make later exit tests throw instead of exit.
  fatal_exit_hook = nullptr;
}

TEST(DataFileHeader, NameOfThePayload) {
  mkdata::Bytes p = mkdata::data_file_payload("LEVEL7O.MTO", mkdata::Bytes{1, 2});
  EXPECT_EQ(data_file_name(p), "LEVEL7O.MTO");
  // Seventeen letters go in and sixteen come back, so a full field is read without a terminator.
  mkdata::Bytes full = mkdata::data_file_payload("ABCDEFGHIJKLMNOPQ", {});  // cut to the 16-byte field
  EXPECT_EQ(data_file_name(full), "ABCDEFGHIJKLMNOP");
  // Ten bytes are shorter than the name field, which gives an empty name rather than a read past
  // the end.
  EXPECT_EQ(data_file_name(mkdata::Bytes(10, 'A')), "");
}
