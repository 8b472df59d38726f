/*
 * Checks a loaded bank once and then serves its items by name. bank_use tests the table and its
 * offsets before it touches the shared state, so the lookups can index the payload without range
 * checks of their own. The table gives no item lengths, so an item is handed out as a span to the
 * end of the bank, and the payload and image readers measure against that. The state points into
 * the loaded bytes and does not copy them.
 */
#include "shell/files/bank.h"

#include <string>

#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_pool.h"
#include "shell/files/readbin.h"

BankState bank{};

namespace {

std::string_view entry_name(const u8* entry) { return fixed_name({entry, BANK_NAME_SIZE}); }

}  // namespace

void bank_use(std::span<const u8> payload, std::string_view name) {
  ByteReader r(payload);
  const i32 count = r.i32_();
  // The count is widened before the multiplication so that it cannot wrap; 3 entries need 4 + 3 *
  // 16 = 52 bytes.
  if (!r.ok || count < 0 || !range_ok(4, u64(count) * BANK_ENTRY_SIZE, payload.size())) error_bad_data(name);
  for (i32 i = 0; i < count; ++i) {
    const u32 offset = get_u32le(payload.data() + 4 + size_t(i) * BANK_ENTRY_SIZE + BANK_NAME_SIZE);
    // An offset equal to the payload size passes and gives an item of zero bytes, which the
    // payload and image readers then reject.
    if (offset > payload.size()) error_bad_data(name);
  }
  bank.payload = payload.data();
  bank.size = u32(payload.size());
  bank.count = u32(count);
  bank.file_name = name;
}

void bank_load(std::string_view name) { bank_use(readbin_alloc(name, pool_level_alloc), name); }

void bank_load_cached(std::string_view name) { bank_use(readbin_alloc_cached(name, pool_level_alloc), name); }

void bank_forget() { bank = BankState{}; }

namespace {

// Offset of the named item, or -1.
i64 find_offset(std::string_view name) {
  if (!bank.payload) return -1;
  for (u32 i = 0; i < bank.count; ++i) {
    const u8* entry = bank.payload + 4 + size_t(i) * BANK_ENTRY_SIZE;
    if (entry_name(entry) == name) return get_u32le(entry + BANK_NAME_SIZE);
  }
  // The i64 result keeps -1 distinct from every u32 offset.
  return -1;
}

}  // namespace

const u8* bank_find(std::string_view name) {
  i64 offset = find_offset(name);
  return offset < 0 ? nullptr : bank.payload + offset;
}

std::span<const u8> bank_get_item(std::string_view name) {
  i64 offset = find_offset(name);
  if (offset < 0) error_not_found(name);
  return {bank.payload + offset, bank.size - size_t(offset)};
}

const u8* bank_get(std::string_view name) { return bank_get_item(name).data(); }

std::span<const u8> bank_get_payload(std::string_view name) {
  std::span<const u8> item = bank_get_item(name);
  if (item.size() < 4) error_bad_data(bank.file_name);
  return item.subspan(4);
}

std::span<const u8> bank_get_payload_b(std::string_view name) {
  if (find_offset(name) < 0) return {};
  return bank_get_payload(name);
}

BankImage bank_get_image(std::string_view name) {
  ByteReader r(bank_get_item(name));
  BankImage image;
  image.width = r.u16_();
  image.height = r.u16_();
  const u64 count = u64(image.width) * u64(image.height);
  // has() is also false after a failed header read, so this one test covers a cut-off header as
  // well as missing pixels.
  if (!r.has(count)) error_bad_data(bank.file_name);
  image.pixel_count = i32(count);
  image.pixels = r.bytes(size_t(count)).data();
  return image;
}
