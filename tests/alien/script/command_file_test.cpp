// The command file: its four name tables, the lookups over them, and the
// check that refuses an image whose tables or records leave it.
#include "alien/script/command_file.h"

#include <cstring>

#include "alien/alien_fixture.h"
#include "shell/bytes.h"

namespace {

class CommandFileTest : public AlienTest {
 protected:
  void SetUp() override {
    AlienTest::SetUp();
    mkdata::CommandFileSource s;
    s.base_name = "LEVEL1.CMI";
    s.main_scripts = {{"A1$XG_0", "main"}, {"a1$XG_0", "other"}, {"A1$XG_0", "other"}, {"A1$PICK", "pick"}};
    s.enemy_types = {{"XG", {}}, {"XF", {}}};
    s.init_scripts = {};  // an empty table: four bytes
    s.records = {{"A1", "SND_ONE", "SND_TWO", "arena"},
                 {"C", "LEVELSND", "", ""},
                 {"A2", "A_NAME_LONGER_THAN_ELEVEN", "B", "arena"}};
    s.script = "main: EndRun\nother: EndRun\npick: EndRun\narena: SetResume\n EndRun\n";
    load(s);
  }
};

TEST_F(CommandFileTest, TablesFollowOneAnother) {
  EXPECT_EQ(cmi_main_scripts(), image_.data() + CMI_TABLES_OFFSET);
  // Table 3 is empty: table 4 starts right after its count.
  EXPECT_EQ(get_u32le(cmi_init_scripts()), 0u);
  EXPECT_EQ(cmi_records(), cmi_init_scripts() + 4);
  EXPECT_EQ(get_u32le(cmi_enemy_types()), 2u);
}

TEST_F(CommandFileTest, LookupsGiveTheFirstExactMatch) {
  struct Case {
    const char* key;
    const char* label;  // none: missing
  } cases[] = {
      {"A1$XG_0", "main"},   // the later duplicate is never seen
      {"a1$XG_0", "other"},  // keys differing in case are different keys
      {"A1$PICK", "pick"},
      {"A1$XG", nullptr},    // a prefix is not the key
      {"A1$XG_01", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(cmi_find_code(cmi_main_scripts(), c.key), c.label ? at(c.label) : nullptr);
  }
  EXPECT_EQ(cmi_table_find(cmi_enemy_types(), "XG"), 0u);  // a type without model
  EXPECT_EQ(cmi_find_code(cmi_init_scripts(), "A1$XG"), nullptr);
}

TEST_F(CommandFileTest, NamedRecordsGiveNamesAndScript) {
  char first[CMI_RECORD_NAME_SIZE], second[CMI_RECORD_NAME_SIZE];
  cmi_find_names("A1", first, second);
  EXPECT_STREQ(first, "SND_ONE");
  EXPECT_STREQ(second, "SND_TWO");
  EXPECT_EQ(cmi_find_script("A1"), at("arena"));

  // A record without script still has its names.
  cmi_find_names("C", first, second);
  EXPECT_STREQ(first, "LEVELSND");
  EXPECT_STREQ(second, "");
  EXPECT_EQ(cmi_find_script("C"), nullptr);

  // A name longer than the buffers is cut to fit them.
  cmi_find_names("A2", first, second);
  EXPECT_STREQ(first, "A_NAME_LONG");

  std::memset(first, 'x', sizeof first);
  std::memset(second, 'x', sizeof second);
  cmi_find_names("A9", first, second);
  EXPECT_STREQ(first, "");
  EXPECT_STREQ(second, "");
  EXPECT_EQ(cmi_find_script("A9"), nullptr);
}

// An image with one entry in table 1 and one record in table 4, built by
// hand so that single bytes can be broken.
mkdata::Bytes hand_image() {
  ByteWriter w;
  w.name("HAND.CMI", 16);
  w.u32_(1);  // table 1: "K" -> 60
  w.u8_(2);
  w.name("K", 2);
  w.u32_(60);
  w.u32_(0);  // table 2
  w.u32_(0);  // table 3
  w.u32_(1);  // table 4: "R" -> 61
  w.u8_(2);
  w.name("R", 2);
  w.u32_(61);
  w.zeros(60 - w.size());
  w.u8_(0xFF);  // 60: code
  w.u8_(2);     // 61: the record
  w.name("S", 2);
  w.u8_(1);
  w.u8_(0);
  w.u32_(60);
  return w.out;
}

TEST_F(CommandFileTest, TheHandImageIsSound) {
  image_ = hand_image();
  command_file_set(image_, "HAND.CMI");
  EXPECT_EQ(cmi_find_code(cmi_main_scripts(), "K"), image_.data() + 60);
  EXPECT_EQ(cmi_find_script("R"), image_.data() + 60);
}

TEST_F(CommandFileTest, BrokenImagesAreBadData) {
  struct Case {
    const char* what;
    void (*breaks)(mkdata::Bytes& b);
  } cases[] = {
      {"cut inside the base name", [](mkdata::Bytes& b) { b.resize(10); }},
      {"cut inside table 3", [](mkdata::Bytes& b) { b.resize(30); }},
      {"cut inside the record", [](mkdata::Bytes& b) { b.erase(b.end() - 2, b.end()); }},
      {"a count larger than the table", [](mkdata::Bytes& b) { put_u32le(b.data() + 16, 1000); }},
      {"a count that wraps", [](mkdata::Bytes& b) { put_u32le(b.data() + 16, 0xFFFFFFFF); }},
      {"a key without its zero", [](mkdata::Bytes& b) { b[22] = 'X'; }},
      {"a key of length 0", [](mkdata::Bytes& b) { b[20] = 0; }},
      {"an offset past the image", [](mkdata::Bytes& b) { put_u32le(b.data() + 23, 5000); }},
      {"a record whose script is past the image", [](mkdata::Bytes& b) { put_u32le(b.data() + 66, 999); }},
      {"a record name without its zero", [](mkdata::Bytes& b) { b[63] = 'T'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mkdata::Bytes b = hand_image();
    c.breaks(b);
    EXPECT_EXIT(command_file_set(b, "HAND.CMI"), testing::ExitedWithCode(EXIT_BAD_DATA),
                "Error in data in HAND.CMI");
  }
}

}  // namespace
