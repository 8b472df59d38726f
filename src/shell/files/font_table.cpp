#include "shell/files/font_table.h"

#include <cstdio>
#include <cstring>

#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/run/fatal_exit.h"
#include "shell/memory/mem_pool.h"
#include "shell/files/readbin.h"

FontTableState font_table{};

namespace {

// Game memory with one zero byte behind the payload, so that every text of
// the table ends inside it whatever the file holds.
void* alloc_terminated(size_t n) {
  u8* p = static_cast<u8*>(pool_game_alloc(n + 1));
  p[n] = 0;
  return p;
}

void check_entries(std::span<const u8> payload, std::string_view name) {
  ByteReader r(payload);
  const u32 count = r.u32_();
  if (!r.ok || !range_ok(4, u64(count) * FONT_ENTRY_SIZE, payload.size())) error_bad_data(name);
  for (u32 i = 0; i < count; ++i) {
    const u32 offset = get_u32le(payload.data() + 4 + size_t(i) * FONT_ENTRY_SIZE + FONT_KEY_SIZE);
    if (offset > payload.size()) error_bad_data(name);
  }
}

// The resource's offset, or -1. A key longer than 8 characters matches no
// entry.
i64 find_offset(const char* key) {
  size_t n = strnlen(key, FONT_KEY_SIZE + 1);
  if (n > FONT_KEY_SIZE) return -1;
  u8 wanted[FONT_KEY_SIZE] = {};
  std::memcpy(wanted, key, n);
  for (u32 i = 0; i < font_table.count; ++i) {
    const u8* entry = font_table.payload + 4 + size_t(i) * FONT_ENTRY_SIZE;
    if (std::memcmp(entry, wanted, FONT_KEY_SIZE) == 0) return get_u32le(entry + FONT_KEY_SIZE);
  }
  return -1;
}

void report_not_loaded() { std::printf("Font table not initialized!\n"); }

const char* resource_at(i64 offset) { return reinterpret_cast<const char*>(font_table.payload + offset); }

}  // namespace

void font_table_load(const char* path) {
  std::span<u8> payload = readbin_alloc_alt(path, alloc_terminated);
  check_entries(payload, path);
  font_table = FontTableState{};
  font_table.payload = payload.data();
  font_table.size = u32(payload.size());
  font_table.count = get_u32le(payload.data());
  font_table.file_name = path;
  // The system palette is copied by its fixed size wherever it is used, so
  // a file whose palette runs past its end is refused here.
  const i64 palette = find_offset(SYS_PAL_KEY);
  if (palette >= 0 && !range_ok(u64(palette), SYS_PAL_SIZE, payload.size())) error_bad_data(path);
}

bool font_table_loaded() { return font_table.payload != nullptr; }

const char* font_find(const char* key) {
  if (!font_table_loaded()) {
    // No text or font can be shown yet, and the caller needs the resource.
    report_not_loaded();
    std::fflush(stdout);
    fatal_exit(1);
  }
  i64 offset = find_offset(key);
  if (offset < 0) error_not_found(key);
  return resource_at(offset);
}

const char* font_find_quiet(const char* key) {
  if (!font_table_loaded()) {
    report_not_loaded();
    return nullptr;
  }
  i64 offset = find_offset(key);
  return offset < 0 ? nullptr : resource_at(offset);
}

const char* font_find_or(const char* key, const char* fallback) {
  if (!font_table_loaded()) return fallback;
  i64 offset = find_offset(key);
  return offset < 0 ? fallback : resource_at(offset);
}

namespace {

// A proportional font at `font`: its index and every glyph it points to lie
// inside the payload, and every glyph has at least one row.
void check_prop_font(const u8* font) {
  const u8* end = font_table.payload + font_table.size;
  const std::string& name = font_table.file_name;
  if (size_t(end - font) < PROP_FONT_INDEX_SIZE) error_bad_data(name);
  const u64 room = u64(end - font);
  for (int c = 0; c < 256; ++c) {
    const u32 offset = get_u32le(font + 4 * c);
    if (offset == 0) continue;
    if (!range_ok(offset, 3, room)) error_bad_data(name);
    const int a = i8(font[offset]);
    const int b = i8(font[offset + 1]);
    const int w = font[offset + 2];
    const int rows = a + b + 1;
    if (rows <= 0 || !range_ok(u64(offset) + 3, u64(rows) * u64(w), room)) error_bad_data(name);
  }
}

}  // namespace

void font_select() {
  const u8* f8 = reinterpret_cast<const u8*>(font_find("F8"));
  const u8* small = reinterpret_cast<const u8*>(font_find("FONTSML"));
  const u8* big = reinterpret_cast<const u8*>(font_find("FONTBIG"));
  const u8* end = font_table.payload + font_table.size;
  if (size_t(end - f8) < F8_SIZE) error_bad_data(font_table.file_name);
  check_prop_font(small);
  check_prop_font(big);
  font_table.f8 = f8;
  font_table.font_small = small;
  font_table.font_big = big;
  font_table.fonts_ready = 1;
}
