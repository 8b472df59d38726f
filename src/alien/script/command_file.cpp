#include "alien/script/command_file.h"

#include <cstdio>
#include <cstring>

#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_pool.h"
#include "shell/files/readbin.h"
#include "shell/shell_state.h"

CommandFile command_file;

namespace {

// A length-prefixed name: false when it does not fit the image or does not
// end within its length.
bool read_name(ByteReader& r, std::string_view& out) {
  const u8 length = r.u8_();
  std::span<const u8> name = r.bytes(length);
  if (!r.ok || length == 0) return false;
  const void* zero = std::memchr(name.data(), 0, name.size());
  if (!zero) return false;
  out = {reinterpret_cast<const char*>(name.data()), size_t(static_cast<const u8*>(zero) - name.data())};
  return true;
}

// One entry of a name table: the key (to its terminating zero) and the
// position of its offset word.
struct TableEntry {
  std::string_view key;
  size_t offset_at;
};

bool read_entry(ByteReader& r, TableEntry& e) {
  if (!read_name(r, e.key)) return false;
  e.offset_at = r.pos;
  r.skip(4);
  return r.ok;
}

std::span<const u8> image_span() { return {command_file.image, command_file.size}; }

// A table-4 record: two length-prefixed names, then the script offset.
struct NamedRecord {
  std::string_view first, second;
  u32 script;
};

bool read_record(std::span<const u8> image, u32 offset, NamedRecord& rec) {
  ByteReader r(image, offset);
  if (!read_name(r, rec.first) || !read_name(r, rec.second)) return false;
  rec.script = r.u32_();
  return r.ok && rec.script < image.size();
}

// Walks table n at `at`: every entry must fit and point inside the image;
// table-4 entries must name records that fit. Gives the next table's start.
bool check_table(std::span<const u8> image, int n, size_t at, size_t& end) {
  ByteReader r(image, at);
  const u32 count = r.u32_();
  // Each entry takes at least 6 bytes: a count beyond that cannot fit.
  if (!r.ok || u64(count) * 6 > r.remaining()) return false;
  for (u32 i = 0; i < count; ++i) {
    TableEntry e;
    if (!read_entry(r, e)) return false;
    const u32 offset = get_u32le(image.data() + e.offset_at);
    if (offset >= image.size()) return false;
    NamedRecord rec;
    if (n == CMI_RECORDS && offset != 0 && !read_record(image, offset, rec)) return false;
  }
  end = r.pos;
  return true;
}

// Copies a name into a buffer of CMI_RECORD_NAME_SIZE bytes, cut to fit.
void copy_name(std::string_view name, char out[CMI_RECORD_NAME_SIZE]) {
  const size_t n = name.size() < CMI_RECORD_NAME_SIZE - 1 ? name.size() : CMI_RECORD_NAME_SIZE - 1;
  std::memcpy(out, name.data(), n);
  out[n] = 0;
}

const u8* table_address(int n) { return command_file.image ? command_file.image + command_file.table_offset[n] : nullptr; }

}  // namespace

void command_file_set(std::span<const u8> image, std::string_view name) {
  command_file_forget();
  command_file.name = std::string(name);
  size_t at = CMI_TABLES_OFFSET;
  u32 offsets[CMI_TABLE_COUNT];
  for (int n = 0; n < CMI_TABLE_COUNT; ++n) {
    offsets[n] = u32(at);
    if (image.size() > UINT32_MAX || !check_table(image, n, at, at)) error_bad_data(name);
  }
  command_file.image = image.data();
  command_file.size = u32(image.size());
  std::memcpy(command_file.table_offset, offsets, sizeof offsets);
}

void command_file_load(i32 level_dir) {
  const std::string dir(shell.traverse_dir, strnlen(shell.traverse_dir, sizeof shell.traverse_dir));
  char path[64];
  std::snprintf(path, sizeof path, "%s\\LEVEL%d\\LEVEL%d.CMI", dir.c_str(), level_dir, level_dir);
  std::span<u8> image = readbin_alloc_level(path, "TLEVEL.CMI", pool_level_alloc);
  command_file_set(image, path);
}

void command_file_forget() { command_file = CommandFile{}; }

const u8* cmi_main_scripts() { return table_address(CMI_MAIN_SCRIPTS); }
const u8* cmi_enemy_types() { return table_address(CMI_ENEMY_TYPES); }
const u8* cmi_init_scripts() { return table_address(CMI_INIT_SCRIPTS); }
const u8* cmi_records() { return table_address(CMI_RECORDS); }

u32 cmi_table_find(const u8* table, std::string_view key) {
  if (!command_file.image || !table) return 0;
  ByteReader r(image_span(), size_t(table - command_file.image));
  const u32 count = r.u32_();
  for (u32 i = 0; i < count && r.ok; ++i) {
    TableEntry e;
    if (!read_entry(r, e)) return 0;
    if (e.key == key) return get_u32le(command_file.image + e.offset_at);
  }
  return 0;
}

const u8* cmi_find_code(const u8* table, std::string_view key) {
  const u32 offset = cmi_table_find(table, key);
  return offset ? command_file.image + offset : nullptr;
}

void cmi_find_names(std::string_view key, char first[CMI_RECORD_NAME_SIZE], char second[CMI_RECORD_NAME_SIZE]) {
  first[0] = 0;
  second[0] = 0;
  const u32 offset = cmi_table_find(cmi_records(), key);
  NamedRecord rec;
  if (offset == 0 || !read_record(image_span(), offset, rec)) return;
  copy_name(rec.first, first);
  copy_name(rec.second, second);
}

const u8* cmi_find_script(std::string_view key) {
  const u32 offset = cmi_table_find(cmi_records(), key);
  NamedRecord rec;
  if (offset == 0 || !read_record(image_span(), offset, rec) || rec.script == 0) return nullptr;
  return command_file.image + rec.script;
}
