/*
 * Reads and writes packet files through one shared state, so every open first closes whatever was
 * open before. Written bytes pass through the scrambler, the sum and a small buffer; closing fills
 * in the header and commits the file. A file opened for reading has its length and sum checked in
 * full before the first packet is handed out, and packets must then be asked for in the order they
 * were stored. Byte calls return no error: a failure stays set in the state until the next open,
 * where the packet reads or the closing write find it.
 */
#include "shell/saves/save_file.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "shell/bytes.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"

SaveFileState save_file{};

// The length here rules both directions: save_write_packet takes exactly that many bytes from the
// caller's payload, and save_read_packet stores that many, so buffers must be at least this large.
const std::array<PacketKindEntry, 32> PacketKind = {{
    {{'D', 'E', 'M', 'O'}, 0},
    {{'D', 'E', 'N', 'D'}, 0},
    {{'K', 'E', 'Y', 'S'}, 20},
    {{'R', 'A', 'T', 'E'}, 4},
    {{'S', 'A', 'V', 'E'}, 2},
    {{'S', 'E', 'N', 'D'}, 0},
    {{'G', 'A', 'M', 'E'}, 24},
    {{'T', 'H', 'M', 'B'}, 3648},
    {{'M', 'O', 'R', 'E'}, 52},
    {{'P', 'L', 'A', 'Y'}, 239},
    {{'D', 'A', 'M', 'P'}, 724},
    {{'C', 'A', 'M', 'E'}, 200},
    {{'A', 'R', 'E', 'N'}, 1126},
    {{'A', 'L', 'I', 'E'}, 814},
    {{'F', 'A', 'N', 'D'}, 72},
    {{'B', 'U', 'L', 'L'}, 252},
}};

namespace {

SaveFileState& sf = save_file;

constexpr size_t kSumPiece = 256;

// A message of up to a line; %c of a corrupt id may be any byte, so the
// length comes from the formatter, not from a terminator.
template <typename... Args>
void report(const char* format, Args... args) {
  char text[160];
  int n = std::snprintf(text, sizeof text, format, args...);
  if (n < 0) return;
  // snprintf returns the length the whole text would have had, so a cut message is limited to the
  // 159 characters that fit.
  error_report(std::string_view(text, std::min(size_t(n), sizeof text - 1)));
}

// A fresh stream state; the quiet mode belongs to the caller and stays.
void state_reset() {
  const i32 quiet = sf.quiet;
  sf = SaveFileState{};
  sf.quiet = quiet;
}

// With key and step both 0, scramble passes bytes through unchanged.
void key_clear() {
  sf.key = 0;
  sf.step = 0;
}

u8 scramble(u8 byte) {
  // Both are tested because a running key may pass through 0 while the step still counts. With key
  // 250 and step 10 the bytes are XORed with 250, then 4 (260 mod 256), then 14. XOR undoes
  // itself, so writer and reader share this routine.
  if (sf.key != 0 || sf.step != 0) {
    byte ^= sf.key;
    sf.key = u8(sf.key + sf.step);
  }
  return byte;
}

void flush_buffer() {
  if (sf.fill == 0) return;
  if (std::fwrite(sf.buffer.data(), 1, sf.fill, sf.stream) != sf.fill) sf.write_failed = 1;
  // Emptied even after a failed write, so later bytes still have room; write_failed makes the
  // close discard the file.
  sf.fill = 0;
}

// The header check of an open stream: length equal to the file size, sum of
// the stored bytes after the header. The stream is left at the first packet.
int check_open(FILE* f) {
  state_reset();
  if (!f) return 0;
  sf.stream = f;
  u8 header[SAVE_HEADER_SIZE];
  bool ok = std::fread(header, 1, sizeof header, f) == sizeof header;
  const u32 stored_length = ok ? get_u32le(header) : 0;
  const u32 stored_sum = ok ? get_u32le(header + 4) : 0;
  // A length below the header size is refused here, which keeps the subtraction for the loop below
  // from wrapping to a huge count.
  ok = ok && stored_length >= SAVE_HEADER_SIZE && std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && u64(size) == stored_length && std::fseek(f, long(SAVE_HEADER_SIZE), SEEK_SET) == 0;
  u32 sum = 0;
  for (u32 left = ok ? stored_length - u32(SAVE_HEADER_SIZE) : 0; ok && left > 0;) {
    u8 piece[kSumPiece];
    const size_t n = left < kSumPiece ? left : kSumPiece;
    ok = std::fread(piece, 1, n, f) == n;
    // The sum is taken over the bytes as stored, so it can be checked before the key is known. It
    // wraps at 32 bits, as the writer's does.
    for (size_t i = 0; ok && i < n; ++i) sum += piece[i];
    left -= u32(n);
  }
  ok = ok && sum == stored_sum && std::fseek(f, long(SAVE_HEADER_SIZE), SEEK_SET) == 0;
  if (!ok) {
    save_close_read();
    return 0;
  }
  sf.length = stored_length;
  return 1;
}

// Reads the 8-byte packet header and checks it against the wanted id;
// `accept` says whether the found length will do.
template <typename Accept>
bool read_packet_header(const PacketKindEntry& kind, i32& found_length, Accept accept) {
  u8 head[PACKET_HEADER_SIZE];
  // The header is used up even when it is then refused. The stream is not moved back, so a caller
  // cannot try another id on the same packet.
  save_get_bytes(sizeof head, head);
  char found_id[4];
  std::memcpy(found_id, head, 4);
  found_length = get_i32le(head + 4);
  if (!sf.read_failed && std::memcmp(found_id, kind.id, 4) == 0 && accept(found_length)) return true;
  // Meeting DEND in place of the wanted packet still fails the read, but is not reported as
  // corruption.
  if (!sf.quiet && std::memcmp(found_id, "DEND", 4) != 0)
    report("SAVE CORRUPT: want %c%c%c%c:%d, found %c%c%c%c:%d", kind.id[0], kind.id[1], kind.id[2], kind.id[3],
           kind.length, found_id[0], found_id[1], found_id[2], found_id[3], found_length);
  return false;
}

const PacketKindEntry* reader_kind(const char* id) {
  const PacketKindEntry* kind = save_find_kind(id);
  if (!kind && !sf.quiet) report("SAVE CORRUPT: packet %d not found", packet_id_number(id));
  return kind;
}

}  // namespace

