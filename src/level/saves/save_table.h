// A save packet's layout written once: a table of (offset, kind, record
// field) rows that the writer and the reader both walk.
//
// Each row names where its bytes lie in the packet, how many values of its
// kind lie there, and where the values live: a field of the record that
// the packet saves, or a field of the packet's "outside" words (values the
// record does not hold itself: a flag kept elsewhere, the serials a reader
// gives back for linking once every record is in place). Offsets run
// without gaps from 0 to the packet's size; `save_table_laid` proves it at
// compile time for every table.
#pragma once

#include <cstddef>
#include <span>

#include "shell/types.h"

constexpr size_t ARENA_SAVE_SIZE = 1126;  // one record of the saved arena table

struct Alien;
struct Arena;
struct Face;

enum class SaveKind : u8 {
  U8,
  I8,
  U16,
  I16,
  U32,
  I32,
  F32,       // a number: NaN or an infinity fails the read
  F32_ANY,   // any bits (the caller checks them)
  BYTES,     // `count` raw bytes
  ZERO,      // `count` bytes that only the running level owns: written as 0, skipped when read
  ARENA,     // Arena*: its offset in the saved arena table (index x 1126), none -1
  ARENA_END, // Arena* that may also be the level's end: that is -2, any value below -1 reads as it
  ALIEN,     // Alien*: its serial, none 0; the reader puts the serial in the outside word `link`
  IMAGE,     // const u8*: its offset from the command file image, none -1
  ANIMATION, // const u8*: as IMAGE, or in the overlay area above the image
  NAME,      // const char*: as IMAGE, and the name must end inside the image
  FLOOR,     // a pointer that a load sets to the fixed floor record: 1 when set
  NORMAL,    // a pointer that a load sets to the fixed floor normal: 1 when set
  ROWS,      // `count` records of the sub-table `rows`, `stride` bytes apart in memory
};

enum SaveFlag : u8 {
  SAVE_OUTSIDE = 1,  // the field lives in the outside words, not the record
  SAVE_KEPT = 2,     // written, but skipped when read: the loaded level keeps its own value
  SAVE_STRICT = 4,   // an offset that points nowhere (other than none) fails the read
};

struct SaveField {
  u16 at;      // offset in the packet
  u16 count;   // values of the kind, one after another
  SaveKind kind;
  u8 flags;    // SaveFlag bits
  u32 member;  // byte offset of the field in the record (or the outside words)
  u32 link = 0;  // ALIEN: byte offset of the serial in the outside words
  const std::span<const SaveField>* rows = nullptr;  // ROWS: the sub-table
  u32 stride = 0;                                    // ROWS: bytes from one record to the next
};

using SaveTable = std::span<const SaveField>;

// Rows of a table. `SAVE_AT(Record, field)` gives the byte offset of a
// field of a record, nested fields and array elements included.
#define SAVE_AT(Record, field) u32(offsetof(Record, field))

constexpr SaveField save_field(u16 at, SaveKind kind, u32 member, u16 count = 1, u8 flags = 0) {
  return SaveField{at, count, kind, flags, member};
}
constexpr SaveField save_zero(u16 at, u16 bytes) { return SaveField{at, bytes, SaveKind::ZERO, 0, 0}; }
constexpr SaveField save_alien(u16 at, u32 member, u32 link) {
  return SaveField{at, 1, SaveKind::ALIEN, 0, member, link};
}
constexpr SaveField save_rows(u16 at, const SaveTable* rows, u16 count, u32 member, u32 stride) {
  return SaveField{at, count, SaveKind::ROWS, 0, member, 0, rows, stride};
}

// Bytes one value of a kind takes in the packet.
constexpr size_t save_kind_size(SaveKind k) {
  switch (k) {
    case SaveKind::U8:
    case SaveKind::I8:
    case SaveKind::BYTES:
    case SaveKind::ZERO:
      return 1;
    case SaveKind::U16:
    case SaveKind::I16:
      return 2;
    default:
      return 4;
  }
}

// Bytes a table takes in the packet.
constexpr size_t save_table_size(SaveTable t) {
  size_t end = 0;
  for (const SaveField& f : t) {
    const size_t one = f.kind == SaveKind::ROWS ? save_table_size(*f.rows) : save_kind_size(f.kind);
    end = f.at + f.count * one;
  }
  return end;
}

// True when the rows lie one after another from `start` and end at `end`.
constexpr bool save_table_laid(SaveTable t, size_t start, size_t end) {
  size_t at = start;
  for (const SaveField& f : t) {
    if (f.at != at) return false;
    const size_t one = f.kind == SaveKind::ROWS ? save_table_size(*f.rows) : save_kind_size(f.kind);
    at += f.count * one;
  }
  return at == end;
}

// What pointer fields are saved against: the command file image, the
// overlay area (animation records may lie there), the arena table, and the
// two fixed records a loaded floor pointer is set to.
struct SaveRefs {
  std::span<const u8> image;
  std::span<const u8> overlay;
  std::span<Arena> arenas;
  const Face* fixed_floor;
  const f32* fixed_normal;
};

// The references of the running level.
SaveRefs save_refs_now(const Face* fixed_floor, const f32* fixed_normal);

// Writes the table's fields into `out` at their offsets. `outside` may be
// null for a table without outside fields.
void save_table_write(SaveTable t, const void* record, const void* outside, const SaveRefs& refs,
                      std::span<u8> out);
// Reads the table's fields from `in` into the record and the outside words.
// False when a number field holds none or a strict offset points nowhere
// (the fields read before it are then set).
bool save_table_read(SaveTable t, std::span<const u8> in, void* record, void* outside, const SaveRefs& refs);

// An arena's offset in the saved arena table; -1 when it is none or not in
// the table.
i32 save_arena_offset(const Arena* arena, const SaveRefs& refs);
// The arena at a saved offset; none for -1 or an offset that is not one.
Arena* save_arena_at(i32 offset, const SaveRefs& refs);
