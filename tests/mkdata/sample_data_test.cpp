#include "mkdata/sample_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "mkdata/picture_art.h"
#include "mkdata/psf_font.h"
#include "mkdata/sample_fall.h"
#include "mkdata/sample_level_sources.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sound_writer.h"
#include "platform/wave_header.h"
#include "render/flic.h"
#include "render/gif.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/files/config_file.h"
#include "shell/files/data_paths.h"
#include "shell/files/font_table.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/files/readbin.h"
#include "shell/shell_state.h"
#include "support/temp_dir.h"

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The written set, read back with the game's own loaders.
class SampleDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(mkdata::write_sample_data(dir_.path(), error)) << error;
    // The set names its data folders relative to itself: read it from there.
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    shell_state_clear();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = 4096;
    pool_init();
    ::setenv("zul_cfg", (dir_ / "ZUL.CFG").c_str(), 1);
    config_read();
    ::unsetenv("zul_cfg");
    font_table = FontTableState{};
  }
  void TearDown() override {
    bank_forget();
    font_table = FontTableState{};
    pool_free();
    mem_heap_forget();
    config = config_defaults;
    std::filesystem::current_path(old_cwd_);
  }
  TempDir dir_;
  std::filesystem::path old_cwd_;
};

}  // namespace

TEST_F(SampleDataTest, ConfigurationPointsAtTheData) {
  EXPECT_STREQ(config.cddata, ".");
  EXPECT_STREQ(config.hddata, ".");
  EXPECT_EQ(config.hduse, 2);
  EXPECT_TRUE(dir_.exists("SAVES"));
  EXPECT_TRUE(dir_.exists("SCRATCH"));
}

TEST_F(SampleDataTest, LanguageFileHasTheFontsAndEveryTextLookedUp) {
  font_table_load("MISC\\ZULFONT.FTI");
  font_select();  // checks every glyph of both proportional fonts
  const char* keys[] = {"ERR_M1", "ERR_M2", "OOM",    "BADEXE", "LOAD_CPY", "LOAD_MSG", "OPT0",   "OPT1",
                        "OPT2",   "OPT3",   "OPT4",   "FAIL486", "PAUSED",  "ABORT1",   "OOT_L1", "OOT_L5A",
                        "HELP_01", "HELP_18", "KM_IUSE", "JOY_BP", "JOY_AF",  "SV_FAIL",  "ST_HEAD", "DEB6FF",
                        "BRIEF1", "DEM_PLY2", "DSP_BRGT", "PRF_ELAP", "DGW_BANK", "ARROW"};
  for (const char* k : keys) EXPECT_NE(font_find_quiet(k), nullptr) << k;
  EXPECT_STREQ(font_find("DSP_BRGT"), "Brightness %d");

  // Big letters are about 24 pixels high and the small ones about 12.
  screen_buffer_init();
  clear_screen();
  draw_text_big(0, 10, 40, "H");
  int top = 360, bottom = -1;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < 40; ++x)
      if (ScreenBuffer[y * SCREEN_PITCH + x]) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GE(bottom - top + 1, 18);
  EXPECT_LE(bottom - top + 1, 30);
  EXPECT_EQ(bottom, 41);  // the outline one row below the baseline
  EXPECT_GT(text_width_big("Options"), text_width_small("Options"));
  EXPECT_GT(text_width_small("W"), text_width_small("i"));  // proportional
  // Every printable character has a glyph in both fonts; the key caps are in
  // the small font.
  auto has_glyph = [](const u8* font, int c) { return get_u32le(font + 4 * c) != 0; };
  for (int c = 32; c < 127; ++c) {
    EXPECT_TRUE(has_glyph(font_table.font_big, c)) << c;
    EXPECT_TRUE(has_glyph(font_table.font_small, c)) << c;
  }
  for (int c : {1, 4, 31, 128, 137, 146}) EXPECT_TRUE(has_glyph(font_table.font_small, c)) << c;
  EXPECT_GT(text_width_small("\x04"), 20);
  screen_buffer_release();
}

