/*
 * Streams a pair of sounds from one open file into a shared buffer and loads them as samples when
 * both are whole. The order is soundbank_open, then sound_stream_pair, then sound_stream_refill
 * until it gives 0. soundbank_load may come between refills: it uses the same file position and
 * afterwards restores it from the counts of bytes still to read. All of this state is in
 * sound_bank, so one pair is under way at a time.
 */
#include "platform/soundbank.h"

#include <algorithm>
#include <cstring>

#include "platform/sound.h"
#include "platform/soundset.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_pool.h"
#include "shell/files/scratch_cache.h"

SoundBank sound_bank = [] {
  SoundBank b{};
  // Zero would name the first entry, so "no sound" needs -1 from the start.
  b.index[0] = b.index[1] = -1;
  return b;
}();

namespace {

constexpr size_t kEntriesAt = 24;

SoundBank& B = sound_bank;

// The index is not checked here; it must come from find_entry or a loop below B.count.
SoundRecord entry(i32 index) { return sound_record_at(B.entries + size_t(index) * SOUND_RECORD_SIZE); }

// The first entry whose 12 name bytes equal the name; -1 when none.
i32 find_entry(std::string_view name) {
  for (u32 i = 0; i < B.count; ++i)
    if (entry(i32(i)).name == name) return i32(i);
  return -1;
}

void seek(u64 at) {
  if (std::fseek(B.file, long(at), SEEK_SET) != 0) error_bad_data(B.name);
}

void read_exact(u8* into, u32 bytes) {
  if (bytes != 0 && std::fread(into, 1, bytes, B.file) != bytes) error_bad_data(B.name);
}

// A sound of 130000 bytes takes three pieces: 63336, then 63336 of the 66664 left, then the last
// 3328 whole.
u32 piece_of(u32 remaining) { return remaining <= SOUND_STREAM_WHOLE ? remaining : SOUND_STREAM_PIECE; }

// A sample the stream made is still its own while it is loaded under its
// name (a sound-layer restart may have handed its record to another sound).
bool still_streamed(u32 i) { return SndFind(B.streamed_name[i]) == B.streamed[i]; }

// Keeps a sample the stream made, dropping those gone meanwhile when the
// list is full.
void keep_streamed(SndSample* s) {
  if (B.streamed_count == SND_SAMPLE_COUNT) {
    // Packs the list in place: kept never runs ahead of i, so no entry is overwritten before it
    // has been looked at.
    u32 kept = 0;
    for (u32 i = 0; i < B.streamed_count; ++i) {
      if (!still_streamed(i)) continue;
      B.streamed[kept] = B.streamed[i];
      std::memcpy(B.streamed_name[kept], B.streamed_name[i], SND_NAME_SIZE + 1);
      ++kept;
    }
    B.streamed_count = kept;
    if (kept == SND_SAMPLE_COUNT) return;
  }
  B.streamed[B.streamed_count] = s;
  std::snprintf(B.streamed_name[B.streamed_count], SND_NAME_SIZE + 1, "%s", s->name);
  ++B.streamed_count;
}

// Points the file and the write pointer at the next unread byte of sound k.
void resume_sound(int k) {
  const SoundRecord r = entry(B.index[k]);
  // The place is derived from the bytes still to read, so nothing has to be saved before the file
  // is moved. With size 100000 and 36664 remaining, 63336 are done, and both file and buffer go on
  // from there.
  const u32 done = r.size - B.remaining[k];
  seek(u64(r.offset) + 4 + done);
  B.write = B.place[k] + done;
}

}  // namespace

void soundbank_open(std::string_view name, std::string_view scratch_name) {
  sound_stream_close();
  FILE* f = cached_open(name, scratch_name, "rb");
  if (!f) error_open_failed(name);
  B.file = f;
  B.name = std::string(name);
  u8 header[kEntriesAt];
  if (std::fseek(f, 0, SEEK_END) != 0) error_bad_data(name);
  const long end = std::ftell(f);
  if (end < 0) error_bad_data(name);
  const u64 file_size = u64(end);
  seek(0);
  read_exact(header, sizeof header);
  B.count = get_u32le(header + 20);
  // Multiplied in 64 bits and checked before the allocation, so a broken count can neither wrap
  // round nor ask for more than the file holds.
  if (!range_ok(kEntriesAt, u64(B.count) * SOUND_RECORD_SIZE, file_size)) error_bad_data(name);
  B.entries = static_cast<u8*>(pool_level_alloc(size_t(B.count) * SOUND_RECORD_SIZE));
  read_exact(B.entries, B.count * u32(SOUND_RECORD_SIZE));
  // Later seeks and reads use these offsets and sizes without another check.
  for (u32 i = 0; i < B.count; ++i) {
    const SoundRecord r = entry(i32(i));
    if (!range_ok(u64(r.offset) + 4, r.size, file_size)) error_bad_data(name);
  }
  B.buffer = static_cast<u8*>(pool_level_alloc(SOUND_STREAM_BUFFER_SIZE));
}

