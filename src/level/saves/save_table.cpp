/*
 * Walks a table of field descriptions to copy a record into a little-endian packet or back,
 * turning pointers into words that still mean something in another run. Each field is taken from
 * the record or from a second block of outside words, and nested rows are handled by recursion.
 * Arenas become table offsets, addresses in the command file image become image offsets, and
 * aliens become serials whose pointers the caller links later. SaveRefs carries the live memory
 * areas that these words are measured against. A read stops at the first bad value with the record
 * partly filled, so callers should decode into a copy.
 */
#include "level/saves/save_table.h"

#include <cstdint>
#include <cstring>

#include "alien/alien.h"
#include "alien/script/command_file.h"
#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "render/overlay.h"
#include "shell/bytes.h"

namespace {

constexpr i32 NONE_OFFSET = -1;
// Has a meaning only in ARENA_END fields. In a plain ARENA field the same word is just an offset
// that matches no arena.
constexpr i32 LEVEL_END_OFFSET = -2;

// Fields are copied by their bytes: the table knows a field's kind and
// place, not its C++ type.
template <class T>
T load(const void* base, u32 member, size_t i) {
  // The copy through memcpy lets a float be fetched as its u32 bits and needs no alignment. The
  // element size comes from T, so it must match the member: with u32, element 2 lies 8 bytes past
  // the member.
  T v;
  std::memcpy(&v, static_cast<const u8*>(base) + member + i * sizeof(T), sizeof v);
  return v;
}
template <class T>
void store(void* base, u32 member, size_t i, T v) {
  std::memcpy(static_cast<u8*>(base) + member + i * sizeof(T), &v, sizeof v);
}

// An address as its offset from the command file image. It may lie above
// the image (an animation record in the overlay area); none, or below the
// image, is -1.
i32 image_offset(const void* p, const SaveRefs& refs) {
  // Compared as integers because the pointer may belong to another memory area, where ordering raw
  // pointers has no defined result.
  const uintptr_t base = reinterpret_cast<uintptr_t>(refs.image.data());
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  // A distance above INT32_MAX would not fit the signed word and is saved as none.
  return p && at >= base && at - base <= uintptr_t(INT32_MAX) ? i32(at - base) : NONE_OFFSET;
}

// The address of an offset in the image, or in the overlay area when
// `overlay_too`; none for anything else.
const u8* image_address(i32 v, bool overlay_too, const SaveRefs& refs) {
  if (v < 0) return nullptr;
  if (uintptr_t(v) < refs.image.size()) return refs.image.data() + v;
  // An offset past the image is turned back into an address and kept only if it falls in the
  // overlay. With a 1000-byte image and a 200-byte overlay starting 4000 bytes after the image
  // base, 4010 gives overlay byte 10, while 2000 and 4200 give none.
  const uintptr_t at = reinterpret_cast<uintptr_t>(refs.image.data()) + uintptr_t(v);
  const uintptr_t base = reinterpret_cast<uintptr_t>(refs.overlay.data());
  if (overlay_too && at >= base && at - base < refs.overlay.size()) return refs.overlay.data() + (at - base);
  return nullptr;
}

// A name at an offset of the image: none when it does not end there.
const char* image_name(i32 v, const SaveRefs& refs) {
  const u8* at = image_address(v, false, refs);
  // The search for the terminator stops at the end of the image, so a name accepted here can be
  // read as a C string without leaving it.
  const bool ends = at && std::memchr(at, 0, size_t(refs.image.data() + refs.image.size() - at));
  return ends ? reinterpret_cast<const char*>(at) : nullptr;
}

void write_one(const SaveField& f, size_t i, const void* base, const SaveRefs& refs, u8* at) {
  switch (f.kind) {
    case SaveKind::U8:
    case SaveKind::I8:
    case SaveKind::BYTES:
      *at = load<u8>(base, f.member, i);
      return;
    case SaveKind::U16:
    case SaveKind::I16:
      put_u16le(at, load<u16>(base, f.member, i));
      return;
    case SaveKind::U32:
    case SaveKind::I32:
    case SaveKind::F32:
    case SaveKind::F32_ANY:
      // Floats go out as raw bits with no check; it is the reader that refuses an F32 that is not
      // finite.
      put_u32le(at, load<u32>(base, f.member, i));
      return;
    case SaveKind::ZERO:
      *at = 0;
      return;
    case SaveKind::ARENA:
    case SaveKind::ARENA_END: {
      const Arena* a = load<const Arena*>(base, f.member, i);
      // The marker is tested first because it is not an address in the arena table:
      // save_arena_offset would return -1 and the pending level end would be lost.
      const i32 v = f.kind == SaveKind::ARENA_END && a == HERO_TELEPORT_LEVEL_END ? LEVEL_END_OFFSET
                                                                                  : save_arena_offset(a, refs);
      put_u32le(at, u32(v));
      return;
    }
    case SaveKind::ALIEN: {
      const Alien* a = load<const Alien*>(base, f.member, i);
      // The serial is read through the pointer, so the alien must still exist when the record is
      // written.
      put_u32le(at, a ? a->save_serial : 0);
      return;
    }
    case SaveKind::IMAGE:
    case SaveKind::ANIMATION:
    case SaveKind::NAME:
      put_u32le(at, u32(image_offset(load<const void*>(base, f.member, i), refs)));
      return;
    case SaveKind::FLOOR:
    case SaveKind::NORMAL:
      // Only whether the pointer was set survives; the face or normal it pointed at is not kept.
      put_u32le(at, load<const void*>(base, f.member, i) ? 1 : 0);
      return;
    case SaveKind::ROWS:
      return;  // walked by the caller
  }
}

// False when the value fails the read.
bool read_one(const SaveField& f, size_t i, const u8* at, void* base, void* outside, const SaveRefs& refs) {
  switch (f.kind) {
    case SaveKind::U8:
    case SaveKind::I8:
    case SaveKind::BYTES:
      store<u8>(base, f.member, i, *at);
      return true;
    case SaveKind::U16:
    case SaveKind::I16:
      store<u16>(base, f.member, i, get_u16le(at));
      return true;
    case SaveKind::U32:
    case SaveKind::I32:
    case SaveKind::F32_ANY:
      store<u32>(base, f.member, i, get_u32le(at));
      return true;
    case SaveKind::F32: {
      const f32 v = get_f32le(at);
      // One NaN or infinity refuses the whole packet. F32_ANY is the kind for words where such
      // bits are acceptable.
      if (!std::isfinite(v)) return false;
      store<f32>(base, f.member, i, v);
      return true;
    }
    case SaveKind::ZERO:
    case SaveKind::ROWS:
      // Nothing is stored, so the member keeps what the caller put in the record beforehand.
      return true;
    case SaveKind::ARENA:
    case SaveKind::ARENA_END: {
      const i32 v = get_i32le(at);
      if (f.kind == SaveKind::ARENA_END && v < NONE_OFFSET) {
        store<Arena*>(base, f.member, i, HERO_TELEPORT_LEVEL_END);
        return true;
      }
      Arena* const a = save_arena_at(v, refs);
      store<Arena*>(base, f.member, i, a);
      // -1 is a valid none. Any other word without an arena is refused under SAVE_STRICT and
      // otherwise passes as null, so callers that need an arena must test for it.
      return a || v == NONE_OFFSET || !(f.flags & SAVE_STRICT);
    }
    case SaveKind::ALIEN:
      // Aliens are linked once every record is read: the serial waits in
      // the outside words.
      store<u32>(outside, f.link, i, get_u32le(at));
      // Clears any older pointer, so an alien that is never linked reads as none.
      store<Alien*>(base, f.member, i, nullptr);
      return true;
    case SaveKind::IMAGE:
    case SaveKind::ANIMATION:
    case SaveKind::NAME: {
      const i32 v = get_i32le(at);
      const void* p = f.kind == SaveKind::NAME ? static_cast<const void*>(image_name(v, refs))
                                               : image_address(v, f.kind == SaveKind::ANIMATION, refs);
      store<const void*>(base, f.member, i, p);
      return p || v == NONE_OFFSET || !(f.flags & SAVE_STRICT);
    }
    case SaveKind::FLOOR:
      store<const Face*>(base, f.member, i, get_u32le(at) ? refs.fixed_floor : nullptr);
      return true;
    case SaveKind::NORMAL:
      store<const f32*>(base, f.member, i, get_u32le(at) ? refs.fixed_normal : nullptr);
      return true;
  }
  return true;
}

size_t field_width(const SaveField& f) {
  // A row's width is its packed size in the packet, which can differ from the stride between rows
  // in memory.
  return f.kind == SaveKind::ROWS ? save_table_size(*f.rows) : save_kind_size(f.kind);
}

}  // namespace

