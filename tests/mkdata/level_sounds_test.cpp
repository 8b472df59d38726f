// The sample levels' sound lists and bank, read back through the game's own
// loaders on the headless sound layer: every name level play asks for is
// there, and every arena's ambient pair streams whole from the bank.
#include "mkdata/sample_level_sounds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "alien/script/command_file.h"
#include "mkdata/sample_data.h"
#include "platform/sound_layer_fixture.h"
#include "platform/soundbank.h"
#include "platform/soundset.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/files/readbin.h"

namespace {

// Every sound name the level and alien code looks up by a literal, and the
// names of the level's keyed sound table: a new name in the code without a
// sample in the data makes the test below fail.
// The quoted name after each `before` whose closing quote is followed by
// `after`.
void collect_quoted(const std::string& text, std::string_view before, std::string_view after,
                    std::set<std::string>& names) {
  for (size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + 1)) {
    const size_t start = at + before.size(), end = text.find('"', start);
    if (end != std::string::npos && text.compare(end + 1, after.size(), after) == 0)
      names.insert(text.substr(start, end - start));
  }
}

std::set<std::string> names_played_by_level_code() {
  std::set<std::string> names;
  for (const char* folder : {"src/level", "src/alien"}) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(ZUL_SOURCE_DIR) / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      // The free fall and the stream load sound lists of their own.
      if (name.starts_with("fall3d") || name.starts_with("stream") || name.starts_with("finish")) continue;
      std::ifstream in(entry.path());
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      collect_quoted(text, "SndFind(\"", ")", names);
      collect_quoted(text, "{\"", ", &LevelSamples::", names);
    }
  }
  return names;
}

class LevelSoundsTest : public SoundLayerTest {
 protected:
  void SetUp() override {
    SoundLayerTest::SetUp();
    std::string error;
    ASSERT_TRUE(mkdata::write_sample_data(data_.path(), error)) << error;
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = 10230;
    pool_init();
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", data_.path().c_str());
    sound_sets = SoundSets{};
    sound_stream_close();
  }
  void TearDown() override {
    sound_stream_close();
    command_file_forget();
    SndUnloadAll();
    soundset_forget_level();
    soundset_forget_anim();
    SoundLayerTest::TearDown();
    pool_free();
    mem_heap_forget();
  }
  TempDir data_;
};

}  // namespace

TEST_F(LevelSoundsTest, EveryNameLevelPlayAsksForIsLoadedAndEveryArenaStreamsItsAmbientPair) {
  const std::set<std::string> wanted = names_played_by_level_code();
  // The scan sees the keyed table and the direct look-ups.
  ASSERT_TRUE(wanted.contains("SNIPERSHOT") && wanted.contains("GRUNTFIRE") && wanted.contains("DROP") &&
              wanted.contains("BUTSLIDE"));
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE(level);
    const std::string dir = "TRAVERSE\\LEVEL" + std::to_string(level) + "\\LEVEL" + std::to_string(level);
    soundset_load_level("TRAVERSE\\TRAVERSE.sni");
    soundset_load_anim(dir + "s.sni", "tlevel.sni");
    soundbank_open(dir + "o.sni", "tlevel.sno");
    EXPECT_EQ(log(), "") << "every record is a sound the layer accepts";
    for (const std::string& name : wanted) EXPECT_NE(SndFind(name.c_str()), nullptr) << name;

    std::span<u8> cmi = readbin_file(dir + ".CMI");
    command_file_set(cmi, "TLEVEL.CMI");
    char first[CMI_RECORD_NAME_SIZE], second[CMI_RECORD_NAME_SIZE];
    cmi_find_names("C", first, second);
    SndSample* fallback = SndFind(first);
    ASSERT_NE(fallback, nullptr) << "the default ambient is in the level's list";
    EXPECT_TRUE(fallback->flags & SNDSAMPLE_LOOP);
    for (const char* arena : {"ROOM1", "HALL1"}) {
      cmi_find_names(arena, first, second);
      ASSERT_TRUE(first[0] && second[0]) << arena;
      EXPECT_EQ(SndFind(first), nullptr) << "streamed, not loaded with the lists";
      sound_stream_pair(first, second);
      int pieces = 0;
      while (sound_stream_refill() && pieces < 100) ++pieces;
      EXPECT_EQ(sound_stream_position(), 0u);
      for (const char* name : {first, second}) {
        SndSample* s = SndFind(name);
        ASSERT_NE(s, nullptr) << arena << " " << name;
        EXPECT_TRUE(s->flags & SNDSAMPLE_LOOP) << name;
        SndUnload(s);
      }
    }
    command_file_forget();
    MemFree(cmi.data());
    sound_stream_close();
    SndUnloadAll();
    soundset_forget_level();
    soundset_forget_anim();
    pool_level_reset();
  }
}

// A name in two places would load twice and one copy would shadow the other.
TEST(LevelSounds, EveryNameIsWrittenOnce) {
  std::set<std::string> seen;
  for (const auto& list : {mkdata::sample_traverse_sounds(), mkdata::sample_level_sounds(),
                           mkdata::sample_ambient_sounds()})
    for (const mkdata::SoundItem& item : list) {
      EXPECT_LE(item.name.size(), 12u) << item.name;
      EXPECT_TRUE(seen.insert(item.name).second) << item.name;
    }
}
