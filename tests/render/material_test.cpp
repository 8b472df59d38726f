/*
 * Checks how a material image in memory becomes a list of Material records, how names are found
 * across the main and overlay lists, and how delta animations rewrite pixels in place.
 * fixture_entries describes the materials, mkdata turns them into bytes, LoadedImage adds the
 * padding, and build_materials fills the list, normally in the global materials state. Records can
 * point into the image, so its memory must outlive them. Bad data is expected to end the program,
 * so those cases run as death tests in a child process. The last tests take the same path from
 * files.
 */
#include "render/material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "d3d/texture.h"
#include "mkdata/material_writer.h"
#include "raster_support.h"
#include "render/delta_anim.h"
#include "shell/bytes.h"
#include "shell/data_fixture.h"
#include "shell/memory/mem_heap.h"
#include "shell/program.h"

using namespace raster_test;

namespace {

// Only the low eight bits of an exit status reach the parent process: 999 arrives as 231.
constexpr int EXIT_BAD_DATA = 999 & 0xFF;

// Pixel i is seed + 7i in eight bits, so picture(32, 1) begins 1, 8, 15. The first byte is the
// seed itself, which is enough to tell textures apart.
std::vector<u8> picture(int n, u8 seed) {
  std::vector<u8> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = u8(seed + i * 7);
  return p;
}

// An image loaded into memory with the loaders' padding around it.
struct LoadedImage {
  // The spans point into memory's buffer. A copy of this struct would still refer to the
  // original's buffer, so it must not outlive the original.
  std::vector<u8> memory;
  std::span<u8> image, owned;
  explicit LoadedImage(const std::vector<u8>& bytes) : memory(bytes.size() + 2 * MATERIAL_IMAGE_PAD, 0) {
    std::memcpy(memory.data() + MATERIAL_IMAGE_PAD, bytes.data(), bytes.size());
    // image covers the file's bytes alone, while owned covers the padding on both sides too: the
    // first bounds what the data may refer to, the second what may be read.
    image = {memory.data() + MATERIAL_IMAGE_PAD, bytes.size()};
    owned = memory;
  }
};

// The four seeds differ, so any two frames differ in every byte and a frame applied by mistake or
// left out shows.
std::vector<std::vector<u8>> anim_pictures() { return {picture(32, 1), picture(32, 50), picture(32, 99), picture(32, 150)}; }

std::vector<mkdata::MaterialEntry> fixture_entries() {
  using namespace mkdata;
  std::vector<MaterialEntry> e;
  e.push_back(plain_material("PLAIN", 37));
  e.push_back(texture_material("T64", 0, 64, 64, picture(64 * 64, 3), 12.5f, 0.75f));
  e.push_back(texture_material("T6432", MATERIAL_WRAP, 64, 32, picture(64 * 32, 5)));
  e.push_back(texture_material("T100X10", MATERIAL_KEY, 100, 10, picture(1000, 9)));
  MaterialEntry anim = texture_material("ANIM", FRAMED | MATERIAL_KEY, 8, 4, anim_pictures()[0]);
  anim.texture.frames = 4;
  // Only the first picture is stored whole; the other frames follow its pixels as changes from one
  // picture to the next.
  anim.texture.after = delta_animation(anim_pictures());
  e.push_back(anim);
  // Must stay last: the tests rely on this texture lying at the very end of the image, where its
  // mask reaches far past its 4097 bytes.
  e.push_back(texture_material("WIDE", 0, 4097, 1, picture(4097, 11)));
  return e;
}

class Materials : public LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    materials = MaterialState{};
  }
  // materials_reset comes first because it still goes through the list to give back textures; the
  // list's own memory is freed after that. installed_ holds the pointer since the reset, or a
  // test, may clear the one in materials.
  void TearDown() override {
    materials_reset();
    if (installed_) MemFree(installed_);
    LoggedTest::TearDown();
  }
  // A member, so the image lives until after TearDown, as long as the materials that point into
  // it.
  LoadedImage loaded{mkdata::material_image("FIXTURE.MTI", fixture_entries())};
  void install() {
    build_materials(loaded.image, materials.main_count, materials.main_list, nullptr, "FIX", loaded.owned);
    installed_ = materials.main_list;
  }
  Material* installed_ = nullptr;
};

