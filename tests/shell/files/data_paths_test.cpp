/*
 * Checks where game files are looked for, how their names are matched to real files, and how
 * copies in SCRATCH are made, reused and emptied. Tests set the global config through set_dirs;
 * its mode picks the CD or hard disk directory and decides whether SCRATCH is used.
 * copy_level_files fills SCRATCH for a level, and the open calls then read the copy or go back to
 * the source. Temporary directories stand for the CD and the hard disk, so results are checked by
 * comparing file contents on both sides.
 */
#include "shell/files/data_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mkdata/writers.h"
#include "platform/window.h"
#include "shell/files/config_record.h"
#include "shell/files/file_io.h"
#include "render/screen_buffer.h"
#include "shell/files/font_table.h"
#include "shell/screens/loading_bar.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/screens/overlay_services.h"
#include "shell/shell_state.h"
#include "support/temp_dir.h"

namespace {

// Starts from the defaults each time, so no setting of an earlier case carries over to the next.
void set_dirs(const std::string& cd, const std::string& hd, i32 mode) {
  config = config_defaults;
  std::snprintf(config.cddata, sizeof config.cddata, "%s", cd.c_str());
  std::snprintf(config.hddata, sizeof config.hddata, "%s", hd.c_str());
  config.hduse = mode;
}

std::string read_all(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads the stream to its end and closes it. A null stream gives "<null>", which keeps a failed
// open distinct from an empty file.
std::string read_stream(FILE* f) {
  std::string s;
  if (!f) return "<null>";
  int c;
  while ((c = std::fgetc(f)) != EOF) s += char(c);
  std::fclose(f);
  return s;
}

// A level file as the scratch cache sees it: length prefix, the base name
// in 16 bytes, then `body_size` bytes of `fill`.
mkdata::Bytes level_file(const std::string& base, u8 fill, size_t body_size = 300) {
  // With the default 300 bytes the file is longer than the 256 that a cached copy must have to be
  // checked. Equal body sizes give equal file sizes, so tests can vary the name alone.
  mkdata::Bytes body(body_size, fill);
  return mkdata::length_prefixed(mkdata::data_file_payload(base, body));
}

// Copies draw the loading screen: a view, fonts and the copy title are at
// hand, and frames are not presented.
class DataPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_state_clear();
    platform_window.window = nullptr;  // the fatal path's error page does not wait for a key
    std::strcpy(shell.traverse_dir, "TRAVERSE");
    load_progress = LoadProgress{};
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    // The size has to be set before pool_init, and the pool has to exist before the font table is
    // loaded further down.
    shell.pool_size_kb = 512;
    pool_init();
    screen_buffer_init();
    mkdata::PropFont font{};
    // A glyph has 4 + 1 + 1 = 6 rows: those above the baseline, those below it and the baseline
    // itself. At 3 wide that takes 18 pixels.
    for (int c = 33; c < 127; ++c) font[size_t(c)] = mkdata::PropGlyph{4, 1, 3, mkdata::Bytes(6 * 3, 5)};
    const std::vector<mkdata::NamedItem> language = {
        {"SYS_PAL", mkdata::Bytes(768, 40)},
        {"F8", mkdata::f8_resource(mkdata::F8Font{})},
        {"FONTSML", mkdata::prop_font_resource(font)},
        {"FONTBIG", mkdata::prop_font_resource(font)},
        {"LOAD_CPY", mkdata::text_resource("Copying")},
    };
    ASSERT_TRUE(language_.write("FONT.FTI", mkdata::length_prefixed(mkdata::font_table_payload(language))));
    font_table = FontTableState{};
    font_table_load((language_.path() + "/FONT.FTI").c_str());
    overlay_services.present_frame = [] {};
  }
  // Undoes the set-up in reverse: the font table and the view are let go before the pool is freed,
  // and the pool before the heap is forgotten.
  void TearDown() override {
    overlay_services_reset();
    font_table = FontTableState{};
    screen_buffer_release();
    pool_free();
    mem_heap_forget();
    config = config_defaults;
  }
  TempDir cd_;
  TempDir hd_;
  // Kept apart from cd_ and hd_, so those two start empty and a test can check that SCRATCH was
  // not created.
  TempDir language_;
};

}  // namespace