// The spans view the level loaded at the moment of the call, so take them afresh for each packet
// and do not keep them across a level change.
SaveRefs save_refs_now(const Face* fixed_floor, const f32* fixed_normal) {
  SaveRefs r{};
  r.image = {command_file.image, command_file.size};
  r.overlay = overlay_area();
  // A negative count would become a huge size in the cast, so it is treated as an empty table.
  r.arenas = {arena_table.arenas, size_t(arena_table.count > 0 ? arena_table.count : 0)};
  r.fixed_floor = fixed_floor;
  r.fixed_normal = fixed_normal;
  return r;
}

i32 save_arena_offset(const Arena* a, const SaveRefs& refs) {
  const uintptr_t base = reinterpret_cast<uintptr_t>(refs.arenas.data());
  const uintptr_t at = reinterpret_cast<uintptr_t>(a);
  const bool listed = a && at >= base && (at - base) / sizeof(Arena) < refs.arenas.size();
  // The index is scaled by the saved arena size, not the one in memory: index 3 gives 3 x 1126 =
  // 3378. A pointer into the middle of an arena rounds down to that arena.
  return listed ? i32((at - base) / sizeof(Arena) * ARENA_SAVE_SIZE) : NONE_OFFSET;
}

Arena* save_arena_at(i32 v, const SaveRefs& refs) {
  // Only exact multiples count: 1126 is arena 1 if the table has one, 1127 is nothing. Null also
  // stands for -1, so a caller that must tell none from a bad offset has to look at the word
  // itself.
  const bool listed = v >= 0 && v % i32(ARENA_SAVE_SIZE) == 0 && size_t(v) / ARENA_SAVE_SIZE < refs.arenas.size();
  return listed ? &refs.arenas[size_t(v) / ARENA_SAVE_SIZE] : nullptr;
}

