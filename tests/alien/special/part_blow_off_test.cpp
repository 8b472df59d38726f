// Parts blown off an alien's model: hidden for good, their geometry one
// flying piece of debris centred on the first part found.
#include <vector>

#include "alien/special/part_blow_off.h"
#include "alien/motion/motion_fixture.h"
#include "render/triangle.h"

namespace {

// The operand list: a count, then each name after its length.
std::vector<u8> names_list(std::initializer_list<std::string> names, bool terminated = true) {
  // With the zero, the length byte counts it too: ARM is stored as 4, A, R, M, 0 and without it as
  // 3, A, R, M. The code under test has to accept both forms.
  std::vector<u8> out{u8(names.size())};
  for (const std::string& n : names) {
    out.push_back(u8(n.size() + (terminated ? 1 : 0)));
    out.insert(out.end(), n.begin(), n.end());
    if (terminated) out.push_back(0);
  }
  // This byte is not part of the list. A call that reads the list correctly returns a pointer to
  // it, which is why the tests expect the end of the vector less one.
  out.push_back(0xEE);  // the next command
  return out;
}

// Finds the first live chunk, or null. That is enough to identify the debris because the tests
// release one piece before they look for another.
Chunk* live_chunk() {
  for (Chunk& c : chunk_state.pool)
    if (c.live) return &c;
  return nullptr;
}

// Fixture whose model has parts of known shape, so that the vertices and faces of the debris can
// be counted and placed by hand.
class BlowOffTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    shell.extra_effects = 1;
  }
  // XGD's parts: BODY 0, HEAD 1 (0..1 cube), ARM 2 (0..1 cube); in a
  // level of no scripts unless a test loaded its own.
  Alien& debris_model() {
    // Loads a level only if there is none. The script test loads its own first, and replacing it
    // here would take away the labels it runs from.
    if (!command_file.image) load_level_script("nothing:\n    EndRun\n");
    Alien& a = spawn("XGD", {10, 20, 0});
    a.flags[0] |= AF0_NO_BANKING;
    // Posed by hand, since no frame is run before the parts are blown off and the debris is placed
    // where the part stood.
    alien_pose(a);
    return a;
  }
};

TEST_F(BlowOffTest, ThePartsVanishAndFlyAsOnePiece) {
  Alien& a = debris_model();
  // NOSE is not a part of the model. It sits in the middle to show that an unknown name is passed
  // over and the names after it are still found.
  const std::vector<u8> list = names_list({"HEAD", "NOSE", "ARM"});
  EXPECT_EQ(part_blow_off(&a, list.data(), 1), list.data() + list.size() - 1) << "just past the list";
  // HEAD is part 1 and ARM part 2, so bits 1 and 2 are set in both masks.
  EXPECT_EQ(a.part_hidden, 0b110u);
  EXPECT_EQ(a.part_blown, 0b110u);

  Chunk* c = live_chunk();
  ASSERT_NE(c, nullptr);
  const ModelPart& piece = *c->model.part;
  EXPECT_STREQ(piece.name, "BLOWOFF");
  // Two cubes of 8 corners and 12 triangles each.
  EXPECT_EQ(piece.vertex_count, 16);
  EXPECT_EQ(piece.face_count, 24);
  // The head runs from 0 to 1, so its centre is 0.5 and its low corner moves to -0.5. The arm is
  // shifted by the same centre, not its own, so the two parts keep their places relative to each
  // other.
  EXPECT_FLOAT_EQ(piece.vertices[0][0], -0.5f) << "less the first part's centre";
  EXPECT_FLOAT_EQ(piece.vertices[15][2], 0.5f);
  // Face 12 is the first one of the arm. Its corner numbers go up by 8 because the head's 8
  // vertices come before them in the joined list.
  EXPECT_EQ(piece.faces[12].vertex[0], a.type->parts[2].faces[0].vertex[0] + 8) << "the second part's corners follow";
  EXPECT_EQ(piece.faces[12].code, a.type->parts[2].faces[0].code);
  EXPECT_TRUE(c->flags & CHUNK_SHOOTS) << "a marked piece";
  EXPECT_TRUE(c->flags & CHUNK_OWNS_MEMORY);
  // The piece is one block of memory that begins with the part itself, so the chunk owns it all
  // through a single pointer.
  EXPECT_EQ(c->memory, c->model.part);
  // The alien stands at x 10 and z 0. Adding the head's centre of 0.5 undoes what was taken from
  // the vertices, so the debris starts exactly where the part was.
  EXPECT_FLOAT_EQ(c->matrix.m[3], 10.5f) << "placed where the head was";
  EXPECT_FLOAT_EQ(c->matrix.m[11], 0.5f);
  chunk_release(c);
}