TEST(DataPaths, BuildsPathsUnderTheConfiguredDirectories) {
  // An empty base adds no separator and a base that ends in one gets no second. The mode moves the
  // data path between the two directories, while saves and scratch stay under hd in all of these
  // cases.
  struct Case {
    const char* cd;
    const char* hd;
    i32 mode;
    const char* data;
    const char* save;
    const char* scratch;
  } cases[] = {
      {"C:\\GAME", "", 2, "C:\\GAME\\MISC\\X", "SAVES\\MISC\\X", "SCRATCH\\MISC\\X"},
      {"", "", 1, "MISC\\X", "SAVES\\MISC\\X", "SCRATCH\\MISC\\X"},
      {"/data/", "/hd", 3, "/data/MISC\\X", "/hd\\SAVES\\MISC\\X", "/hd\\SCRATCH\\MISC\\X"},
      // A base that ends in another character still gets its separator.
      {"GAME-", "HD.", 2, "GAME-\\MISC\\X", "HD.\\SAVES\\MISC\\X", "HD.\\SCRATCH\\MISC\\X"},
      {"CD", "HD", 6, "HD\\MISC\\X", "HD\\SAVES\\MISC\\X", "HD\\SCRATCH\\MISC\\X"},
      {"CD", "HD", 0, "CD\\MISC\\X", "HD\\SAVES\\MISC\\X", "HD\\SCRATCH\\MISC\\X"},  // unknown mode reads as 2
  };
  for (const Case& c : cases) {
    set_dirs(c.cd, c.hd, c.mode);
    EXPECT_EQ(data_path("MISC\\X"), c.data) << c.cd << " mode " << c.mode;
    EXPECT_EQ(save_dir_path("MISC\\X"), c.save);
    EXPECT_EQ(scratch_dir_path("MISC\\X"), c.scratch);
  }
  // These plain tests have no fixture to restore the global config, so it is put back by hand.
  config = config_defaults;
}

// The length takes in the last dot: LEVEL7O.MTO gives 7 + 1 = 8, which leaves the extension out of
// a comparison. A name without a dot counts whole.
TEST(DataPaths, BaseNameComparesUpToTheLastDot) {
  struct Case {
    const char* path;
    const char* name;
    size_t length;
  } cases[] = {
      {"TRAVERSE\\LEVEL7\\LEVEL7O.MTO", "LEVEL7O.MTO", 8},
      {"a/b.c/NAME", "NAME", 4},
      {"X.TAR.GZ", "X.TAR.GZ", 6},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    BaseName b = path_base_name(c.path);
    EXPECT_EQ(b.name, c.name);
    EXPECT_EQ(b.compare_length, c.length) << c.path;
  }
}

TEST(FileLayer, FindsEveryComponentCaseBlind) {
  TempDir dir;
  ASSERT_TRUE(dir.write_text("Misc/Flic/zulFont.fti", "font"));
  ASSERT_TRUE(dir.write_text("both/name", "lower"));
  // Two names that differ only in case need a file system that tells them apart; elsewhere this
  // write would replace the one before it.
  ASSERT_TRUE(dir.write_text("both/NAME", "upper"));
  EXPECT_EQ(host_path(dir.path() + "\\MISC\\FLIC\\ZULFONT.FTI"), dir / "Misc/Flic/zulFont.fti");
  // An exact match wins over a case-blind one.
  EXPECT_EQ(read_stream(file_open(dir.path() + "\\both\\NAME", "rb")), "upper");
  // The directory is matched without regard to case, yet the last part still prefers its exact
  // spelling.
  EXPECT_EQ(read_stream(file_open(dir.path() + "\\BOTH\\name", "rb")), "lower");
  // What does not exist keeps the name asked for, below a resolved part.
  EXPECT_EQ(host_path(dir.path() + "\\MISC\\NEW\\FILE.TXT"), dir / "Misc/NEW/FILE.TXT");
  // A trailing separator survives the conversion.
  EXPECT_EQ(host_path(dir.path() + "\\misc\\"), dir / "Misc/");
  EXPECT_EQ(file_open(dir.path() + "\\MISC\\NONE.BIN", "rb"), nullptr);
}