TEST_F(SampleDataTest, FrontEndPicturesAndLoadingPictures) {
  bank_load("MISC\\OPTIONS.BNI");
  // ZULOPT: a palette image of the whole view.
  std::span<const u8> zulopt = bank_get_item("ZULOPT");
  ASSERT_GE(zulopt.size(), 772u + 600 * 360);
  EXPECT_EQ(get_u16le(zulopt.data() + 768), 600);
  EXPECT_EQ(get_u16le(zulopt.data() + 770), 360);
  // INTRO1A: two palettes, then a byte-run stream of exactly one view.
  std::span<const u8> intro = bank_get_item("INTRO1A");
  size_t i = 1536, pixels = 0;
  while (i < intro.size() && intro[i] != 0) {
    const int c = i8(intro[i++]);
    if (c < 0) {
      pixels += size_t(-c);
      i += size_t(-c);
    } else {
      pixels += size_t(c);
      i += 1;
    }
  }
  EXPECT_EQ(pixels, 600u * 360);
  ASSERT_LT(i, intro.size());
  // Pictures keep to their own colours 64..255, so text over them stays in
  // the system colours; their palettes repeat the system colours below 64.
  const u8* pic = zulopt.data() + 772;
  EXPECT_EQ(*std::min_element(pic, pic + 600 * 360), 64);
  font_table_load("MISC\\ZULFONT.FTI");
  EXPECT_EQ(std::memcmp(zulopt.data(), font_find("SYS_PAL"), 192), 0);

  // Each loading picture shows in big letters at (300, 40), three pixels a
  // font pixel, the number the campaign gives its level (the one its
  // briefing and its between-levels save are named by), not the number of
  // its directory: of the ten digits' glyphs, its own agrees best with where
  // the picture is in the letters' colours (224..244).
  const mkdata::PsfFont& font = mkdata::title_font();
  ASSERT_TRUE(font.ok());
  const auto agreement = [&font](const u8* p, i32 w, char digit) {
    int agree = 0;
    for (int y = 0; y < font.height; ++y)
      for (int x = 0; x < font.width; ++x) {
        const u8 c = p[size_t(40 + 3 * y + 1) * size_t(w) + size_t(300 + 3 * x + 1)];
        agree += font.pixel(u8(digit), x, y) == (c >= mkdata::PICTURE_ACCENT && c < mkdata::PICTURE_ACCENT + 21);
      }
    return agree;
  };
  for (int n = 1; n <= 8; ++n) {
    i32 w = 0, h = 0;
    u8* p = nullptr;
    std::array<u8, 768> pal{};
    readbin_image("MISC\\LOAD_" + std::to_string(n) + ".LBB", w, h, p, pal);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 200);
    const auto at = std::find(LevelTable.begin(), LevelTable.end(), n);
    char shown = '0';
    for (char d = '1'; d <= '9'; ++d)
      if (agreement(p, w, d) > agreement(p, w, shown)) shown = d;
    EXPECT_EQ(shown, char('1' + (at - LevelTable.begin()))) << "LOAD_" << n;
    MemFree(p);
  }
}

// A sound of the smaller traverse set: 8 bits at no more than 11025 Hz,
// each two frames of a faster one averaged, every channel on its own; kept
// data untouched.
TEST(SmallerSound, EightBitsAtMost11025Hz) {
  using mkdata::SoundItem;
  const std::vector<i16> stereo = {1000, -1000, 3000, -3000, 256, 512, 768, 1024, 5, 6};  // five frames
  const SoundItem wide{"W", 0, 100, mkdata::wave_image({16, 2, 22050}, mkdata::pcm16_bytes(stereo))};
  const SoundItem small = mkdata::smaller_sound(wide);
  EXPECT_EQ(small.name, "W");
  EXPECT_EQ(small.volume, 100);
  WaveHeader h;
  ASSERT_TRUE(wave_read_header(small.data, h));
  EXPECT_EQ(h.bits, 8);
  EXPECT_EQ(h.channels, 2);
  EXPECT_EQ(h.rate, 11025u);
  // (1000 + 3000) / 2 = 2000 -> 2000 >> 8 = 7; (-1000 - 3000) / 2 -> -8; 512 -> 2; 768 -> 3; the odd frame dropped.
  EXPECT_EQ(std::vector<u8>(h.data.begin(), h.data.end()), (std::vector<u8>{128 + 7, 128 - 8, 128 + 2, 128 + 3}));
  const SoundItem fast{"F", 0, 1, mkdata::wave_image({8, 1, 44100}, std::vector<u8>{100, 104, 120, 124, 7})};
  const SoundItem quarter = mkdata::smaller_sound(fast);
  ASSERT_TRUE(wave_read_header(quarter.data, h));
  EXPECT_EQ(h.rate, 11025u);
  EXPECT_EQ(std::vector<u8>(h.data.begin(), h.data.end()), std::vector<u8>{112});
  const SoundItem kept{"K", mkdata::SOUND_LIST_DATA, 0, {1, 2, 3}};
  EXPECT_EQ(mkdata::smaller_sound(kept).data, kept.data);
}