TEST_F(BlowOffTest, NamesTwiceUnterminatedOrUnknown) {
  Alien& a = debris_model();
  const std::vector<u8> twice = names_list({"HEAD", "HEAD"}, false);
  part_blow_off(&a, twice.data(), 0);
  EXPECT_EQ(a.part_hidden, 0b010u) << "hidden once";
  Chunk* c = live_chunk();
  ASSERT_NE(c, nullptr);
  // The second HEAD is looked up again although the part is hidden by then, so its 8 vertices are
  // copied twice.
  EXPECT_EQ(c->model.part->vertex_count, 16) << "its geometry twice";
  EXPECT_FALSE(c->flags & CHUNK_SHOOTS);
  chunk_release(c);

  const std::vector<u8> unknown = names_list({"TAIL"});
  // The returned pointer must skip the whole list even when no name matches, or a script would go
  // on reading in the middle of it.
  EXPECT_EQ(part_blow_off(&a, unknown.data(), 0), unknown.data() + unknown.size() - 1);
  EXPECT_EQ(live_chunk(), nullptr) << "nothing found, nothing flies";
  EXPECT_EQ(a.part_hidden, 0b010u);
}

TEST_F(BlowOffTest, WithoutAChunkThePartsStillGo) {
  Alien& a = debris_model();
  // Takes chunks until the pool gives none, so the debris has nowhere to go. The parts must be
  // hidden all the same.
  std::vector<Chunk*> taken;
  while (Chunk* c = chunk_alloc(&arena(0).chunks, 100)) taken.push_back(c);
  const std::vector<u8> list = names_list({"ARM"});
  part_blow_off(&a, list.data(), 0);
  EXPECT_EQ(a.part_hidden, 0b100u);
  for (Chunk* c : taken) EXPECT_EQ(c->memory, nullptr) << "no chunk took the piece (its block is freed)";
}

TEST_F(BlowOffTest, WithTheDetailOffTheCheckedFormOnlySkipsTheList) {
  Alien& a = debris_model();
  const std::vector<u8> list = names_list({"HEAD", "ARM"});
  // The checked form looks at this setting. While it is 0 the list is skipped and the model is
  // left as it was; the second half sets it to 1 and passes the same list.
  DetailFlag = 0;
  EXPECT_EQ(part_blow_off_checked(&a, list.data(), 0), list.data() + list.size() - 1);
  EXPECT_EQ(a.part_hidden, 0u);
  EXPECT_EQ(live_chunk(), nullptr);
  DetailFlag = 1;
  part_blow_off_checked(&a, list.data(), 0);
  EXPECT_EQ(a.part_hidden, 0b110u);
  chunk_release(live_chunk());
}

// The command in a script: its mode, the detail setting, and list names
// laid out with or without their zero. The stream goes on after the list.
TEST_F(BlowOffTest, TheCommandBlowsOffThePartsItNames) {
  // One script command with the result it should have. The value in hidden is expected in both
  // part_hidden and part_blown.
  struct Case {
    const char* what;
    const char* command;
    i32 detail;
    u32 hidden;
    bool piece, marked;
  } cases[] = {
      {"mode 0", "BlowOff 0 2 \"HEAD\" \"ARM\"", 1, 0b110, true, false},
      {"mode 1 marks the piece", "BlowOff 1 1 \"ARM\"", 1, 0b100, true, true},
      {"names without their zero", ".u8 129 1 2 4 72 69 65 68 3 65 82 77", 1, 0b110, true, true},
      {"mode 2 with the detail on", "BlowOff 2 1 \"HEAD\"", 1, 0b010, true, true},
      {"mode 2 with the detail off", "BlowOff 2 2 \"HEAD\" \"ARM\"", 0, 0, false, false},
      {"mode 0 ignores the detail", "BlowOff 0 1 \"HEAD\"", 0, 0b010, true, false},
  };
  // Each case becomes a label, its command and a SetVar. The variable is set only if the command
  // left the stream exactly behind its list, so it shows a wrong length at once.
  std::string script;
  for (size_t k = 0; k < std::size(cases); ++k)
    script += "case" + std::to_string(k) + ":\n    " + cases[k].command + "\n    SetVar own.0 1\n    EndRun\n";
  load_level_script(script);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    Alien& a = debris_model();
    a.resume = at("case" + std::to_string(k));
    DetailFlag = c.detail;
    alien_run_commands(a);
    // Put back before the checks, so that the next case and later tests start with the detail on.
    DetailFlag = 1;
    EXPECT_EQ(a.vars[0], 1.0f) << "the next command ran";
    EXPECT_NE(a.resume, nullptr);
    EXPECT_EQ(a.part_hidden, c.hidden);
    EXPECT_EQ(a.part_blown, c.hidden);
    Chunk* piece = live_chunk();
    EXPECT_EQ(piece != nullptr, c.piece);
    if (piece) {
      EXPECT_EQ((piece->flags & CHUNK_SHOOTS) != 0, c.marked);
      // The piece and the alien are both given up before the next case, which needs an empty chunk
      // pool and an alien with its parts whole.
      chunk_release(piece);
    }
    alien_free(&a);
  }
}

}  // namespace
