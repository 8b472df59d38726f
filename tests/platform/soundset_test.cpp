/*
 * Runs sound lists and the sound bank from files in a temporary directory through to the samples
 * they register. A list is read whole and its sounds are loaded at once, while a bank stays open
 * and streams a pair of sounds piece by piece, loading them when both are complete. Data records
 * are kept for lookup and not played. Broken files end the process, so those cases run as death
 * tests. The tests share the global sound_sets, sound_bank, heap and pool, which the fixture
 * rebuilds around each test.
 */
#include "platform/soundset.h"

#include <gtest/gtest.h>

#include "platform/sound_layer_fixture.h"
#include "platform/soundbank.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"

namespace {

using mkdata::Bytes;
using mkdata::SoundItem;

// The tone is cut to `frames` samples, or filled up with silence if it is shorter. The image is 44
// bytes of header plus the samples, so tone_wave(100) takes 244 bytes in 16 bits.
Bytes tone_wave(int frames, int bits = 16) {
  std::vector<i16> s = mkdata::synth_tone(440.0, 1000, 0.5);
  s.resize(size_t(frames));
  return mkdata::wave_image({bits, 1, 22050}, bits == 8 ? mkdata::pcm8_bytes(s) : mkdata::pcm16_bytes(s));
}

// An 8-bit WAVE image of exactly `bytes` bytes.
Bytes wave_of_size(size_t bytes) {
  // The header takes 44 bytes, so `bytes` must be at least that: a smaller value would wrap to a
  // huge unsigned length.
  return mkdata::wave_image({8, 1, 22050}, Bytes(bytes - 44, 0x90));
}

// Adds a heap, a memory pool and a data directory to the sound layer. The heap must exist before
// the pool is made from it, and the loaders find their files through config.cddata.
class SoundSetTest : public SoundLayerTest {
 protected:
  void SetUp() override {
    SoundLayerTest::SetUp();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = 4096;
    pool_init();
    pool_mto_alloc(0);
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", data_.path().c_str());
    sound_sets = SoundSets{};
    sound_stream_close();
  }
  // The stream is closed while the sound layer is still up, since closing unloads samples. The
  // list image and the pool go after the base class has finished, so sample data does not vanish
  // beneath it, and the heap is forgotten last.
  void TearDown() override {
    sound_stream_close();
    SoundLayerTest::TearDown();
    soundset_free_file();
    pool_free();
    mem_heap_forget();
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
  // without the file.
  void write_list(const std::string& path, const std::vector<SoundItem>& items) {
    ASSERT_TRUE(data_.write(path, mkdata::length_prefixed(mkdata::sound_list_payload("LIST", items))));
  }
  TempDir data_;
};

}  // namespace

TEST_F(SoundSetTest, TheOptionListLoadsEverySoundAndUnloadsThem) {
  // Counted before the load, so that the comparison at the end shows each heap block of the list
  // was returned.
  const u32 blocks = mem_heap.stats.current_allocs;
  write_list("MISC/ZULSOUND.SNI", {{"CLICK", 0, 32767, tone_wave(50)},
                                   {"MUSICLOOP", mkdata::SOUND_LOOP | mkdata::SOUND_MUSIC, 20000, tone_wave(400, 8)},
                                   {"TWELVELETTER", 0, 100, tone_wave(10)}});
  // The game's path has backslashes while the file was written with a forward slash, so the loader
  // has to convert the separators.
  soundset_load_file("MISC\\ZULSOUND.SNI");
  EXPECT_EQ(sound_sets.option.count, 3u);
  SndSample* music = SndFind("MUSICLOOP");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->flags, u32(SNDSAMPLE_LOOP | SNDSAMPLE_MUSIC));
  EXPECT_EQ(music->volume, 20000);
  EXPECT_NE(SndFind("CLICK"), nullptr);
  EXPECT_NE(SndFind("TWELVELETTER"), nullptr);
  EXPECT_EQ(log(), "");
  // Loading it again frees the first image; its samples are the same names.
  soundset_unload_file();
  EXPECT_EQ(sound_block.loaded, nullptr);
  EXPECT_EQ(sound_sets.option.image, nullptr);
  EXPECT_EQ(mem_heap.stats.current_allocs, blocks);
}

