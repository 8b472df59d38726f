#include "alien/actors/overlay_directory.h"

#include <cstring>

#include "render/overlay.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/files/name_compare.h"

namespace {

constexpr u32 ENTRY_BYTES = 12;
constexpr int ENTRY_NAME = OVERLAY_NAME_LENGTH;

struct Directory {
  std::span<const u8> payload;
  size_t start;  // the section start: offsets count from here
  u32 anims, models;
};

// The directory of the selected entry; false when none is selected, or
// while the entry is still streaming in (its directory, at its end, is not
// in yet).
bool directory(Directory& d) {
  d.payload = overlay_payload();
  if (d.payload.empty() || overlay_remaining() != 0) return false;
  ByteReader r(d.payload);
  d.start = size_t(r.u32_()) + 4;
  r.seek(d.start);
  d.anims = r.u32_();
  d.models = r.u32_();
  r.skip(4);  // the sound count
  if (!r.ok || !range_ok(r.pos, (u64(d.anims) + d.models) * ENTRY_BYTES, d.payload.size()))
    error_bad_data(overlay.entry);
  return true;
}

// Entry `index` of the directory when its name matches: its data offset in
// the payload (checked), else 0.
size_t match(const Directory& d, u32 index, const char* name) {
  const u8* e = d.payload.data() + d.start + 12 + size_t(index) * ENTRY_BYTES;
  if (!name_equal_n(reinterpret_cast<const char*>(e), name, ENTRY_NAME)) return 0;
  const u64 at = u64(d.start) + get_u32le(e + ENTRY_NAME);
  if (at >= d.payload.size()) error_bad_data(overlay.entry);
  return size_t(at);
}

}  // namespace

const u8* overlay_entry_find(const char* name) {
  Directory d;
  if (!directory(d)) return nullptr;
  for (u32 i = 0; i < d.anims; ++i)
    if (const size_t at = match(d, i, name)) return d.payload.data() + at;
  return nullptr;
}

const char* overlay_operand_name(const u8* record, std::span<const u8> image) {
  if (!record || record < image.data() || record + 4 >= image.data() + image.size()) return nullptr;
  const u8* name = record + 4;
  if (!std::memchr(name, 0, size_t(image.data() + image.size() - name))) return nullptr;
  return reinterpret_cast<const char*>(name);
}

std::span<const u8> overlay_model_find(const char* name) {
  Directory d;
  if (!directory(d)) return {};
  for (u32 i = 0; i < d.models; ++i)
    if (const size_t at = match(d, d.anims + i, name)) return d.payload.subspan(at);
  return {};
}