TEST_F(SampleDataTest, TheFrontEndsMoviesPlayEveryFrameAndItsBackdropsAreWholeViews) {
  bank_load("MISC\\OPTIONS.BNI");
  EXPECT_NE(bank_find("VANTORIC"), nullptr) << "the start-up sequence plays the logo movies";
  EXPECT_NE(bank_find("INTRO2"), nullptr);
  const std::span<const u8> zulopt = bank_get_item("ZULOPT");
  font_table_load("MISC\\ZULFONT.FTI");
  const u8* system_colours = reinterpret_cast<const u8*>(font_find("SYS_PAL"));
  for (const char* name :
       {"MISC/FLIC/ZUL12.FLC", "MISC/FLIC/TOLVA.FLC", "MISC/FLIC/OXU.FLC", "MISC/FLIC/ZULEND.FLC"}) {
    const std::string file = read_all(dir_ / name);
    FlicPlayer player;
    ASSERT_EQ(flic_open_memory({reinterpret_cast<const u8*>(file.data()), file.size()}, player, 0), FLIC_OK) << name;
    EXPECT_EQ(player.width, 600);
    EXPECT_EQ(player.height, 360);
    std::vector<u8> frame(600 * 360), previous;
    player.dest = frame.data();
    player.dest_pitch = 600;
    player.dest_size = frame.size();
    int changes = 0;
    while (!flic_finished(player)) {
      ASSERT_EQ(flic_next_frame(player), FLIC_OK) << name << " frame " << player.frame;
      changes += !previous.empty() && frame != previous;
      previous = frame;
    }
    EXPECT_GE(changes, player.frames / 2) << name << ": frames that move";
    if (std::string(name) == "MISC/FLIC/OXU.FLC") {
      // Its 64-level colours come back within the precision they keep.
      for (int i = 3; i < 192; ++i)
        ASSERT_NEAR(player.palette[size_t(i)], system_colours[i], 3) << name << ": the system colours, byte " << i;
    } else {
      EXPECT_EQ(std::memcmp(player.palette.data() + 3, system_colours + 3, 189), 0) << name << ": the system colours";
    }
    if (std::string(name) == "MISC/FLIC/ZUL12.FLC") {
      EXPECT_TRUE(std::equal(frame.begin(), frame.end(), zulopt.data() + 772)) << "it ends on the default picture";
    }
  }
  for (const char* name : {"MISC/VUDA_001.GIF", "MISC/VUDA_002.GIF"}) {
    GifImage image{};
    ASSERT_EQ(gif_load((dir_ / name).c_str(), image), GIF_OK) << name;
    EXPECT_EQ(image.width, 600);
    EXPECT_EQ(image.height, 360);
    EXPECT_EQ(std::memcmp(image.palette + 3, system_colours + 3, 189), 0) << name;
    gif_free(image);
  }
}

