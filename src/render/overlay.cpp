/*
 * Streams entries of one file, a piece per call, into a single reused buffer. overlay_open reads
 * the directory, overlay_size_buffer allocates room for the largest entry, overlay_select finds a
 * name, and repeated overlay_stream calls append its payload. They share the global `overlay` and
 * also the position of its file: streaming reads on from where the select left it, so no other
 * read may come between. Opening drops the buffer, so it must be sized again after each open
 * before an entry can be selected.
 */
#include "render/overlay.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "render/material.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_pool.h"
#include "shell/files/scratch_cache.h"

OverlayState overlay;

namespace {

constexpr long COUNT_OFFSET = 20;
constexpr u32 DIRECTORY_OFFSET = 24;
constexpr u32 DIRECTORY_ENTRY = 12;

// Offsets count from the start of the file, and a successful read leaves the position just past
// the n bytes. The LONG_MAX test guards the cast, since fseek takes a long, which has 32 bits on
// some platforms.
bool read_at(u64 offset, void* out, size_t n) {
  return offset <= u64(LONG_MAX) && std::fseek(overlay.file, long(offset), SEEK_SET) == 0 &&
         std::fread(out, 1, n, overlay.file) == n;
}

std::string_view entry_name(i32 i) { return fixed_name({overlay.directory + i * DIRECTORY_ENTRY, 8}); }
u32 entry_offset(i32 i) { return get_u32le(overlay.directory + i * DIRECTORY_ENTRY + 8); }

// The size word of entry i, checked against the file: the payload must lie
// inside it.
u32 entry_size(i32 i, std::string_view name_for_errors) {
  u8 word[4];
  // Kept in 64 bits so that at + 4 below cannot wrap for an offset near the top of u32.
  const u64 at = entry_offset(i);
  if (!read_at(at, word, 4)) error_bad_data(name_for_errors);
  const u32 size = get_u32le(word);
  if (!range_ok(at + 4, size, overlay.file_size)) error_bad_data(name_for_errors);
  return size;
}

void forget_entry() {
  overlay.size = 0;
  overlay.remaining = 0;
  overlay.write_pos = overlay.buffer;
}

}  // namespace

void overlay_open(std::string_view path, std::string_view scratch_name) {
  overlay_close();
  overlay.path = std::string(path);
  overlay.file = cached_open(path, scratch_name, "rb");
  if (!overlay.file) error_open_failed(path);
  if (std::fseek(overlay.file, 0, SEEK_END) != 0) error_bad_data(path);
  const long end = std::ftell(overlay.file);
  overlay.file_size = end < 0 ? 0 : u64(end);
  u8 word[4];
  if (!read_at(COUNT_OFFSET, word, 4)) error_bad_data(path);
  const u32 count = get_u32le(word);
  // The count is widened before multiplying: 0x20000000 entries of 12 bytes are 0x180000000, which
  // u32 would cut to 0x80000000.
  if (!range_ok(DIRECTORY_OFFSET, u64{count} * DIRECTORY_ENTRY, overlay.file_size)) error_bad_data(path);
  overlay.count = i32(count);
  overlay.directory = static_cast<u8*>(pool_level_alloc(size_t{count} * DIRECTORY_ENTRY));
  if (!read_at(DIRECTORY_OFFSET, overlay.directory, size_t{count} * DIRECTORY_ENTRY)) error_bad_data(path);
  overlay.buffer = nullptr;
  overlay.capacity = 0;
  forget_entry();
}

void overlay_size_buffer() {
  if (!overlay.file) return;
  u32 largest = 0;
  // Reading the size words moves the file position, so an entry partly streamed could not go on;
  // forget_entry below drops it.
  for (i32 i = 0; i < overlay.count; ++i) largest = std::max(largest, entry_size(i, "overlay"));
  // Zeroed padding on both sides keeps the fillers' reads at the edges of a
  // streamed texture inside the area.
  const size_t total = size_t{largest} + 2 * size_t{MATERIAL_IMAGE_PAD};
  u8* area = static_cast<u8*>(pool_mto_alloc(total));
  std::memset(area, 0, total);
  overlay.buffer = area + MATERIAL_IMAGE_PAD;
  overlay.capacity = largest;
  forget_entry();
}

void overlay_select(std::string_view name) {
  forget_entry();
  const std::string_view wanted = fixed_name({reinterpret_cast<const u8*>(name.data()), std::min<size_t>(name.size(), 8)});
  for (i32 i = 0; i < overlay.count; ++i) {
    if (entry_name(i) != wanted) continue;
    overlay.entry = std::string(entry_name(i));
    // This call also leaves the file just past the size word, at the payload, so streaming needs
    // no seek of its own.
    const u32 size = entry_size(i, overlay.entry);
    if (size > overlay.capacity || !overlay.buffer) error_bad_data(overlay.entry);
    overlay.size = size;
    overlay.remaining = size;
    return;
  }
  error_logf("No overlay data for %.*s", static_cast<int>(name.size()), name.data());
}

int overlay_stream() {
  if (overlay.remaining == 0) return 0;
  // A payload of 70000 bytes arrives as 32768, 32768 and 4464 bytes, with results 1, 1 and 0.
  const u32 n = std::min(overlay.remaining, OVERLAY_PIECE);
  if (std::fread(overlay.write_pos, 1, n, overlay.file) != n) error_bad_data(overlay.entry);
  overlay.write_pos += n;
  overlay.remaining -= n;
  return overlay.remaining > 0 ? 1 : 0;
}

u32 overlay_remaining() { return overlay.remaining; }

u8* overlay_buffer() { return overlay.buffer; }

std::span<u8> overlay_payload() {
  if (!overlay.buffer) return {};
  return {overlay.buffer, size_t(overlay.write_pos - overlay.buffer)};
}

std::span<u8> overlay_area() {
  if (!overlay.buffer) return {};
  return {overlay.buffer - MATERIAL_IMAGE_PAD, size_t{overlay.capacity} + 2 * size_t{MATERIAL_IMAGE_PAD}};
}

void overlay_close() {
  if (overlay.file) std::fclose(overlay.file);
  overlay.file = nullptr;
  overlay.count = 0;
  // Only the pointers are dropped here; the directory and the area came from the pools and are not
  // freed one by one.
  overlay.directory = nullptr;
  overlay.buffer = nullptr;
  overlay.capacity = 0;
  forget_entry();
}

FILE* overlay_file_get() { return overlay.file; }
