// The save and demo file container: exact bytes, the scramble, the header
// check, the packet reader's checks and messages, and the atomic write.
#include "shell/saves/save_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mkdata/writers.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/shell_state.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<u8>;

// A file that cannot be opened gives an empty result, not an error, so a missing file shows up as
// a failed comparison in the test.
Bytes read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Reads through the binary path, so the text is compared without newline translation.
std::string read_text(const std::string& path) {
  const Bytes b = read_bytes(path);
  return std::string(b.begin(), b.end());
}

// The GAME payload of the words 3, 2, 0, 100, 1, 0.
Bytes game_payload() {
  Bytes p(24, 0);
  const i32 words[6] = {3, 2, 0, 100, 1, 0};
  // Little-endian words at offsets 0, 4, 8 and so on; the 100 lands at byte 12.
  for (int i = 0; i < 6; ++i) put_u32le(p.data() + 4 * i, u32(words[i]));
  return p;
}

// A header of the right length and sum for the packet bytes that follow.
Bytes with_header(const Bytes& packets) {
  Bytes out(8, 0);
  u32 sum = 0;
  // The sum covers only the bytes after the header, while the stored length includes the header's
  // own 8. No packets at all gives length 8 and sum 0.
  for (u8 b : packets) sum += b;
  put_u32le(out.data(), u32(8 + packets.size()));
  put_u32le(out.data() + 4, sum);
  out.insert(out.end(), packets.begin(), packets.end());
  return out;
}

// The length field is passed separately from the payload, so a test can build a packet that claims
// more than it carries.
Bytes packet(const char* id, u32 length, const Bytes& payload) {
  Bytes out(id, id + 4);
  out.resize(8);
  put_u32le(out.data() + 4, length);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // save_file and the shell are globals. Resetting the error log as well lets tests compare
    // error_log_count with absolute numbers.
    shell_state_clear();
    shell.development_mode = 1;
    error_log_reset();
    save_file = SaveFileState{};
  }
  void TearDown() override {
    // The close must come before the assignment, which would otherwise overwrite the handle of a
    // file a failed test left open.
    save_close();
    save_file = SaveFileState{};
    shell_state_clear();
  }
  // SAVE with the key, GAME, SEND.
  void write_small(const std::string& name, u8 key, u8 step) {
    ASSERT_EQ(save_open_write(name), 1);
    const u8 k[2] = {key, step};
    save_write_packet("SAVE", k);
    // The key is set only after the SAVE packet has gone out, because that packet must stay plain:
    // a reader takes the key from it. Setting it earlier would scramble the key itself.
    save_file.key = key;
    save_file.step = step;
    save_write_packet("GAME", game_payload().data());
    save_write_packet("SEND", nullptr);
    ASSERT_EQ(save_close_write(), 1);
  }
  std::string log() { return read_text(dir_ / "debug.err"); }
  // The save functions get bare file names and the tests look for the results under dir_, so both
  // must mean the same directory.
  TempDir dir_{true};
};

TEST_F(SaveFileTest, PlainSaveHasTheExactBytes) {
  write_small("T.SAV", 0, 0);
  // The sum by packet: SAVE 305, GAME 306 for its header and 106 for its words, SEND 298, together
  // 1015. The length is 8 + 10 + 32 + 8.
  const Bytes expected = {
      0x3A, 0x00, 0x00, 0x00, 0xF7, 0x03, 0x00, 0x00,                    // length 58, sum 1015
      'S', 'A', 'V', 'E', 2, 0, 0, 0, 0, 0,                              // key 0, step 0
      'G', 'A', 'M', 'E', 24, 0, 0, 0,                                   // six words
      3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
      'S', 'E', 'N', 'D', 0, 0, 0, 0,
  };
  EXPECT_EQ(read_bytes(dir_ / "T.SAV"), expected);
}

TEST_F(SaveFileTest, BytesAfterTheSavePacketAreScrambledWithARunningKey) {
  write_small("P.SAV", 0, 0);
  write_small("S.SAV", 0xF0, 0x25);
  const Bytes plain = read_bytes(dir_ / "P.SAV"), scrambled = read_bytes(dir_ / "S.SAV");
  ASSERT_EQ(plain.size(), scrambled.size());
  // The SAVE packet (file bytes 8..17) lies plain and holds the key.
  EXPECT_EQ(Bytes(scrambled.begin() + 8, scrambled.begin() + 16), Bytes(plain.begin() + 8, plain.begin() + 16));
  EXPECT_EQ(scrambled[16], 0xF0);
  EXPECT_EQ(scrambled[17], 0x25);
  u32 sum = 0;
  for (size_t i = 8; i < scrambled.size(); ++i) sum += scrambled[i];
  // n counts from the first byte after the SAVE packet and runs on through packet headers and
  // payloads alike. The key wraps at eight bits: 0xF0, then 0x15, then 0x3A.
  for (size_t n = 0; 18 + n < plain.size(); ++n)
    ASSERT_EQ(scrambled[18 + n], u8(plain[18 + n] ^ u8(0xF0 + n * 0x25))) << n;
  // Because the stored bytes are summed, a file can be checked before its key is known.
  EXPECT_EQ(get_u32le(scrambled.data() + 4), sum);  // the sum is over the stored bytes
}