// Every palette of the set holds the desktop's 20 static colours in 0-9 and
// 246-255: a window shows the desktop's colours in those entries whatever
// the game's palette says, so a window and full screen show one picture.
TEST_F(SampleDataTest, EveryPaletteHoldsTheStaticColoursAtBothEnds) {
  static const u8 kStatic[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
  };
  // `colours` holds the palette from entry `first` on; entries below
  // `from` are left out (a palette whose entry 0 the loader clears). A
  // palette kept in 64 levels comes back within `slack` of each colour.
  auto check = [](const std::string& what, std::span<const u8> colours, int first, int from = 0, int slack = 0) {
    ASSERT_EQ(colours.size(), size_t(256 - first) * 3) << what;
    for (int k = 0; k < 20; ++k) {
      const int i = k < 10 ? k : 236 + k;
      if (i < std::max(first, from)) continue;
      const u8* c = colours.data() + 3 * (i - first);
      for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(c[ch], kStatic[k][ch], slack) << what << " entry " << i;
    }
  };
  font_table_load("MISC\\ZULFONT.FTI");
  check("SYS_PAL", {reinterpret_cast<const u8*>(font_find("SYS_PAL")), 768}, 0);
  check("the level palette", mkdata::sample_level_palette(), 0);
  auto items = [&](const char* bank, const std::vector<mkdata::NamedItem>& all, auto take) {
    for (const mkdata::NamedItem& item : all) take(std::string(bank) + " " + item.name, item.bytes);
  };
  items("STATS.BNI", mkdata::sample_stats_bank(), [&](const std::string& what, const mkdata::Bytes& b) {
    if (what.ends_with("PAL")) check(what, b, 0);
    if (what.ends_with("_MAP") || what.ends_with("INTRM")) check(what, std::span(b).first(768), 0);
  });
  items("STREAM.BNI", mkdata::sample_stream_bank(), [&](const std::string& what, const mkdata::Bytes& b) {
    if (what.ends_with(" PAL")) check(what, b, 64);
  });
  items("FALL", mkdata::sample_fall_bank(), [&](const std::string& what, const mkdata::Bytes& b) {
    if (what.ends_with("SPACEPAL")) check(what, b, 0);
    if (what.find("FALLP") != std::string::npos && what.find("FALLPU") == std::string::npos) check(what, b, 0, 1);
  });
  items("OPTIONS.BNI", mkdata::sample_options_bank(), [&](const std::string& what, const mkdata::Bytes& b) {
    if (what.ends_with("ZULOPT")) check(what, std::span(b).first(768), 0);
  });
  for (int n = 1; n <= 8; ++n) {
    const std::string name = "MISC/LOAD_" + std::to_string(n) + ".LBB", file = read_all(dir_ / name);
    ASSERT_GE(file.size(), 768u) << name;
    check(name, {reinterpret_cast<const u8*>(file.data()), 768}, 0);
  }
  for (const char* name :
       {"MISC/FLIC/ZUL12.FLC", "MISC/FLIC/TOLVA.FLC", "MISC/FLIC/OXU.FLC", "MISC/FLIC/ZULEND.FLC"}) {
    const std::string file = read_all(dir_ / name);
    FlicPlayer player;
    ASSERT_EQ(flic_open_memory({reinterpret_cast<const u8*>(file.data()), file.size()}, player, 0), FLIC_OK) << name;
    std::vector<u8> frame(600 * 360);
    player.dest = frame.data();
    player.dest_pitch = 600;
    player.dest_size = frame.size();
    ASSERT_EQ(flic_next_frame(player), FLIC_OK) << name;
    check(name, player.palette, 0, 0, std::string(name) == "MISC/FLIC/OXU.FLC" ? 3 : 0);
  }
  for (const char* name : {"MISC/VUDA_001.GIF", "MISC/VUDA_002.GIF"}) {
    GifImage image{};
    ASSERT_EQ(gif_load((dir_ / name).c_str(), image), GIF_OK) << name;
    check(name, {image.palette, 768}, 0);
    gif_free(image);
  }
}

TEST(SampleData, EveryByteIsTheSameEachTime) {
  TempDir a, b;
  std::string error;
  ASSERT_TRUE(mkdata::write_sample_data(a.path(), error)) << error;
  ASSERT_TRUE(mkdata::write_sample_data(b.path(), error)) << error;
  for (const char* f : {"MISC/ZULFONT.FTI", "MISC/OPTIONS.BNI", "MISC/LOAD_5.LBB", "MISC/FLIC/ZUL12.FLC",
                        "MISC/FLIC/TOLVA.FLC", "MISC/FLIC/OXU.FLC", "MISC/VUDA_001.GIF"})
    EXPECT_EQ(read_all(a / f), read_all(b / f)) << f;
}