TEST_F(Materials, EntriesBecomeMaterialsWithTheirMasks) {
  install();
  ASSERT_EQ(materials.main_count, 6);
  struct Want {
    const char* name;
    i32 log2_width, width, height;
    u32 flags, u_mask, v_mask;
  };
  // The u mask covers a power of two: width 100 takes 128 columns, so log2 7 and 0x7F. Width 4097
  // stops at 12 bits. The v mask sits above it: 64 rows give 0x3F << 6 = 0xFC0, and heights 1, 4
  // and 10 all get 16 rows, 0xF. ANIM carries its frame count, 4, in the upper half of its flags.
  // A plain material has width 0 and keeps its number in height.
  const Want wants[] = {
      {"PLAIN", 0, 0, 37, MATERIAL_PLAIN, 0, 0},
      {"T64", 6, 64, 64, 0, 0x3F, 0xFC0},
      {"T6432", 6, 64, 32, MATERIAL_WRAP, 0x3F, 0x7C0},
      {"T100X10", 7, 100, 10, MATERIAL_KEY, 0x7F, 0xFu << 7},
      {"ANIM", 3, 8, 4, (4u << 16) | MATERIAL_KEY, 0x7, 0xFu << 3},
      {"WIDE", 12, 4097, 1, 0, 0xFFF, 0xFu << 12},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    Material* m = material_get(w.name);
    EXPECT_EQ(m->log2_width, w.log2_width);
    EXPECT_EQ(m->width, w.width);
    EXPECT_EQ(m->height, w.height);
    EXPECT_EQ(m->flags, w.flags);
    EXPECT_EQ(m->u_mask, w.u_mask);
    EXPECT_EQ(m->v_mask, w.v_mask);
    if (w.flags == MATERIAL_PLAIN) {
      EXPECT_EQ(m->pixels, nullptr);
      continue;
    }
    EXPECT_EQ(m->inverse_u_mask, ~w.u_mask);
    // Every offset the wrap mask reaches is readable memory, and the pixels
    // are the file's.
    EXPECT_LE(m->texel_lo, 0);
    // texel_hi has to exceed the largest offset the masks allow: for WIDE that is 0xFFF | 0xF000 =
    // 65535. Both sides are widened so a signed value is not compared with an unsigned one.
    EXPECT_GT(i64(m->texel_hi), i64(m->u_mask | m->v_mask));
    EXPECT_EQ(m->pixels[0], picture(1, std::string_view(w.name) == "T64"     ? 3
                                        : std::string_view(w.name) == "T6432" ? 5
                                        : std::string_view(w.name) == "T100X10" ? 9
                                        : std::string_view(w.name) == "ANIM"   ? 1
                                                                                : 11)[0]);
  }
  EXPECT_EQ(material_get("T64")->detail_threshold1, 12.5f);
  EXPECT_EQ(material_get("T64")->detail_threshold2, 0.75f);
  // The texture at the very end of the image, whose mask reaches far past
  // it, reads from a copy of its own.
  Material* wide = material_get("WIDE");
  EXPECT_FALSE(wide->pixels >= loaded.owned.data() && wide->pixels < loaded.owned.data() + loaded.owned.size());
  EXPECT_EQ(0, std::memcmp(wide->pixels, picture(4097, 11).data(), 4097));
  // The others point into the image.
  EXPECT_EQ(material_get("T64")->pixels, loaded.image.data() + 20 + 6 * 24 + 4);
}

