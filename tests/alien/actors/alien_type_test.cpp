// Alien types: the enemy table from the command file's model data, clones
// with their own vertices, types resolved from the overlay, box types and
// model data that does not fit its bytes.
#include "alien/actors/alien_type.h"

#include <cmath>
#include <cstring>

#include "alien/actors/overlay_directory.h"
#include "alien/alien_fixture.h"
#include "render/overlay.h"
#include "shell/bytes.h"

namespace {

using mkdata::box_part;
using mkdata::ModelSource;

// The parts cover the cases the loader tells apart: a body, two heads of the same name, and legs
// with a pivot and a negative face code. Codes from 0 up index the material names, and ARMOUR_001
// fills its ten-byte field with no terminator.
ModelSource soldier() {
  ModelSource m;
  m.materials = {"SKIN", "ARMOUR_001"};
  m.parts = {box_part("XG1_BODY", {-1, -1, 0}, {1, 1, 4}, 1), box_part("XG1_HEAD", {-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}, 0),
             box_part("LEGS", {-1, -1, -3}, {1, 1, 0}, -5), box_part("XG1_HEAD", {0, 0, 5}, {1, 1, 6}, 0)};
  m.parts[2].pivot = {7, 8, 9};
  m.ref_points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  return m;
}

// With no part names there is nothing to recognise a body by, which gives NO_BODY_PART.
ModelSource unnamed_box() {
  ModelSource m;
  m.named = false;
  m.materials = {"FIRE"};
  m.parts = {box_part("", {0, 0, 0}, {2, 2, 2}, 0)};
  return m;
}

// Each test runs on a fresh heap and must leave it empty, so a test has to free every clone or box
// type it makes; the table entries are released by the base class.
class AlienTypeTest : public AlienTest {
 protected:
  void SetUp() override {
    AlienTest::SetUp();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
  }
  // The overlay may point at a payload local to the test, so it is dropped first. The allocation
  // count is read after the base class has released the table and before the heap is forgotten.
  void TearDown() override {
    overlay = OverlayState{};
    AlienTest::TearDown();
    EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
    mem_heap_forget();
  }
  // A command file whose type table holds these types, set up as at level load.
  void load_types(std::vector<mkdata::CmiEnemyType> types, i32 limit = ENEMY_TABLE_SIZE) {
    mkdata::CommandFileSource s;
    s.base_name = "TYPES.CMI";
    s.enemy_types = std::move(types);
    load(s);
    // The type table is passed as an offset into the image, so the file has to be loaded and
    // current before this call. Variants are linked last because they are looked up among the
    // entries' names.
    setup_enemy_table(image_, "TYPES.CMI", u32(cmi_enemy_types() - image_.data()), enemy_table.entries, limit);
    enemy_table_link_variants();
  }
  AlienType& entry(int i) { return enemy_table.entries[size_t(i)]; }
};

TEST_F(AlienTypeTest, TheTableHoldsEachTypesModel) {
  load_types({{"EXPLODE", model_data(unnamed_box())}, {"XG", model_data(soldier())}, {"XF", {}}});
  EXPECT_STREQ(entry(0).name, "EXPLODE");
  EXPECT_EQ(entry(0).part_count, 1);
  EXPECT_STREQ(entry(0).parts[0].name, "");
  EXPECT_EQ(entry(0).body_part, NO_BODY_PART);
  EXPECT_EQ(entry(0).no_model, 0);

  const AlienType& xg = entry(1);
  ASSERT_EQ(xg.part_count, 4);
  EXPECT_EQ(xg.body_part, 0);
  // One bit per part: both parts named XG1_HEAD, 1 and 3, give 2 + 8.
  EXPECT_EQ(xg.head_parts, 0b1010u);
  EXPECT_STREQ(xg.parts[2].name, "LEGS");
  EXPECT_EQ(xg.parts[2].pivot[1], 8.0f);
  EXPECT_EQ(xg.parts[2].vertex_count, 8);
  EXPECT_EQ(xg.parts[2].face_count, 12);
  EXPECT_EQ(xg.parts[2].faces[0].code, -5);
  EXPECT_EQ(xg.parts[1].vertices[7][2], 5.0f);
  const f32 bounds[6] = {-1, -1, -3, 1, 1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(xg.parts[2].bounds[k], bounds[k]) << k;
  EXPECT_EQ(xg.material_count, 2);
  // Names lie in ten-byte slots, so the second starts at byte 10. It is read by length because no
  // zero ends it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(xg.material_names) + 10, 10), std::string("ARMOUR_001"));
  EXPECT_EQ(xg.ref_points[2][0], 7.0f);
  // The source has three points; the slots after them stay zero.
  EXPECT_EQ(xg.ref_points[3][0], 0.0f);

  EXPECT_EQ(entry(2).no_model, 1);
  EXPECT_EQ(entry(2).parts, nullptr);
}

// A variant's name is the type's name plus exactly one D. XGD appears twice and the first wins;
// XFDD is no variant of XF, and XGD has none because there is no XGDD.
TEST_F(AlienTypeTest, VariantsAreTheFirstEntryNamedWithD) {
  load_types({{"XG", {}}, {"XGD", {}}, {"XF", {}}, {"XGD", {}}, {"XFDD", {}}});
  EXPECT_EQ(entry(0).variant, &entry(1));
  EXPECT_EQ(entry(1).variant, nullptr);
  EXPECT_EQ(entry(2).variant, nullptr);
}

TEST_F(AlienTypeTest, LimitsCutTheTableAndTheReferencePoints) {
  std::vector<mkdata::CmiEnemyType> types;
  // Of 83 types the first 80 are kept in order, so T79 sits in entry 79 and the rest are logged as
  // overflow.
  for (int i = 0; i < 83; ++i) types.push_back({"T" + std::to_string(i), {}});
  ModelSource many = soldier();
  many.ref_points.assign(11, {5, 5, 5});
  // The eighth point differs from the other ten, to show that it is the one kept in slot 7.
  many.ref_points[7] = {8, 8, 8};
  types[3].model = model_data(many);
  load_types(types);
  EXPECT_TRUE(logged("Overflowed enemy table"));
  EXPECT_STREQ(entry(79).name, "T79");
  EXPECT_TRUE(logged("Too many reference points for T3"));
  EXPECT_EQ(entry(3).ref_points[7][0], 8.0f);
}

// Animation writes into an alien's vertices, so two aliens of one type need separate copies. Faces
// and materials are the entry's own pointers, so a clone relies on its entry staying loaded.
TEST_F(AlienTypeTest, AClonesVerticesAreItsOwn) {
  load_types({{"XG", model_data(soldier())}});
  AlienType* a = alien_type_clone(entry(0));
  AlienType* b = alien_type_clone(entry(0));
  ASSERT_TRUE(a && b);
  const_cast<f32(*)[3]>(a->parts[1].vertices)[0][0] = 99.0f;
  EXPECT_EQ(entry(0).parts[1].vertices[0][0], -0.5f);
  EXPECT_EQ(b->parts[1].vertices[0][0], -0.5f);
  EXPECT_EQ(a->parts[1].faces, entry(0).parts[1].faces);  // faces are shared
  EXPECT_EQ(a->materials, entry(0).materials);
  EXPECT_STREQ(a->parts[3].name, "XG1_HEAD");
  alien_type_free(a);
  alien_type_free(b);
}

// An overlay entry payload whose section holds one animation and one model.
mkdata::Bytes overlay_payload(const mkdata::Bytes& model, const char* model_name) {
  ByteWriter w;
  // The offset counts from the end of its own four bytes: 4 + 8 = 12.
  w.u32_(8);  // the section starts at 12
  w.zeros(8);
  const size_t section = w.size();
  w.u32_(1);  // animations
  w.u32_(1);  // models
  w.u32_(0);  // sounds
  w.name("WALK", 8);
  // Offsets in the directory count from the section's start: 12 bytes of counts and two entries of
  // 12 bytes put the animation at 36. Its record is 4 bytes long, so the model follows at 40.
  w.u32_(36);
  w.name(model_name, 8);
  w.u32_(40);
  EXPECT_EQ(w.size() - section, 36u);
  w.u32_(0xA5A5A5A5);  // the animation record
  w.bytes(model);
  return w.out;
}

TEST_F(AlienTypeTest, ModelLessTypesTakeTheirModelFromTheOverlay) {
  load_types({{"XG", {}}, {"XF", {}}});
  EXPECT_EQ(alien_type_clone(entry(1)), nullptr);
  EXPECT_EQ(alien_type_clone(entry(1)), nullptr);
  const std::string log = log_text();
  // Different first and last positions mean the message is there twice: each failed clone logs
  // again. Had it not been logged at all, both searches would return npos and the check would
  // fail.
  EXPECT_NE(log.find("Failed to resolve overlay alien XF"), log.rfind("Failed to resolve overlay alien XF"));

  mkdata::Bytes payload = overlay_payload(model_data(soldier()), "XF");
  overlay.buffer = payload.data();
  overlay.write_pos = payload.data() + payload.size();
  overlay.entry = "ROOM1";
  // The same entry failed twice above, so a failure is not remembered and a later overlay can
  // still supply the model.
  AlienType* clone = alien_type_clone(entry(1));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->part_count, 4);
  EXPECT_EQ(entry(1).part_count, 4);  // the entry keeps the model for later clones
  EXPECT_EQ(overlay_entry_find("WALK"), payload.data() + 12 + 36);
  EXPECT_EQ(overlay_entry_find("XF"), nullptr);  // models are not animations
  // The overlay holds a model for XF only, so XG still cannot be cloned.
  EXPECT_EQ(alien_type_clone(entry(0)), nullptr);
  alien_type_free(clone);
}

TEST_F(AlienTypeTest, BoxTypesHaveEightCornersAndTwelveFaces) {
  AlienType* t = alien_type_create("A_VERY_LONG_NAME", 2, 4, 6);
  // The type name is cut to 8 characters and the part name to 11.
  EXPECT_STREQ(t->name, "A_VERY_L");
  EXPECT_STREQ(t->parts[0].name, "A_VERY_LONG");
  ASSERT_EQ(t->part_count, 1);
  const ModelPart& p = t->parts[0];
  EXPECT_EQ(p.vertex_count, 8);
  EXPECT_EQ(p.face_count, 12);
  // The sizes 2, 4 and 6 are halved about the centre, so the corners lie at 1, 2 and 3 either way.
  // Corner 5, binary 101, has x and z high and y low.
  EXPECT_EQ(p.vertices[5][0], 1.0f);
  EXPECT_EQ(p.vertices[5][1], -2.0f);
  EXPECT_EQ(p.vertices[5][2], 3.0f);
  EXPECT_EQ(p.faces[11].vertex[0], 5);
  EXPECT_EQ(p.faces[11].code, BOX_TYPE_CODE);
  EXPECT_EQ(p.bounds[0], -1.0f);
  EXPECT_EQ(p.bounds[5], 3.0f);
  EXPECT_EQ(t->materials, nullptr);
  EXPECT_EQ(t->variant, nullptr);
  alien_type_free(t);
}

// Each case breaks one thing, either in the source before it is written or in the finished bytes.
// Indices are the first ones out of range: vertex 8 of 8 and material 2 of 2.
TEST_F(AlienTypeTest, BrokenModelDataIsBadData) {
  struct Case {
    const char* what;
    void (*model)(ModelSource& m);
    void (*data)(mkdata::Bytes& d);
  } cases[] = {
      {"a face past its part's vertices", [](ModelSource& m) { m.parts[1].faces[0].vertex[2] = 8; }, nullptr},
      {"a material code past the names", [](ModelSource& m) { m.parts[0].faces[3].code = 2; }, nullptr},
      {"data cut short", nullptr, [](mkdata::Bytes& d) { d.erase(d.end() - 5, d.end()); }},
      {"a part count that wraps", nullptr, [](mkdata::Bytes& d) { put_u32le(d.data() + 40, 0xFFFFFFFF); }},
      {"a material count past the data", nullptr, [](mkdata::Bytes& d) { put_u32le(d.data() + 4, 0x10000000); }},
      {"a pivot not a number", [](ModelSource& m) { m.parts[2].pivot[1] = NAN; }, nullptr},
      {"a vertex infinite", [](ModelSource& m) { m.parts[3].vertices[5][0] = -INFINITY; }, nullptr},
      {"a texture coordinate not a number", [](ModelSource& m) { m.parts[0].faces[2].uv[3] = NAN; }, nullptr},
      {"a reference point infinite", [](ModelSource& m) { m.ref_points[2][2] = INFINITY; }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSource m = soldier();
    if (c.model) c.model(m);
    mkdata::Bytes data = model_data(m);
    if (c.data) c.data(data);
    // The load ends the process, so EXPECT_EXIT runs it in a child and the loop goes on. An exit
    // status keeps only the low byte, so 999 arrives as 231.
    EXPECT_EXIT(load_types({{"XG", data}}), testing::ExitedWithCode(EXIT_BAD_DATA), "Error in data in TYPES.CMI");
  }
}

// The base TearDown releases this entry a second time, so a pointer left set here would be freed
// twice.
TEST_F(AlienTypeTest, ReleasingAnEntryLeavesItInPlace) {
  load_types({{"XG", model_data(soldier())}});
  alien_type_release(entry(0));
  EXPECT_STREQ(entry(0).name, "XG");
  EXPECT_EQ(entry(0).parts, nullptr);
  EXPECT_EQ(entry(0).part_count, 0);
  EXPECT_EQ(entry(0).materials, nullptr);
}

}  // namespace