TEST_F(SoundSetTest, ABrokenSoundInAListIsLoggedAndTheRestLoad) {
  Bytes cut = tone_wave(100);
  // A WAVE header needs 44 bytes, so this sound is refused. The list around it is still well
  // formed, which is why the load goes on and does not end the process.
  cut.resize(40);  // cut inside its header
  write_list("L.SNI", {{"FIRST", 0, 100, tone_wave(10)}, {"CUT", 0, 100, cut}, {"LAST", 0, 100, tone_wave(10)}});
  soundset_load_file("L.SNI");
  EXPECT_NE(SndFind("FIRST"), nullptr);
  EXPECT_EQ(SndFind("CUT"), nullptr);
  EXPECT_NE(SndFind("LAST"), nullptr);
  EXPECT_EQ(log(), "SndLoad failed\n");
}

TEST_F(SoundSetTest, ListsThatDoNotFitTheirFileAreBrokenData) {
  const Bytes good = mkdata::sound_list_payload("LIST", {{"A", 0, 100, tone_wave(10)}});
  const Bytes kept = mkdata::sound_list_payload("LIST", {{"D", mkdata::SOUND_LIST_DATA, 0, {}}});
  // A list has a 20-byte header with the record count at 16, then records of 24 bytes with the
  // data's offset at 16 and its size at 20.
  auto patched = [](Bytes b, size_t at, u32 value) {
    put_u32le(&b[at], value);
    return b;
  };
  // The size 0xFFFFFFF0 checks for wrapping: added to an offset of 44 in 32 bits it gives 28,
  // which looks as if it were inside the file. Kept data begins with a size word of 4 bytes, so a
  // record of 3 bytes cannot hold one.
  struct Case {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"shorter than its header", Bytes(good.begin(), good.begin() + 19)},
      {"more records than bytes", patched(good, 16, 2)},
      {"a record past the end", patched(good, 20 + 16, u32(good.size()))},
      {"a record longer than the rest", patched(good, 20 + 20, 0xFFFFFFF0u)},
      {"kept data without its size word", patched(kept, 20 + 20, 3)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(data_.write("BAD.SNI", mkdata::length_prefixed(c.payload)));
    // The check runs in a child process, so the exit does not end the loop. Exit codes keep their
    // low 8 bits, which turns 999 into 231.
    EXPECT_EXIT(soundset_load_file("BAD.SNI"), testing::ExitedWithCode(999 & 0xFF), "Error in data in BAD.SNI")
        << c.what;
  }
}

TEST_F(SoundSetTest, TheAnimationListKeepsItsDataAndLoadsOnlySounds) {
  const Bytes anim = {1, 2, 3, 4, 5, 6};
  write_list("TRAV/LEVEL7/LEVEL7S.SNI", {{"SLIDE", mkdata::SOUND_LIST_DATA, 0, anim},
                                         {"FOOTSTEP", 0, 30000, tone_wave(10)},
                                         {"SURF", mkdata::SOUND_LIST_DATA, 0, {9}}});
  soundset_load_anim("TRAV\\LEVEL7\\LEVEL7S.SNI", "tlevel.sni");
  EXPECT_NE(SndFind("FOOTSTEP"), nullptr);
  EXPECT_EQ(SndFind("SLIDE"), nullptr);
  EXPECT_EQ(log(), "") << "records that are not sounds are never loaded";
  std::span<const u8> slide = soundset_find_anim("SLIDE");
  ASSERT_NE(slide.data(), nullptr);
  // The span covers the data alone: the size word in front of it in the file is left out.
  EXPECT_EQ(std::vector<u8>(slide.begin(), slide.end()), anim);
  EXPECT_EQ(soundset_find_anim("SURF").size(), 1u);
  // Null data means that the name was not found as kept data. FOOTSTEP is in the list but is a
  // sound, and SLID is only the start of a name.
  EXPECT_EQ(soundset_find_anim("FOOTSTEP").data(), nullptr);
  EXPECT_EQ(soundset_find_anim("SLID").data(), nullptr);
  soundset_forget_anim();
  EXPECT_EQ(soundset_find_anim("SLIDE").data(), nullptr);
}