TEST_F(Materials, LookupsSearchTheMainListThenTheOverlayList) {
  install();
  // The overlay's T64 is plain and would have width 0, so finding 64 below shows which list was
  // searched first.
  LoadedImage overlay{mkdata::material_image("OV", {mkdata::plain_material("OVER", 9), mkdata::plain_material("T64", 8)})};
  build_overlay_materials(overlay.image, nullptr, overlay.owned);
  EXPECT_EQ(find_material("OVER")->height, 9);
  EXPECT_EQ(find_material("T64")->width, 64);  // main list first
  EXPECT_EQ(find_material("NOPE"), nullptr);
  EXPECT_NE(log().find("Texture NOPE not in material list"), std::string::npos);

  // 10-byte names; a missing one gives none, logged only by the warning form.
  std::vector<u8> names(40, 0);
  std::memcpy(&names[0], "OVER", 4);
  std::memcpy(&names[10], "MISSING", 7);
  std::memcpy(&names[20], "T6432", 5);
  std::memcpy(&names[30], "T6432XXXXX", 10);  // 10 characters, no terminator
  Material** table = nullptr;
  lookup_materials_quiet(4, names, &table);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0]->height, 9);
  EXPECT_EQ(table[1], nullptr);
  EXPECT_EQ(table[2]->width, 64);
  // The name fills its slot, so the lookup must stop after 10 characters, and it must not accept
  // T6432 as a match for its beginning.
  EXPECT_EQ(table[3], nullptr);
  EXPECT_EQ(log().find("MISSING"), std::string::npos);
  lookup_materials_warn(4, names, &table);
  EXPECT_NE(log().find("Texture MISSING not in material list"), std::string::npos);
  MemFree(table);
  table = nullptr;

  // Starts as a non-null pointer that is never followed, so the null below can only come from the
  // call.
  Material** none = reinterpret_cast<Material**>(&names);
  lookup_materials_quiet(0, names, &none);
  EXPECT_EQ(none, nullptr);

  // With no main list every entry is none, without searching.
  materials.main_count = 0;
  lookup_materials_warn(3, names, &table);
  // Slot 0 is OVER, which the overlay list still holds; an empty main list gives none even so.
  EXPECT_EQ(table[0], nullptr);
  EXPECT_EQ(table[2], nullptr);
  MemFree(table);
  overlay_materials_free();
  EXPECT_EQ(materials.overlay_list, nullptr);
}

// find_material returns null for an unknown name, whereas material_get ends the program, so its
// callers can use the result unchecked.
TEST_F(Materials, MissingMaterialByNameIsFatal) {
  install();
  EXPECT_EXIT(material_get("NOPE"), ::testing::ExitedWithCode(EXIT_BAD_DATA), "Error finding NOPE");
}

TEST_F(Materials, BrokenImagesStopTheProgram) {
  std::vector<u8> good = mkdata::material_image("BAD.MTI", fixture_entries());
  auto with = [&](auto change) {
    std::vector<u8> b = good;
    change(b);
    return b;
  };
  // Within an entry the two detail thresholds are at + 12 and + 16 and the texture offset at + 20.
  const size_t t64 = 20 + 24;  // second entry
  // Each case breaks one thing in a good image. A height or width of 60000 asks for 3,840,000
  // pixels. The huge offset aims at 32-bit sums: 0xFFFFFFF0 plus 4 header bytes and 4096 pixels
  // wraps to 4084, which would look like a place inside the file.
  const std::vector<std::pair<const char*, std::vector<u8>>> cases = {
      {"shorter than its header", std::vector<u8>(good.begin(), good.begin() + 18)},
      {"count beyond the entries", with([](auto& b) { put_u32le(&b[16], 1000); })},
      {"entry table cut", std::vector<u8>(good.begin(), good.begin() + 20 + 24 * 3)},
      {"texture offset past the end", with([&](auto& b) { put_u32le(&b[t64 + 20], u32(b.size())); })},
      {"texture header past the end", with([&](auto& b) { put_u32le(&b[t64 + 20], u32(b.size() - 2)); })},
      {"pixels past the end", with([&](auto& b) { put_u16le(&b[get_u32le(&b[t64 + 20]) + 2], 60000); })},
      {"huge offset", with([&](auto& b) { put_u32le(&b[t64 + 20], 0xFFFFFFF0u); })},
      {"detail threshold not a number", with([&](auto& b) { put_f32le(&b[t64 + 12], NAN); })},
      {"detail threshold infinite", with([&](auto& b) { put_f32le(&b[t64 + 16], -INFINITY); })},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    LoadedImage image(bytes);
    // Left unset, because the call is expected to exit before anything reads them.
    i32 count;
    Material* list;
    EXPECT_EXIT(build_materials(image.image, count, list, nullptr, "BAD.MTI", image.owned),
                ::testing::ExitedWithCode(EXIT_BAD_DATA), "Error in data in BAD.MTI");
  }
}