TEST(FileLayer, AtomicWriteReplacesOnlyWhole) {
  TempDir dir;
  ASSERT_TRUE(dir.write_text("CFG.TXT", "old"));
  AtomicFile af;
  ASSERT_NE(atomic_open(af, dir.path() + "\\cfg.txt", "wt"), nullptr);  // the existing name, found case-blind
  std::fputs("new", af.file);
  EXPECT_EQ(read_all(dir / "CFG.TXT"), "old");  // untouched until the commit
  ASSERT_TRUE(atomic_commit(af));
  EXPECT_EQ(read_all(dir / "CFG.TXT"), "new");
  EXPECT_FALSE(dir.exists("CFG.TXT.tmp"));

  // The same AtomicFile is used again after its commit. This time the half-written text is thrown
  // away, and the committed contents must remain.
  ASSERT_NE(atomic_open(af, dir / "CFG.TXT", "wt"), nullptr);
  std::fputs("half", af.file);
  atomic_discard(af);
  EXPECT_EQ(read_all(dir / "CFG.TXT"), "new");
  EXPECT_FALSE(dir.exists("CFG.TXT.tmp"));
}

TEST_F(DataPathsTest, InstallModesChooseWhereFilesAreRead) {
  cd_.write_text("MISC/A.TXT", "cd-a");
  cd_.write_text("MISC/B.TXT", "cd-b");
  hd_.write_text("misc/a.txt", "hd-a");
  // zulfopen follows the mode, while open_hd_first looks on the hard disk in all of them. A.TXT
  // differs between the two directories to show which one was read, and C.TXT is in neither.
  struct Case {
    i32 mode;
    const char* name;
    const char* zulf;
    const char* hd_first;
  } cases[] = {
      {1, "MISC\\A.TXT", "cd-a", "hd-a"},
      {2, "MISC\\A.TXT", "cd-a", "hd-a"},
      {6, "MISC\\A.TXT", "hd-a", "hd-a"},
      {6, "MISC\\B.TXT", "cd-b", "cd-b"},  // only on the CD: falls back there
      {4, "MISC\\B.TXT", "cd-b", "cd-b"},
      {6, "MISC\\C.TXT", "<null>", "<null>"},
  };
  for (const Case& c : cases) {
    set_dirs(cd_.path(), hd_.path(), c.mode);
    EXPECT_EQ(read_stream(zulfopen(c.name, "rb")), c.zulf) << "mode " << c.mode << " " << c.name;
    EXPECT_EQ(read_stream(open_hd_first(c.name, "rb")), c.hd_first) << "mode " << c.mode << " " << c.name;
    EXPECT_EQ(config.hduse, c.mode);  // the fallback does not switch the mode
  }
}