i32 packet_id_number(const char* id) { return get_i32le(reinterpret_cast<const u8*>(id)); }

const PacketKindEntry* save_find_kind(const char* id) {
  // The zero slots at the end of the table are passed over by their empty first letter.
  for (const PacketKindEntry& k : PacketKind)
    if (k.id[0] != 0 && std::memcmp(k.id, id, 4) == 0) return &k;
  report("SAVE CORRUPT: packet %d (%c%c%c%c) does not exist", packet_id_number(id), id[0], id[1], id[2], id[3]);
  return nullptr;
}

// --- writer ------------------------------------------------------------------

int save_open_write(std::string_view path) {
  // Must come before state_reset, which would otherwise overwrite the handles of a file still
  // open.
  save_close();
  state_reset();
  FILE* f = atomic_open(sf.out, path, "wb");
  if (!f) {
    sf.out = AtomicFile{};
    return 0;
  }
  sf.stream = f;
  sf.writing = 1;
  const u8 zeros[SAVE_HEADER_SIZE] = {};
  // Goes straight to the stream, past the buffer and the sum, because the sum starts at offset 8.
  if (std::fwrite(zeros, 1, sizeof zeros, f) != sizeof zeros) sf.write_failed = 1;
  return 1;
}

void save_put_byte(u8 byte) {
  if (!sf.writing) return;
  // Scrambled before it is added, so that the sum covers what lands in the file.
  byte = scramble(byte);
  sf.sum += byte;
  sf.buffer[sf.fill++] = byte;
  if (sf.fill == SAVE_FLUSH_SIZE) flush_buffer();
}

void save_put_bytes(size_t count, const void* data) {
  const u8* p = static_cast<const u8*>(data);
  for (size_t i = 0; i < count; ++i) save_put_byte(p[i]);
}