TEST_F(Materials, EmptyFileGivesNoList) {
  LoadedImage image(mkdata::material_image("EMPTY", {}));
  // Both start with wrong values, so the call must write them even when there is nothing to build.
  i32 count = 5;
  Material* list = reinterpret_cast<Material*>(&count);
  build_materials(image.image, count, list, nullptr, "EMPTY", image.owned);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, nullptr);
}

// The animation's position is a float straight after the pixels, in the image itself, so it lasts
// from one call to the next.
f32 stored_position(const Material& m) { return get_f32le(m.pixels + m.width * m.height); }

// 4 frames standing at 0.0: position 5.5 wraps to 1.5 and applies frame 0
// only; 3.2 then applies frames 1 and 2; a relative 1.0 passes frame 3 back
// to the first picture.
TEST_F(Materials, DeltaAnimationAppliesEveryFramePassed) {
  install();
  Material& m = *material_get("ANIM");
  const auto pics = anim_pictures();
  auto shows = [&](int f) { return std::memcmp(m.pixels, pics[size_t(f)].data(), 32) == 0; };
  ASSERT_TRUE(shows(0));
  // The second argument chooses the meaning of the third: 0 for an absolute position, 1 for a step
  // from the stored one.
  delta_anim_advance(m, 0, 5.5f);
  EXPECT_TRUE(shows(1));
  EXPECT_EQ(stored_position(m), 1.5f);
  delta_anim_advance(m, 0, 3.2f);
  EXPECT_TRUE(shows(3));
  EXPECT_EQ(stored_position(m), 3.2f);
  delta_anim_advance(m, 1, 1.0f);
  EXPECT_TRUE(shows(0));
  // 3.2 + 1.0 wraps to 0.2 with rounding, so this one is compared with a tolerance; 1.5 above is
  // exact in binary.
  EXPECT_NEAR(stored_position(m), 0.2f, 1e-6);
  delta_anim_advance(m, 0, -0.5f);  // wraps to 3.5: frames 0, 1 and 2
  EXPECT_TRUE(shows(3));
}

// A Direct3D texture made from the animated pixels is made again when a
// frame changes them, and left alone when none does.
TEST_F(Materials, DeltaAnimationRemakesTheTexture) {
  install();
  Material& m = *material_get("ANIM");
  const auto saved = std::make_unique<TextureState>(d3d_textures);
  texture_pool_init();
  d3d_textures.TextureFormatMask = TFM_8BIT;
  texture_acquire(m);
  ASSERT_NE(m.texture, nullptr);
  // The number is only a marker: it survives while the record is left alone, and a remade texture
  // starts again at 0.
  m.texture->stamp = 7;  // as if uploaded and used
  delta_anim_advance(m, 0, 0.5f);  // still frame 0
  EXPECT_EQ(m.texture->stamp, 7u);
  delta_anim_advance(m, 0, 1.5f);
  ASSERT_NE(m.texture, nullptr);
  EXPECT_EQ(m.texture->stamp, 0u);
  EXPECT_EQ(m.texture->pixels, m.pixels);
  texture_release(m);
  d3d_textures = *saved;
}