// The size of out is not checked, so it must hold the whole table; the fixed-size spans of the
// packet encoders see to that.
void save_table_write(SaveTable t, const void* record, const void* outside, const SaveRefs& refs,
                      std::span<u8> out) {
  for (const SaveField& f : t) {
    const void* base = f.flags & SAVE_OUTSIDE ? outside : record;
    const size_t width = field_width(f);
    for (size_t i = 0; i < f.count; ++i) {
      u8* at = out.data() + f.at + i * width;
      if (f.kind == SaveKind::ROWS) {
        const void* row = static_cast<const u8*>(base) + f.member + i * f.stride;
        // The record moves on by stride and the packet by width, but outside is passed unchanged,
        // so an outside word in a row table would be shared by all its rows.
        save_table_write(*f.rows, row, outside, refs, {at, width});
      } else {
        write_one(f, i, base, refs, at);
      }
    }
  }
}

bool save_table_read(SaveTable t, std::span<const u8> in, void* record, void* outside, const SaveRefs& refs) {
  // One check covers all fields, as they lie within the table's size; a longer input is accepted
  // and its tail ignored.
  if (in.size() < save_table_size(t)) return false;
  for (const SaveField& f : t) {
    // Skipped before the value is looked at, so even a bad word in a kept field cannot refuse the
    // packet.
    if (f.flags & SAVE_KEPT) continue;
    void* base = f.flags & SAVE_OUTSIDE ? outside : record;
    const size_t width = field_width(f);
    for (size_t i = 0; i < f.count; ++i) {
      const u8* at = in.data() + f.at + i * width;
      if (f.kind == SaveKind::ROWS) {
        void* row = static_cast<u8*>(base) + f.member + i * f.stride;
        if (!save_table_read(*f.rows, {at, width}, row, outside, refs)) return false;
      } else if (!read_one(f, i, at, base, outside, refs)) {
        return false;
      }
    }
  }
  return true;
}