int save_close_write() {
  if (!sf.writing) return 0;
  // The position is the file length only once the buffer is out: a file with no packets gives 8.
  flush_buffer();
  const long position = std::ftell(sf.stream);
  u8 header[SAVE_HEADER_SIZE];
  put_u32le(header, u32(position));
  put_u32le(header + 4, sf.sum);
  // A failed ftell gives -1 and is caught by the same test as a short position.
  if (position < long(SAVE_HEADER_SIZE) || std::fseek(sf.stream, 0, SEEK_SET) != 0 ||
      std::fwrite(header, 1, sizeof header, sf.stream) != sizeof header)
    sf.write_failed = 1;
  sf.length = u32(position);
  int ok = 0;
  if (sf.write_failed) {
    atomic_discard(sf.out);
  } else {
    ok = atomic_commit(sf.out) ? 1 : 0;
  }
  sf.out = AtomicFile{};
  sf.stream = nullptr;
  sf.writing = 0;
  key_clear();
  return ok;
}

void save_write_packet(const char* id, const void* payload) {
  const PacketKindEntry* kind = save_find_kind(id);
  if (!kind) return;
  u8 head[PACKET_HEADER_SIZE];
  std::memcpy(head, kind->id, 4);
  // A kind of length 0, such as SEND, never touches the payload, so null may be passed for it.
  put_u32le(head + 4, u32(kind->length));
  save_put_bytes(sizeof head, head);
  save_put_bytes(size_t(kind->length), payload);
}

// --- reader ------------------------------------------------------------------

int save_open_read(std::string_view path) {
  save_close();
  return check_open(plain_open(path, "rb"));
}

int save_open_read_data(std::string_view name) {
  save_close();
  return check_open(zulfopen(name, "rb"));
}

u8 save_get_byte() {
  // Reading with no file open, or while one is being written, counts as a failed read and gives 0.
  int c = (sf.stream && !sf.writing) ? std::fgetc(sf.stream) : EOF;
  if (c == EOF) {
    sf.read_failed = 1;
    return 0;
  }
  return scramble(u8(c));
}

void save_get_bytes(size_t count, void* buffer) {
  u8* p = static_cast<u8*>(buffer);
  for (size_t i = 0; i < count; ++i) p[i] = save_get_byte();
}

int save_read_packet(const char* id, void* payload) {
  const PacketKindEntry* kind = reader_kind(id);
  if (!kind) return 0;
  i32 found = 0;
  if (!read_packet_header(*kind, found, [&](i32 n) { return n == kind->length; })) return 0;
  // On a short read the rest of the payload is filled with zeros and the result is 0; a refused
  // header leaves the payload untouched.
  save_get_bytes(size_t(found), payload);
  return sf.read_failed ? 0 : 1;
}

int save_read_packet_upto(const char* id, void* payload, i32& capacity) {
  const PacketKindEntry* kind = reader_kind(id);
  if (!kind) return 0;
  i32 found = 0;
  // The test for n >= 0 matters: a negative length would turn into an enormous count as size_t. On
  // refusal capacity keeps its value.
  if (!read_packet_header(*kind, found, [&](i32 n) { return n >= 0 && n <= capacity; })) return 0;
  save_get_bytes(size_t(found), payload);
  capacity = found;
  return sf.read_failed ? 0 : 1;
}

void save_close_read() {
  // A file being written is left to save_close or save_close_write. The stream is nulled
  // afterwards, so a second call closes nothing twice.
  if (sf.stream && !sf.writing) std::fclose(sf.stream);
  if (!sf.writing) sf.stream = nullptr;
  key_clear();
}

void save_close() {
  if (sf.writing) {
    atomic_discard(sf.out);
    sf.out = AtomicFile{};
    // Nulled before save_close_read runs, which would otherwise close the stream again as if it
    // were a reader's.
    sf.stream = nullptr;
    sf.writing = 0;
  }
  save_close_read();
}

// --- pointer encodings ---------------------------------------------------------

i32 save_offset_of(const void* pointer, const void* base) {
  // Compared as integers, since ordering pointers into different objects has no defined result. A
  // distance that does not fit an i32 also gives -1.
  const auto p = reinterpret_cast<uintptr_t>(pointer), b = reinterpret_cast<uintptr_t>(base);
  if (!pointer || p < b || p - b > uintptr_t(INT32_MAX)) return -1;
  return i32(p - b);
}

bool save_pointer_from(i32 value, const u8* base, size_t size, const u8*& out) {
  // Cleared first, so a refused value leaves null rather than an old pointer.
  out = nullptr;
  if (value == -1) return true;
  if (value < 0 || size_t(value) >= size || !base) return false;
  out = base + value;
  return true;
}