// d3dgame: every textured Material of both lists has its Direct3D texture
// from the moment it is built, and gives it back with its list.
TEST_F(Materials, Direct3DTexturesLiveWithTheirLists) {
  const auto saved = std::make_unique<TextureState>(d3d_textures);
  texture_pool_init();
  d3d_textures.TextureFormatMask = TFM_8BIT;
  // Set before install, because the textures are made while the list is built.
  running_program = Program::d3dgame;
  install();
  LoadedImage overlay{mkdata::material_image("OV", {mkdata::plain_material("OVER", 9),
                                                    mkdata::texture_material("OWALL", 0, 16, 16, picture(256, 2))})};
  build_overlay_materials(overlay.image, nullptr, overlay.owned);
  for (const Material& m : material_list_get()) EXPECT_EQ(m.texture != nullptr, m.pixels != nullptr) << m.name;
  EXPECT_EQ(materials.overlay_list[0].texture, nullptr);
  Material& owall = materials.overlay_list[1];
  ASSERT_NE(owall.texture, nullptr);
  EXPECT_EQ(owall.texture->pixels, owall.pixels);
  // Kept aside because the reset clears the state. The records stay readable until TearDown frees
  // them.
  Material* main = materials.main_list;
  const i32 count = materials.main_count;
  overlay_materials_free();
  materials_reset();
  for (i32 i = 0; i < count; ++i) EXPECT_EQ(main[i].texture, nullptr) << main[i].name;
  // Every texture record is back on the free list.
  int free_records = 0;
  // Counting the free list finds a texture that was never returned, even one that no material
  // refers to any longer.
  for (Texture* t = d3d_textures.free_list; t; t = t->next) ++free_records;
  EXPECT_EQ(free_records, TEXTURE_POOL_SIZE);
  // Program and texture state are global; later tests would otherwise build their lists with
  // textures.
  running_program = Program::swgame;
  d3d_textures = *saved;
}

TEST_F(Materials, DeltaAnimationWithoutFramesDoesNothing) {
  install();
  Material& m = *material_get("T64");
  std::vector<u8> before(m.pixels, m.pixels + 64 * 64);
  delta_anim_advance(m, 0, 2.0f);
  EXPECT_EQ(0, std::memcmp(before.data(), m.pixels, before.size()));
}

TEST_F(Materials, BrokenDeltaFramesStopTheProgram) {
  using namespace mkdata;
  // after is placed behind the 32 pixels, where the position, the offset table and the frame data
  // are read from.
  auto with_after = [](std::vector<u8> after) {
    MaterialEntry e = texture_material("BROKEN", FRAMED, 8, 4, picture(32, 1));
    e.texture.frames = 2;
    e.texture.after = std::move(after);
    return material_image("B", {e});
  };
  ByteWriter run_past;  // frame 0 writes 8 bytes at group 7 of an 8-group picture
  run_past.f32_(0.0f);
  // Offsets count from the table, which is 16 bytes long: the run list starts at 16 and, being 5
  // bytes, ends at 21, where the data starts.
  run_past.u32_(16), run_past.u32_(16), run_past.u32_(21), run_past.u32_(21);
  // Skips 7 groups of 4 bytes, then one run of 2 groups, which would write bytes 28 to 35 of a
  // 32-byte picture.
  run_past.u16_(7), run_past.u16_(1), run_past.u8_(2);
  run_past.zeros(8);
  ByteWriter offsets_past;
  offsets_past.f32_(0.0f);
  offsets_past.u32_(500), offsets_past.u32_(500), offsets_past.u32_(0), offsets_past.u32_(0);
  ByteWriter table_cut;
  table_cut.f32_(0.0f);
  table_cut.u32_(0);
  for (auto* w : {&run_past, &offsets_past, &table_cut}) {
    LoadedImage image(with_after(w->out));
    i32 count;
    Material* list;
    // Building succeeds, since the frame data is not examined until an advance passes frame 0.
    build_materials(image.image, count, list, nullptr, "B", image.owned);
    EXPECT_EXIT(delta_anim_advance(list[0], 0, 1.0f), ::testing::ExitedWithCode(EXIT_BAD_DATA),
                "Error in data in BROKEN");
    MemFree(list);
  }
}