TEST_F(SoundSetTest, LevelListAndLoadingRecordsIntoAnArray) {
  write_list("TRAV/TRAVERSE.SNI", {{"GATTFIRE", 0, 32767, tone_wave(10)}});
  soundset_load_level("TRAV\\TRAVERSE.sni");
  EXPECT_NE(SndFind("GATTFIRE"), nullptr);
  soundset_forget_level();
  EXPECT_EQ(sound_sets.level.count, 0u);
  // Records of an overlay's sound section: offsets from the section start;
  // one points outside it.
  const Bytes section = mkdata::sound_list_payload("", {{"OV1", 0, 100, tone_wave(10)},
                                                        {"OV2", 0, 100, tone_wave(10)}});
  // Two records of 24 bytes, taken from behind the 20-byte header. They are a copy, so the patch
  // below leaves the section itself intact.
  Bytes records(section.begin() + 20, section.begin() + 20 + 48);
  put_u32le(&records[24 + 16], u32(section.size()));
  // The second slot starts with a junk pointer, so the check for null proves that a failed load
  // writes its slot. Unloading the array later relies on that null to skip the entry.
  SndSample* out[2] = {nullptr, reinterpret_cast<SndSample*>(1)};
  soundset_load_list(2, section, records, out);
  EXPECT_EQ(out[0], SndFind("OV1"));
  EXPECT_EQ(out[1], nullptr);
  EXPECT_EQ(log(), "SndLoad failed\n");
  soundset_unload_list(2, out);
  EXPECT_EQ(out[0], nullptr);
  EXPECT_EQ(SndFind("OV1"), nullptr);
}

// --- the sound bank ---------------------------------------------------------------

TEST_F(SoundSetTest, StreamsAPairInPiecesAndLoadsItWhenWhole) {
  const Bytes big = wave_of_size(65537);
  const Bytes small = tone_wave(100);
  ASSERT_TRUE(data_.write("LEVEL7O.SNI", mkdata::sound_bank_file("LEVEL7O", {{"ARENA1", 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
                                                                              {"BIG", 0, 30000, big},
                                                                              {"SMALL", 0, 20000, small}})));
  soundbank_open("LEVEL7O.SNI", "tlevel.sno");
  sound_stream_pair("BIG", "SMALL");
  // The position counts the bytes still to come and not those read: 65537 + 244 = 65781 at the
  // start, then 2445, 244 and 0.
  EXPECT_EQ(sound_stream_position(), u32(big.size() + small.size()));
  // One call reads at most 63336 bytes and stays within one sound, so BIG takes two calls and
  // SMALL a third. The result is 1 while something is left and 0 once the pair is complete.
  EXPECT_EQ(sound_stream_refill(), 1);
  EXPECT_EQ(sound_stream_position(), u32(big.size() - 63336 + small.size()));
  // A link arena's block read between two pieces.
  u32 size = 0;
  // This read moves the position in the same bank file, so the next refill must find its own place
  // again; the byte comparison of BIG below would show a slip.
  u8* block = soundbank_load("ARENA1", size);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(block[7], 8);
  EXPECT_EQ(sound_stream_refill(), 1);  // the last 2201 bytes of BIG
  EXPECT_EQ(sound_stream_position(), u32(small.size()));
  EXPECT_EQ(SndFind("BIG"), nullptr) << "nothing loads before the pair is whole";
  EXPECT_EQ(sound_stream_refill(), 0);
  EXPECT_EQ(sound_stream_position(), 0u);
  EXPECT_EQ(std::vector<u8>(sound_bank.place[0], sound_bank.place[0] + big.size()), big);
  EXPECT_EQ(std::vector<u8>(sound_bank.place[1], sound_bank.place[1] + small.size()), small);
  SndSample* loaded = SndFind("BIG");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->volume, 30000);
  EXPECT_NE(SndFind("SMALL"), nullptr);
  // Takes the pointer by reference and sets it to null, so the caller is not left with a freed
  // block.
  soundbank_free_sound(block);
  EXPECT_EQ(block, nullptr);
}