void sound_stream_close() {
  for (u32 i = 0; i < B.streamed_count; ++i) {
    // A record that now belongs to another sound must not be stopped or unloaded here.
    if (!still_streamed(i)) continue;
    SndStopSample(B.streamed[i]);
    SndUnload(B.streamed[i]);
  }
  B.streamed_count = 0;
  if (B.file) std::fclose(B.file);
  B.file = nullptr;
  B.index[0] = B.index[1] = -1;
  B.remaining[0] = B.remaining[1] = 0;
  B.made[0] = B.made[1] = nullptr;
}

void sound_stream_pair(const char* first, const char* second) {
  const char* names[2] = {first ? first : "", second ? second : ""};
  u64 total = 0;
  for (int k = 0; k < 2; ++k) {
    B.made[k] = nullptr;
    // Closing leaves the count and the entries pointer in place, so the file is what tells whether
    // there is a bank to search.
    B.index[k] = B.file ? find_entry(names[k]) : -1;
    B.remaining[k] = B.index[k] >= 0 ? entry(B.index[k]).size : 0;
    total += B.remaining[k];
  }
  // Both sounds lie in the buffer at once, so their sum counts: 300000 and 212001 bytes make
  // 512001, one too many.
  if (total > SOUND_STREAM_BUFFER_SIZE) {
    char text[96];
    std::snprintf(text, sizeof text, "Sounds %s,%s overflow buffersize", names[0], names[1]);
    error_fatal(text);
  }
  B.place[0] = B.buffer;
  // The second sound starts right behind the first. These places stay fixed while B.write moves,
  // as loading needs each sound's start.
  B.place[1] = B.buffer + B.remaining[0];
  if (B.remaining[0] > 0) resume_sound(0);
  else if (B.remaining[1] > 0) resume_sound(1);
}

int sound_stream_refill() {
  for (int k = 0; k < 2; ++k) {
    if (B.remaining[k] == 0) continue;
    const u32 piece = piece_of(B.remaining[k]);
    read_exact(B.write, piece);
    B.write += piece;
    B.remaining[k] -= piece;
    if (B.remaining[k] > 0) return 1;
    // The first sound is whole, so file and write pointer move to the second, whose first piece is
    // read by the next call.
    if (k == 0 && B.remaining[1] > 0) {
      resume_sound(1);
      return 1;
    }
    break;
  }
  // Reached once nothing is left to read, also when the pair had nothing to stream. Callers should
  // stop at the 0: a further call would load the same names again, be refused as duplicates and
  // set `made` to null.
  sound_stream_read();
  return 0;
}

void sound_stream_read() {
  for (int k = 0; k < 2; ++k) {
    if (B.index[k] < 0 || B.remaining[k] != 0) continue;
    const SoundRecord r = entry(B.index[k]);
    SndSample* s = SndLoad(r.name, {B.place[k], r.size}, r.volume, r.flags);
    if (s) keep_streamed(s);
    B.made[k] = s;
  }
}

u32 sound_stream_position() { return B.remaining[0] + B.remaining[1]; }

u8* soundbank_load(std::string_view arena_name, u32& size) {
  const i32 index = B.file ? find_entry(arena_name) : -1;
  if (index < 0) error_not_found(arena_name);
  const SoundRecord r = entry(index);
  if (r.size == 0) error_bad_data(B.name);
  // This moves the file position the stream also uses, hence the resume at the end.
  seek(u64(r.offset) + 4);
  u8* block = static_cast<u8*>(corridor_alloc(r.size));
  for (u32 done = 0; done < r.size;) {
    const u32 piece = piece_of(r.size - done);
    read_exact(block + done, piece);
    done += piece;
  }
  // Put a stream that was under way back where it stood.
  if (B.remaining[0] > 0) resume_sound(0);
  else if (B.remaining[1] > 0) resume_sound(1);
  size = r.size;
  return block;
}

void soundbank_free_sound(u8*& block) {
  if (block) corridor_free(block);
  block = nullptr;
}
