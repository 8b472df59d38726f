// Save and demo files: an 8-byte header (length and sum) and a run of
// packets, each a four-letter id, a length and a payload.
//
// File: u32 file length (header included), u32 sum of every byte from offset
// 8 to the end as stored, then the packets back to back. Packet: four ASCII
// letters (the first is the lowest byte of a little-endian u32), u32 payload
// length (always the table's length for the id), the payload. Every byte
// after the SAVE packet may be scrambled with a running byte key: the n-th
// byte after it is XORed with (key + n * step) mod 256. The header is never
// scrambled; the sum is over the stored bytes.
//
// One file is open at a time. A file being written goes to a temporary name
// and replaces the old file only when it was written whole.
#pragma once

#include <array>
#include <cstdio>
#include <string_view>

#include "shell/files/file_io.h"
#include "shell/types.h"

struct PacketKindEntry {
  char id[4];
  i32 length;
};

// 32 slots, the first 16 used, the rest zero.
extern const std::array<PacketKindEntry, 32> PacketKind;

constexpr size_t SAVE_HEADER_SIZE = 8;
constexpr size_t PACKET_HEADER_SIZE = 8;
constexpr size_t SAVE_FLUSH_SIZE = 128;  // the write buffer goes out in pieces of this size

struct SaveFileState {
  FILE* stream;     // open for reading, or the temporary file being written
  AtomicFile out;   // the file being written
  i32 writing;      // the open file is being written
  i32 write_failed; // a write to it failed
  i32 read_failed;  // a read ran past the end of the file
  std::array<u8, 512> buffer;
  u32 fill;
  u32 sum;
  u32 length;
  u8 key;
  u8 step;
  i32 quiet;  // the reader's SAVE CORRUPT messages are not shown
};

extern SaveFileState save_file;

// Writer. 1 when the temporary file was created (header written as zeros).
int save_open_write(std::string_view path);
void save_put_byte(u8 byte);
void save_put_bytes(size_t count, const void* data);
// Writes what is buffered, puts the length and sum into the header and
// renames the file into place. 0 (and the old file untouched) when any
// write failed.
int save_close_write();
// Writes a packet of the id with the table's length for it.
void save_write_packet(const char* id, const void* payload);

// Reader. The plain open (saves) and the data-path open (demos); both check
// the length and the sum and leave the stream at the first packet.
int save_open_read(std::string_view path);
int save_open_read_data(std::string_view name);
u8 save_get_byte();
void save_get_bytes(size_t count, void* buffer);
// Reads the next packet, which must have the id and the table's length for
// it, into payload; 1 on success, 0 otherwise.
int save_read_packet(const char* id, void* payload);
// As save_read_packet, accepting any length up to capacity; the length
// found comes back through capacity.
int save_read_packet_upto(const char* id, void* payload, i32& capacity);
void save_close_read();
// Closes whatever is open (a file being written is discarded).
void save_close();

// The table entry of the id, or null (reported).
const PacketKindEntry* save_find_kind(const char* id);
// The id's four letters as the little-endian u32 the messages print.
i32 packet_id_number(const char* id);

// Offset form of a pointer into a table or image: its distance from the
// base, -1 for none or below the base.
i32 save_offset_of(const void* pointer, const void* base);
// Back to a pointer: -1 gives none (true); a value outside 0..size - 1 is
// refused (false).
bool save_pointer_from(i32 value, const u8* base, size_t size, const u8*& out);