TEST_F(DataPathsTest, OverlayCopyIsKeptForItsLevelAndReplacedForAnother) {
  // Level index 3 lives in LEVEL4, level index 5 in LEVEL5.
  cd_.write("TRAVERSE/LEVEL4/LEVEL4O.MTO", level_file("LEVEL4O.MTO", 4));
  cd_.write("TRAVERSE/LEVEL4/LEVEL4O.SNI", level_file("LEVEL4O.SNI", 44));
  cd_.write("TRAVERSE/LEVEL5/LEVEL5O.MTO", level_file("LEVEL5O.MTO", 5));
  cd_.write("TRAVERSE/LEVEL5/LEVEL5O.SNI", level_file("LEVEL5O.SNI", 55));
  set_dirs(cd_.path(), hd_.path(), 2);

  copy_level_files(3);
  EXPECT_EQ(shell.level_number, 3);
  const std::string copy = hd_ / "SCRATCH/TLEVEL.MTO";
  ASSERT_EQ(read_all(copy), read_all(cd_ / "TRAVERSE/LEVEL4/LEVEL4O.MTO"));
  // The level's O.SNI file is stored under the extension SNO. In the full cache mode the name
  // TLEVEL.SNI belongs to its S.SNI file.
  EXPECT_EQ(read_all(hd_ / "SCRATCH/TLEVEL.SNO"), read_all(cd_ / "TRAVERSE/LEVEL4/LEVEL4O.SNI"));
  // A copy carries the stamp of its source, which development mode compares to decide whether to
  // copy again.
  EXPECT_EQ(file_same_stamp(copy, cd_ / "TRAVERSE/LEVEL4/LEVEL4O.MTO"), 1);
  // Mode 2 copies two files for a level, the MTO and the SNI. The progress must reach its total
  // and be switched off afterwards.
  EXPECT_EQ(load_progress.step, load_progress.total);
  EXPECT_EQ(load_progress.total, 2);
  EXPECT_EQ(load_progress.enabled, 0);

  // Mark the copy (same name and size): entering level 3 again keeps it.
  std::string marked = read_all(copy);
  // Changing the last byte leaves the stored name and the length alone. A fresh copy would bring
  // back the fill value 4, so the mark shows that the file was kept.
  marked.back() = 'M';
  hd_.write_text("SCRATCH/TLEVEL.MTO", marked);
  copy_level_files(3);
  EXPECT_EQ(read_all(copy), marked);

  // Both levels' files have the same size, so the name stored in the copy is what shows that it
  // belongs to another level.
  copy_level_files(5);
  EXPECT_EQ(read_all(copy), read_all(cd_ / "TRAVERSE/LEVEL5/LEVEL5O.MTO"));
  EXPECT_FALSE(hd_.exists("SCRATCH/TLEVEL.MTO.tmp"));
}

TEST_F(DataPathsTest, CachedOpenRefusesShortWronglyNamedOrResizedCopies) {
  set_dirs(cd_.path(), hd_.path(), 3);
  const mkdata::Bytes source = level_file("LEVEL7O.MTO", 7);
  cd_.write("TRAVERSE/LEVEL7/LEVEL7O.MTO", source);
  // The LEVEL3O copy is as long as the source and fails on its name. The 100-byte body falls below
  // the minimum. The 260-byte body passes that minimum, with 276 bytes before the prefix is
  // counted, but is shorter than the source. The last copy matches up to the dot, ignoring case,
  // and is accepted despite its different contents.
  struct Case {
    const char* what;
    mkdata::Bytes copy;
    bool current;
  } cases[] = {
      {"other level", level_file("LEVEL3O.MTO", 3), false},
      {"shorter than 256 bytes", level_file("LEVEL7O.MTO", 7, 100), false},
      {"cut short", level_file("LEVEL7O.MTO", 7, 260), false},
      {"name in another case and extension", level_file("level7o.sni", 9), true},
  };
  for (const Case& c : cases) {
    hd_.write("SCRATCH/TLEVEL.MTO", c.copy);
    const std::string copy(c.copy.begin(), c.copy.end());
    EXPECT_EQ(read_stream(cached_open("TRAVERSE\\LEVEL7\\LEVEL7O.MTO", "TLEVEL.MTO", "rb")),
              c.current ? copy : std::string(source.begin(), source.end()))
        << c.what;
  }
}