// A fixture level written from a sample level's sources left unchanged is
// the sample level itself, byte for byte: a fixture differs from the
// campaign only in what its test changes.
TEST_F(SampleDataTest, ALevelWrittenAgainFromItsSourcesIsTheSampleLevel) {
  for (int n = 1; n <= 8; ++n) {
    std::string error;
    const auto files = mkdata::level_source_files(mkdata::sample_level_sources(n), error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(files.size(), 4u);
    for (const auto& [name, bytes] : files)
      EXPECT_EQ(read_all(dir_ / name), std::string(bytes.begin(), bytes.end())) << name;
  }
}

namespace {

// The loudest sample of a WAVE image the sound layer accepts; -1 when it
// refuses it.
int peak_of(std::span<const u8> image) {
  WaveHeader h;
  if (!wave_read_header(image, h)) return -1;
  int peak = 0;
  for (size_t i = 0; i + size_t(h.bits / 8) <= h.data.size(); i += size_t(h.bits / 8)) {
    const int v = h.bits == 8 ? (int(h.data[i]) - 128) * 256 : int(get_i16le(&h.data[i]));
    peak = std::max(peak, std::abs(v));
  }
  return peak;
}

}  // namespace

TEST_F(SampleDataTest, SoundsAreAudibleImagesTheSoundLayerAccepts) {
  font_table_load("MISC\\ZULFONT.FTI");
  const u8* click = reinterpret_cast<const u8*>(font_find("SND_PUSH"));
  EXPECT_GT(peak_of({click, size_t(font_table.payload + font_table.size - click)}), 8000);
  bank_load("MISC\\OPTIONS.BNI");
  EXPECT_GT(peak_of(bank_get_item("MAINSONG")), 8000);
  std::span<u8> list = readbin_file("MISC\\ZULSOUND.SNI");
  ASSERT_GE(list.size(), 20u + 2 * 24);
  EXPECT_EQ(get_u32le(list.data() + 16), 2u);
  for (int i = 0; i < 2; ++i) {
    const u8* r = list.data() + 20 + 24 * i;
    const std::string name(reinterpret_cast<const char*>(r));
    const u32 offset = get_u32le(r + 16), size = get_u32le(r + 20);
    ASSERT_TRUE(range_ok(offset, size, list.size())) << name;
    EXPECT_GT(peak_of(list.subspan(offset, size)), 8000) << name;
    EXPECT_EQ(get_u16le(r + 12), name == "OPTSONG" ? 3 : 0) << name;
  }
  MemFree(list.data());
  bank_load("MISC\\FINISH.BNI");
  for (const char* name : {"EXPLODE1", "DROP", "FLYBY", "ENDEXP", "DOGSHIP"})
    EXPECT_GT(peak_of(bank_get_item(name)), 8000) << name;
}

// The writers against hand-laid bytes, so that a writer and a loader that
// agree on a wrong layout cannot both pass.
TEST(Writers, LayOutTheFormatsByteForByte) {
  using mkdata::Bytes;
  struct Case {
    const char* what;
    Bytes got, want;
  } cases[] = {
      {"length prefix", mkdata::length_prefixed(Bytes{7, 8, 9}), {3, 0, 0, 0, 7, 8, 9}},
      {"data file name", mkdata::data_file_payload("LEVEL7O.MTO", Bytes{5}),
       {'L', 'E', 'V', 'E', 'L', '7', 'O', '.', 'M', 'T', 'O', 0, 0, 0, 0, 0, 5}},
      {"bank: count, 12-byte names, offsets from the payload start",
       mkdata::bank_payload({{"TWELVECHARSX", {1}}, {"B", {2, 3}}}),
       {2,   0,   0,   0,   'T', 'W', 'E', 'L', 'V', 'E', 'C', 'H', 'A', 'R', 'S', 'X', 36, 0, 0, 0,
        'B', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   37,  0,   0,   0,   1,   2, 3}},
      {"bank image item", mkdata::bank_image_item(2, 1, Bytes{4, 5}), {2, 0, 1, 0, 4, 5}},
      {"bank payload item", mkdata::bank_payload_item(Bytes{6}, 0x01020304), {4, 3, 2, 1, 6}},
      {"language file: count, 8-byte keys, offsets",
       mkdata::font_table_payload({{"LONGKEY8", mkdata::text_resource("hi")}, {"F", {9}}}),
       {2, 0, 0, 0, 'L', 'O', 'N', 'G', 'K', 'E', 'Y', '8', 28, 0, 0, 0,
        'F', 0, 0, 0, 0,   0,   0,   0,   31,  0,   0,   0,   'h', 'i', 0, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  // A proportional font: 256 offsets from the font's start, 0 for no glyph,
  // then i8 a, i8 b, u8 w and the rows.
  mkdata::PropFont font{};
  font['A'] = mkdata::PropGlyph{1, -1, 2, Bytes{3, 4}};
  const Bytes prop = mkdata::prop_font_resource(font);
  ASSERT_EQ(prop.size(), 1024u + 3 + 2);
  EXPECT_EQ(get_u32le(prop.data() + 4 * 'A'), 1024u);
  EXPECT_EQ(get_u32le(prop.data() + 4 * 'B'), 0u);
  EXPECT_EQ(Bytes(prop.begin() + 1024, prop.end()), (Bytes{1, 0xFF, 2, 3, 4}));

  // A palette image: 768 palette bytes, u16 width, u16 height, the rows.
  mkdata::Palette palette{};
  palette[0] = 11;
  palette[767] = 22;
  const Bytes image = mkdata::palette_image(palette, 258, 1, Bytes(258, 6));
  ASSERT_EQ(image.size(), 772u + 258);
  EXPECT_EQ(image[0], 11);
  EXPECT_EQ(image[767], 22);
  EXPECT_EQ(Bytes(image.begin() + 768, image.begin() + 772), (Bytes{2, 1, 1, 0}));
  EXPECT_EQ(image.back(), 6);
}

// The console font reader on small files of its own (read uncompressed as
// well), whole and damaged: a damaged header gives no font, never a crash.
TEST(ConsoleFont, ReadsGlyphsAndRefusesDamagedHeaders) {
  using mkdata::Bytes;
  // Version 2: two 8 x 2 glyphs, 'A' (top row 0x81) and 'B' (bottom row
  // 0x01), with a UTF-8 table.
  auto psf2 = [](u32 count, u32 height, u32 width) {
    ByteWriter w;
    for (u32 v : {0x864AB572u, 0u, 32u, 1u, count, 2u, height, width}) w.u32_(v);
    w.bytes(Bytes{0x81, 0x00, 0x00, 0x01});
    w.bytes(Bytes{'A', 0xFF, 'B', 0xFF});
    return w.out;
  };
  const Bytes whole = psf2(2, 2, 8);
  // Version 1: 256 glyphs of one row, no table (glyph n is code n).
  Bytes psf1 = {0x36, 0x04, 0x00, 0x01};
  for (int c = 0; c < 256; ++c) psf1.push_back(u8(c));

  TempDir dir;
  auto load = [&](const char* name, const Bytes& bytes) {
    EXPECT_TRUE(dir.write(name, bytes));
    return mkdata::psf_load(dir / name);
  };
  const mkdata::PsfFont v2 = load("v2.psf", whole);
  ASSERT_TRUE(v2.ok());
  EXPECT_TRUE(v2.pixel('A', 0, 0));
  EXPECT_TRUE(v2.pixel('A', 7, 0));
  EXPECT_FALSE(v2.pixel('A', 1, 0));
  EXPECT_TRUE(v2.pixel('B', 7, 1));
  EXPECT_FALSE(v2.has('C'));
  const mkdata::PsfFont v1 = load("v1.psf", psf1);
  ASSERT_TRUE(v1.ok());
  EXPECT_TRUE(v1.pixel(0x41, 1, 0));  // 0x41: bits 6 and 0
  EXPECT_FALSE(v1.pixel(0x41, 0, 0));

  struct Case {
    const char* what;
    Bytes bytes;
  } damaged[] = {
      {"width far too large", psf2(2, 2, 0x7FFFFFF9u)},
      {"height far too large", psf2(2, 0x40000000u, 8)},
      {"more glyphs than the file holds", psf2(5, 2, 8)},
      {"negative glyph count", psf2(0x80000000u, 2, 8)},
      {"header cut short", Bytes(whole.begin(), whole.begin() + 20)},
      {"version 1 cut short", Bytes(psf1.begin(), psf1.end() - 1)},
      {"not a font", Bytes(64, 7)},
  };
  for (const Case& c : damaged) EXPECT_FALSE(load("bad.psf", c.bytes).ok()) << c.what;
  EXPECT_FALSE(mkdata::psf_load(dir / "missing.psf").ok());
}