TEST_F(SoundSetTest, ClosingTheBankStopsAndUnloadsTheSoundsItStreamed) {
  ASSERT_TRUE(data_.write("O.SNI", mkdata::sound_bank_file("O", {{"WIND", 1, 100, tone_wave(400)},
                                                                  {"DRIP", 0, 100, tone_wave(40)}})));
  write_list("L.SNI", {{"CLICK", 0, 100, tone_wave(20)}});
  soundset_load_level("L.SNI");
  soundbank_open("O.SNI", "tlevel.sno");
  sound_stream_pair("WIND", "DRIP");
  // Each refill does one piece of work, so the caller has to repeat it until it returns 0; before
  // that neither sound can be found.
  while (sound_stream_refill()) {
  }
  SndChannel* owner = nullptr;
  ASSERT_NE(SndPlayAt(&owner, SndFind("WIND"), SND_FIXED_VOLUME, nullptr, nullptr, nullptr, 100, 1.0f, 0), nullptr);
  // The streamed samples lie in the stream's buffer, so a looping one must stop before that buffer
  // is used for something else.
  sound_stream_close();
  EXPECT_EQ(owner, nullptr) << "the looping sound was stopped";
  EXPECT_EQ(SndFind("WIND"), nullptr);
  EXPECT_EQ(SndFind("DRIP"), nullptr);
  EXPECT_NE(SndFind("CLICK"), nullptr) << "a list's sound is not the stream's";

  // After a restart of the sound layer the stream's old sample records may
  // hold other sounds: closing leaves those alone.
  soundbank_open("O.SNI", "tlevel.sno");
  sound_stream_pair("DRIP", nullptr);
  EXPECT_EQ(sound_stream_refill(), 0);
  SndShutdown();
  SndSetup(1);
  SndSample* other = load("OTHER");
  ASSERT_NE(other, nullptr);
  // OTHER may have been given the very record DRIP had, so the stream cannot go by its remembered
  // pointers alone.
  sound_stream_close();
  EXPECT_EQ(SndFind("OTHER"), other);
}

TEST_F(SoundSetTest, UnknownNamesStreamAsEmpty) {
  ASSERT_TRUE(data_.write("O.SNI", mkdata::sound_bank_file("O", {{"ONLY", 0, 100, tone_wave(10)}})));
  soundbank_open("O.SNI", "tlevel.sno");
  // An unknown name counts as a sound of no bytes, just as a null one does: the first refill
  // already returns 0 and no sample is made.
  sound_stream_pair("NOPE", nullptr);
  EXPECT_EQ(sound_stream_position(), 0u);
  EXPECT_EQ(sound_stream_refill(), 0);
  EXPECT_EQ(sound_block.loaded, nullptr);
  sound_stream_pair(nullptr, "ONLY");  // only the second sound
  EXPECT_EQ(sound_stream_refill(), 0);
  EXPECT_NE(SndFind("ONLY"), nullptr);
}

// The buffer holds exactly 512000 bytes: 256000 + 256000 fits, and one byte more in C ends the
// process. The sum of the two sizes is what counts, not the size of either one.
TEST_F(SoundSetTest, APairMustFitTheBuffer) {
  ASSERT_TRUE(data_.write("O.SNI", mkdata::sound_bank_file("O", {{"A", 0, 100, wave_of_size(256000)},
                                                                  {"B", 0, 100, wave_of_size(256000)},
                                                                  {"C", 0, 100, wave_of_size(256001)}})));
  soundbank_open("O.SNI", "tlevel.sno");
  sound_stream_pair("A", "B");
  while (sound_stream_refill()) {
  }
  EXPECT_NE(SndFind("B"), nullptr);
  EXPECT_EXIT(sound_stream_pair("A", "C"), testing::ExitedWithCode(999 & 0xFF), "Sounds A,C overflow buffersize");
}

TEST_F(SoundSetTest, BanksThatDoNotFitTheirFileAndMissingArenasAreFatal) {
  Bytes good = mkdata::sound_bank_file("O", {{"ARENA", 0, 0, {1, 2, 3}}});
  Bytes too_many = good;
  // A bank file has a length word in front of the list layout, so the count is at 20 and the first
  // record at 24. A second record would reach to byte 72, past the end of this small file.
  put_u32le(&too_many[20], 2);
  Bytes past_end = good;
  // The arena has 3 bytes at the end of the file, so a size of 4 goes one byte too far.
  put_u32le(&past_end[24 + 20], 4);
  for (const Bytes& bank : {too_many, past_end, Bytes(good.begin(), good.begin() + 10)}) {
    ASSERT_TRUE(data_.write("B.SNI", bank));
    EXPECT_EXIT(soundbank_open("B.SNI", "tlevel.sno"), testing::ExitedWithCode(999 & 0xFF), "Error in data in B.SNI");
  }
  EXPECT_EXIT(soundbank_open("NONE.SNI", "tlevel.sno"), testing::ExitedWithCode(999 & 0xFF),
              "Error opening/accessing NONE.SNI");
  ASSERT_TRUE(data_.write("B.SNI", good));
  soundbank_open("B.SNI", "tlevel.sno");
  u32 size = 0;
  // ARENA is in the bank, but names must match in full. A missing arena is fatal, unlike an
  // unknown name given to the stream.
  EXPECT_EXIT(soundbank_load("ARENA9", size), testing::ExitedWithCode(999 & 0xFF), "Error finding ARENA9");
}