TEST_F(SaveFileTest, ScrambledSaveReadsBack) {
  write_small("S.SAV", 0x11, 0x07);
  ASSERT_EQ(save_open_read("S.SAV"), 1);
  u8 key[2];
  ASSERT_EQ(save_read_packet("SAVE", key), 1);
  // The packet reader does not take over the key by itself. Without these two assignments the GAME
  // header would not be unscrambled and the read would fail.
  save_file.key = key[0];
  save_file.step = key[1];
  u8 game[24];
  ASSERT_EQ(save_read_packet("GAME", game), 1);
  EXPECT_EQ(Bytes(game, game + 24), game_payload());
  EXPECT_EQ(save_read_packet("SEND", nullptr), 1);
  save_close_read();
  // The close clears the key, so the SAVE packet of the next file is handled as plain bytes.
  EXPECT_EQ(save_file.key, 0);
}

TEST_F(SaveFileTest, DamagedFilesAreRefusedByTheOpen) {
  write_small("GOOD.SAV", 0x33, 0x44);
  const Bytes good = read_bytes(dir_ / "GOOD.SAV");
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes flipped = good;
  // Byte 30 lies inside the GAME payload, which fills bytes 26 to 49. The length still fits, so
  // only the sum can catch it.
  flipped[30] ^= 0x01;
  Bytes appended = good;
  // A zero byte leaves the sum unchanged, so only the length can catch this one.
  appended.push_back(0);
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes long_claim = good;
  put_u32le(long_claim.data(), u32(good.size() + 100));
  // A bare header is a file the open accepts, so the length written over it is the only thing
  // wrong.
  Bytes short_claim = with_header({});
  put_u32le(short_claim.data(), 4);
  Bytes wrapping = good;  // a stored length below the header would wrap the remaining count
  put_u32le(wrapping.data(), 3);
  const Case cases[] = {
      {"one payload byte flipped", flipped},
      {"a byte appended", appended},
      {"the last byte cut", truncated},
      {"length larger than the file", long_claim},
      {"length 4 in an 8-byte file", short_claim},
      {"length below the header", wrapping},
      {"three bytes", Bytes{1, 2, 3}},
      {"empty", Bytes{}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dir_.write("BAD.SAV", c.bytes));
    EXPECT_EQ(save_open_read("BAD.SAV"), 0) << c.what;
    EXPECT_EQ(save_file.stream, nullptr) << c.what;
  }
  EXPECT_EQ(save_open_read("MISSING.SAV"), 0);
  EXPECT_EQ(error_log_count(), 0u);  // the open itself says nothing
}

TEST_F(SaveFileTest, PacketOfTheWrongKindIsReportedUnlessQuietOrAnEnd) {
  // The end packet comes first and has no payload. A read that asks for another kind still
  // consumes its header, so the next read finds GAME.
  Bytes packets = packet("DEND", 0, {});
  Bytes game = packet("GAME", 24, game_payload());
  packets.insert(packets.end(), game.begin(), game.end());
  ASSERT_TRUE(dir_.write("W.SAV", with_header(packets)));

  u8 thumb[3648];
  ASSERT_EQ(save_open_read("W.SAV"), 1);
  EXPECT_EQ(save_read_packet("KEYS", thumb), 0);  // a recording's end: silent
  EXPECT_EQ(error_log_count(), 0u);
  EXPECT_EQ(save_read_packet("THMB", thumb), 0);
  EXPECT_EQ(error_log_count(), 1u);
  EXPECT_NE(log().find("SAVE CORRUPT: want THMB:3648, found GAME:24"), std::string::npos);

  // The quiet flag survives the open, and the same two mismatches are read again from the start:
  // the count stays at 1.
  save_file.quiet = 1;
  ASSERT_EQ(save_open_read("W.SAV"), 1);
  EXPECT_EQ(save_read_packet("KEYS", thumb), 0);
  EXPECT_EQ(save_read_packet("THMB", thumb), 0);
  EXPECT_EQ(error_log_count(), 1u);
}

TEST_F(SaveFileTest, LyingPacketLengthsNeverReadPastTheFile) {
  struct Case {
    const char* what;
    Bytes packets;
  };
  // with_header gives each file a correct length and sum, so the open succeeds and the packet
  // reader alone has to notice the false claim. 0xFFFFFFF0 is -16 as a signed length.
  const Case cases[] = {
      // The header agrees with the file; the packet claims more than is there.
      {"payload cut short", packet("GAME", 24, Bytes(10, 7))},
      {"header cut short", Bytes{'G', 'A', 'M'}},
      {"length far too large", packet("GAME", 0x7FFFFFFF, Bytes(24, 7))},
      {"negative length", packet("GAME", 0xFFFFFFF0, Bytes(24, 7))},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dir_.write("L.SAV", with_header(c.packets)));
    ASSERT_EQ(save_open_read("L.SAV"), 1) << c.what;
    u8 game[24];
    EXPECT_EQ(save_read_packet("GAME", game), 0) << c.what;
    // Opened afresh because the failed read has already consumed bytes; the second reader must
    // meet the packet from its start.
    ASSERT_EQ(save_open_read("L.SAV"), 1) << c.what;
    u8 wide[212];
    i32 capacity = 212;
    EXPECT_EQ(save_read_packet_upto("GAME", wide, capacity), 0) << c.what;
  }
}