TEST_F(DataPathsTest, SourceShorterThanTheCheckIsCopiedOnEveryUse) {
  set_dirs(cd_.path(), hd_.path(), 2);
  // 16 bytes of name and 50 of body, plus the prefix, stay under 256, so no copy of this file can
  // pass the check.
  const mkdata::Bytes small = level_file("LEVEL7O.MTO", 7, 50);
  cd_.write("TRAVERSE/LEVEL7/LEVEL7O.MTO", small);
  for (int i = 0; i < 2; ++i) {
    // Putting the stale text back before each pass proves that the second use copies again as
    // well.
    hd_.write_text("SCRATCH/TLEVEL.MTO", "stale");
    EXPECT_EQ(read_stream(cached_open("TRAVERSE\\LEVEL7\\LEVEL7O.MTO", "TLEVEL.MTO", "rb")),
              std::string(small.begin(), small.end()));
  }
}

TEST_F(DataPathsTest, ModesWithoutScratchNeverTouchIt) {
  cd_.write("TRAVERSE/LEVEL7/LEVEL7O.MTO", level_file("LEVEL7O.MTO", 7));
  // Mode 1 reads from the CD. Mode 6 reads from the hard disk and falls back to the CD, where this
  // test's one file is.
  for (i32 mode : {1, 6}) {
    set_dirs(cd_.path(), hd_.path(), mode);
    copy_level_files(0);
    EXPECT_EQ(shell.level_number, 0);
    EXPECT_NE(read_stream(cached_open("TRAVERSE\\LEVEL7\\LEVEL7O.MTO", "TLEVEL.MTO", "rb")), "<null>");
    EXPECT_FALSE(hd_.exists("SCRATCH")) << "mode " << mode;
  }
}

// A level number from outside the table (a typed warp, a damaged save)
// copies nothing rather than reading past the table.
TEST_F(DataPathsTest, LevelOutsideTheTableCopiesNothing) {
  // Mode 4 is the one that copies the whole level, and the CD is empty, so an attempt to copy
  // would end in a fatal error.
  set_dirs(cd_.path(), hd_.path(), 4);
  for (int level : {-1, 8, 1000}) {
    copy_level_files(level);
    // The number is recorded as given, even though nothing is copied for it.
    EXPECT_EQ(shell.level_number, level);
    EXPECT_EQ(load_progress.enabled, 0);
    EXPECT_FALSE(hd_.exists("SCRATCH")) << level;
  }
}

TEST_F(DataPathsTest, FullCacheModeCopiesEveryFileOfTheLevelAndTheNextParts) {
  const char* level_files[] = {"LEVEL7O.MTO", "LEVEL7O.SNI", "LEVEL7S.MTI", "LEVEL7.CMI", "LEVEL7.DTI", "LEVEL7S.SNI"};
  // Level index 0 lives in LEVEL7. These files need the stored name, since copies of level files
  // are recognised by it.
  for (const char* f : level_files) cd_.write(std::string("TRAVERSE/LEVEL7/") + f, level_file(f, 1));
  const char* shared[] = {"FALL3D/FALL3D_1.MTI", "FALL3D/FALL3D.SNI", "FALL3D/FALL3D.BNI", "TRAVERSE/TRAVERSE.SNI",
                          "TRAVERSE/TRAVSPRT.BNI", "STREAM/STREAM.BNI", "STREAM/STREAM.MTI"};
  // Each shared file holds its own path as text. It needs no name field, because its copy is
  // judged by whether it exists.
  for (const char* f : shared) cd_.write_text(f, f);
  set_dirs(cd_.path(), hd_.path(), 4);
  hd_.write_text("SCRATCH/STREAM.BNI", "kept");  // copies by existence are never replaced

  copy_level_files(0);
  for (const char* t : {"TLEVEL.MTO", "TLEVEL.SNO", "TLEVEL.MTI", "TLEVEL.CMI", "TLEVEL.DTI", "TLEVEL.SNI",
                        "FALL3D_1.MTI", "FALL3D.SNI", "FALL3D.BNI", "TRAVERSE.SNI", "TRAVSPRT.BNI", "STREAM.MTI"})
    EXPECT_TRUE(hd_.exists(std::string("SCRATCH/") + t)) << t;
  EXPECT_EQ(read_all(hd_ / "SCRATCH/STREAM.BNI"), "kept");
  // Six level files and seven shared ones make 13. STREAM.BNI counts as a step although its copy
  // was already there.
  EXPECT_EQ(load_progress.total, 13);
  EXPECT_EQ(load_progress.step, 13);

  // Through SCRATCH by base name, without a name check.
  hd_.write_text("SCRATCH/FALL3D.SNI", "local");
  EXPECT_EQ(read_stream(scratch_open("FALL3D\\FALL3D.SNI", "rb")), "local");
  // The copy and its source hold the same bytes, so this checks what is read, not which of the two
  // was opened.
  EXPECT_EQ(read_stream(level_file_open("TRAVERSE\\LEVEL7\\LEVEL7.DTI", "TLEVEL.DTI", "rb")),
            read_all(cd_ / "TRAVERSE/LEVEL7/LEVEL7.DTI"));
}