TEST(DeltaFrame, RunsStayInsideTheirSpans) {
  std::vector<u8> dest(16, 0), data = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* what;
    std::vector<u8> runs;
    bool ok;
    std::vector<u8> after;
  };
  // A run list is a 16-bit skip, a 16-bit number of runs, then one-byte lengths that alternate
  // copy and skip, all in groups of 4 bytes. In the first case 1, 2, then 1, 1, 1 leaves bytes 0
  // to 3, copies four, leaves four and copies four. Skipping 3 and copying 2 passes the 4 groups
  // of the destination; copying 3 needs 12 bytes of the 8 given; the last list announces two runs
  // but holds one length.
  const Case cases[] = {
      {"skip 1, copy 1, skip 1, copy 1", {1, 0, 2, 0, 1, 1, 1}, true, {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8}},
      {"no runs", {0, 0, 0, 0}, true, std::vector<u8>(16, 0)},
      {"run past the destination", {3, 0, 1, 0, 2}, false, {}},
      {"run longer than the data", {0, 0, 1, 0, 3}, false, {}},
      {"run list cut", {0, 0, 2, 0, 1}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(dest.begin(), dest.end(), 0);
    EXPECT_EQ(delta_frame_apply(dest, c.runs, data), c.ok);
    // After a refusal the destination's contents are left open; only the result is checked.
    if (c.ok) {
      EXPECT_EQ(dest, c.after);
    }
  }
}

}  // namespace

namespace {

class MaterialFiles : public DataFixture {
 protected:
  void TearDown() override {
    // The reset comes before the base fixture's cleanup, while the loaded lists can still be
    // walked.
    materials_reset();
    DataFixture::TearDown();
  }
};

TEST_F(MaterialFiles, LoadsTheMainListFromAFile) {
  ASSERT_TRUE(data_.write("STREAM/STREAM.MTI", mkdata::material_file("STREAM.MTI", fixture_entries())));
  load_materials("STREAM\\STREAM.MTI", pool_level_alloc);
  EXPECT_EQ(materials.main_count, 6);
  // file_image is the start of the image proper, so the same offsets hold as for an image built in
  // memory.
  EXPECT_EQ(materials.file_image + 20 + 6 * 24 + 4, material_get("T64")->pixels);
  EXPECT_EQ(materials.overlay_list, nullptr);
  // The last texture's mask reaches 4 KB of zeroed padding behind the image.
  const Material* wide = material_get("WIDE");
  EXPECT_GE(i64(wide->texel_hi), i64(wide->u_mask | wide->v_mask) + 1);

  ASSERT_TRUE(data_.write("TRAVERSE/LEVEL3/LEVEL3S.MTI", mkdata::material_file("LEVEL3S.MTI", {mkdata::plain_material("ONLY", 4)})));
  load_materials_level("TRAVERSE\\LEVEL3\\LEVEL3S.MTI", "TLEVEL.MTI", pool_level_alloc);
  // A second load replaces the main list instead of adding to it: six entries become one.
  EXPECT_EQ(materials.main_count, 1);
  EXPECT_EQ(material_get("ONLY")->height, 4);
}

TEST_F(MaterialFiles, BrokenFilesStopTheProgram) {
  std::vector<u8> file = mkdata::material_file("CUT.MTI", fixture_entries());
  file.resize(file.size() - 1);
  put_u32le(file.data(), u32(file.size() - 4));  // the length prefix agrees, the last texture is cut
  ASSERT_TRUE(data_.write("CUT.MTI", file));
  EXPECT_EXIT(load_materials("CUT.MTI", pool_level_alloc), testing::ExitedWithCode(EXIT_BAD_DATA),
              "Error in data in CUT.MTI");
  // A missing file ends with the same exit code as bad data, so only the message tells the two
  // apart.
  EXPECT_EXIT(load_materials("NONE.MTI", pool_level_alloc), testing::ExitedWithCode(EXIT_BAD_DATA),
              "Error opening/accessing NONE.MTI");
}

}  // namespace