TEST_F(SaveFileTest, CameraPacketReadUpToACapacity) {
  Bytes packets = packet("CAME", 200, Bytes(200, 9));
  Bytes big = packet("CAME", 213, Bytes(213, 9));
  packets.insert(packets.end(), big.begin(), big.end());
  ASSERT_TRUE(dir_.write("C.SAV", with_header(packets)));
  ASSERT_EQ(save_open_read("C.SAV"), 1);
  u8 camera[212] = {};
  // Goes in as the room available and comes back as the length found, here 200. It therefore has
  // to be set to 212 again before the next read.
  i32 capacity = 212;
  ASSERT_EQ(save_read_packet_upto("CAME", camera, capacity), 1);
  EXPECT_EQ(capacity, 200);
  EXPECT_EQ(camera[199], 9);
  EXPECT_EQ(camera[200], 0);
  capacity = 212;
  // 213 is one byte over the capacity. The message names the packet's usual length, 200, not the
  // room offered.
  EXPECT_EQ(save_read_packet_upto("CAME", camera, capacity), 0);
  EXPECT_NE(log().find("want CAME:200, found CAME:213"), std::string::npos);
}

TEST_F(SaveFileTest, UnknownIdIsAnInternalErrorAndWritesNothing) {
  ASSERT_EQ(save_open_write("U.SAV"), 1);
  save_write_packet("XXXX", nullptr);
  ASSERT_EQ(save_close_write(), 1);
  // Only the header is left, with length 8 and sum 0, and the file still opens.
  EXPECT_EQ(read_bytes(dir_ / "U.SAV"), Bytes({8, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_NE(log().find("SAVE CORRUPT: packet 1482184792 (XXXX) does not exist"), std::string::npos);
  ASSERT_EQ(save_open_read("U.SAV"), 1);
  EXPECT_EQ(save_read_packet("ABCD", nullptr), 0);
  // The number is the four letters read as a little-endian word: ABCD is 0x44434241, which is
  // 1145258561.
  EXPECT_NE(log().find("SAVE CORRUPT: packet 1145258561 not found"), std::string::npos);
}

TEST_F(SaveFileTest, AWriteReplacesTheOldFileOnlyWhenItIsWhole) {
  ASSERT_TRUE(dir_.write_text("KEEP.SAV", "older save"));
  ASSERT_EQ(save_open_write("KEEP.SAV"), 1);
  save_write_packet("SEND", nullptr);
  // Dropping the write this way leaves the old file untouched and removes the temporary one; only
  // save_close_write puts the new file in place.
  save_close();  // given up before the close
  EXPECT_EQ(read_text(dir_ / "KEEP.SAV"), "older save");
  EXPECT_FALSE(dir_.exists("KEEP.SAV.tmp"));

  // A file bigger than the write buffer, in several pieces.
  ASSERT_EQ(save_open_write("KEEP.SAV"), 1);
  const Bytes thumb(3648, 0xAB);
  save_write_packet("THMB", thumb.data());
  ASSERT_EQ(save_close_write(), 1);
  const Bytes now = read_bytes(dir_ / "KEEP.SAV");
  ASSERT_EQ(now.size(), 8u + 8u + 3648u);
  EXPECT_EQ(get_u32le(now.data()), now.size());
  // Letters of the id, then the two non-zero bytes of the length 3648 (0x0E40), then the payload.
  EXPECT_EQ(get_u32le(now.data() + 4), u32('T' + 'H' + 'M' + 'B' + 0x40 + 0x0E + 3648 * 0xAB));
  EXPECT_FALSE(dir_.exists("KEEP.SAV.tmp"));
}

// Pointers into a table are saved as offsets, with -1 for null. A pointer below the base also
// becomes -1. On the way back -1 gives null and counts as success, 0 to 15 are accepted for a size
// of 16, and 16 and -2 are refused.
TEST_F(SaveFileTest, OffsetFormChecksItsRange) {
  const u8 table[16] = {};
  EXPECT_EQ(save_offset_of(table + 5, table), 5);
  EXPECT_EQ(save_offset_of(nullptr, table), -1);
  EXPECT_EQ(save_offset_of(table, table + 1), -1);
  // Starts out non-null, so the null expected next must have been written by the call.
  const u8* out = table;
  EXPECT_TRUE(save_pointer_from(-1, table, 16, out));
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(save_pointer_from(15, table, 16, out));
  EXPECT_EQ(out, table + 15);
  EXPECT_FALSE(save_pointer_from(16, table, 16, out));
  EXPECT_FALSE(save_pointer_from(-2, table, 16, out));
}

}  // namespace