TEST_F(DataPathsTest, DevelopmentModeCopiesAgainWhenTheStampDiffers) {
  set_dirs(cd_.path(), hd_.path(), 4);
  // Both texts are eight characters long, so the size cannot tell the old copy from the new source
  // and the stamp has to.
  cd_.write_text("FALL3D/FALL3D.SNI", "new data");
  hd_.write_text("SCRATCH/FALL3D.SNI", "old copy");
  EXPECT_EQ(read_stream(scratch_open("FALL3D\\FALL3D.SNI", "rb")), "old copy");
  shell.development_mode = 1;
  EXPECT_EQ(read_stream(scratch_open("FALL3D\\FALL3D.SNI", "rb")), "new data");
  // After the new copy the stamps agree again, so a later open has no reason to copy once more.
  EXPECT_EQ(file_same_stamp(hd_ / "SCRATCH/FALL3D.SNI", cd_ / "FALL3D/FALL3D.SNI"), 1);
}

TEST_F(DataPathsTest, CleanModesEmptyScratchAtExit) {
  for (i32 mode : {2, 3, 4, 5}) {
    set_dirs(cd_.path(), hd_.path(), mode);
    hd_.write_text("SCRATCH/TLEVEL.MTO", "x");
    hd_.write_text("SCRATCH/other.bin", "y");
    scratch_clean();
    // Modes 3 and 5 empty SCRATCH, including files that are not level copies, and keep the
    // directory. Modes 2 and 4 leave the contents for the next run.
    const bool cleaned = mode == 3 || mode == 5;
    EXPECT_EQ(hd_.exists("SCRATCH/TLEVEL.MTO"), !cleaned) << "mode " << mode;
    EXPECT_EQ(hd_.exists("SCRATCH/other.bin"), !cleaned);
    EXPECT_TRUE(hd_.exists("SCRATCH"));
  }
  // A fatal error empties it too: here a copy whose source is missing.
  set_dirs(cd_.path(), hd_.path(), 5);
  hd_.write_text("SCRATCH/TLEVEL.MTO", "x");
  EXPECT_EXIT(copy_level_files(0), testing::ExitedWithCode(999 & 0xFF), "Error opening/accessing");
  // The child process of EXPECT_EXIT did the cleaning, but on the same disk, so the result can be
  // seen here.
  EXPECT_FALSE(hd_.exists("SCRATCH/TLEVEL.MTO"));
}

TEST_F(DataPathsTest, CopyOfAMissingSourceIsFatal) {
  set_dirs(cd_.path(), hd_.path(), 2);
  // The message has to name the source file, here the MTO of LEVEL7, which is the level at index
  // 0.
  EXPECT_EXIT(copy_level_files(0), testing::ExitedWithCode(999 & 0xFF), "Error opening/accessing .*LEVEL7O.MTO");
}
