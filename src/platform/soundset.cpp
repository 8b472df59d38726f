/*
 * Reads sound list files, checks their records once and loads the sounds in them through SndLoad.
 * Three lists are kept in sound_sets: the option list owns a heap block and is freed, while the
 * level and anim lists lie in level memory and are just forgotten. The samples' pointers are not
 * kept for these lists, so unloading the option list finds them again by name. Anim records
 * flagged as list data are not loaded as sounds; soundset_find_anim returns their bytes from the
 * image.
 */
#include "platform/soundset.h"

#include "platform/sound.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/files/readbin.h"

SoundSets sound_sets{};

namespace {

// Takes a list image read from `name`, or stops the program when its records
// do not fit it.
SoundListState checked_list(std::span<u8> image, std::string_view name) {
  // The header must be whole before the count at byte 16 can be read.
  if (image.size() < SOUND_LIST_HEADER) error_bad_data(name);
  const u32 count = get_u32le(image.data() + 16);
  if (!range_ok(SOUND_LIST_HEADER, u64(count) * SOUND_RECORD_SIZE, image.size())) error_bad_data(name);
  const u8* records = image.data() + SOUND_LIST_HEADER;
  for (u32 i = 0; i < count; ++i) {
    const SoundRecord r = sound_record_at(records + size_t(i) * SOUND_RECORD_SIZE);
    if (!range_ok(r.offset, r.size, image.size())) error_bad_data(name);
    // soundset_find_anim skips 4 bytes and returns size - 4, which would wrap to a huge length for
    // a smaller record.
    if ((r.flags & SNDSAMPLE_LIST_DATA) && r.size < 4) error_bad_data(name);
  }
  // The state points into the image and copies nothing, so the image must stay in memory as long
  // as the list is used.
  return SoundListState{image.data(), u32(image.size()), count, records};
}

std::span<const u8> records_of(const SoundListState& list) {
  return {list.records, size_t(list.count) * SOUND_RECORD_SIZE};
}

std::span<const u8> image_of(const SoundListState& list) { return {list.image, list.size}; }

}  // namespace

SoundRecord sound_record_at(const u8* p) {
  return SoundRecord{fixed_name({p, 12}), get_u16le(p + 12), get_u16le(p + 14), get_u32le(p + 16),
                     get_u32le(p + 20)};
}

void soundset_load_list(u32 count, std::span<const u8> image, std::span<const u8> records, SndSample** out) {
  for (u32 i = 0; i < count; ++i) {
    SndSample* sample = nullptr;
    // A record beyond the data gives a null sample instead of a read past the end: with a count of
    // 3 and 48 bytes of records, the third would start at 48. `out`, if given, still gets all its
    // slots filled.
    if (range_ok(u64(i) * SOUND_RECORD_SIZE, SOUND_RECORD_SIZE, records.size())) {
      const SoundRecord r = sound_record_at(records.data() + size_t(i) * SOUND_RECORD_SIZE);
      std::span<const u8> wave = range_ok(r.offset, r.size, image.size()) ? image.subspan(r.offset, r.size)
                                                                           : std::span<const u8>{};
      sample = SndLoad(r.name, wave, r.volume, r.flags);
    }
    if (out) out[i] = sample;
  }
}

void soundset_unload_list(u32 count, SndSample** samples) {
  for (u32 i = 0; i < count; ++i) {
    if (!samples[i]) continue;
    SndUnload(samples[i]);
    // Nulling the slot makes a second call on the same array do nothing.
    samples[i] = nullptr;
  }
}

void soundset_load_file(std::string_view name) {
  soundset_free_file();
  sound_sets.option = checked_list(readbin_file(name), name);
  soundset_load_list(sound_sets.option.count, image_of(sound_sets.option), records_of(sound_sets.option), nullptr);
}

void soundset_load_level(std::string_view name) {
  sound_sets.level = checked_list(readbin_alloc_cached(name, pool_level_alloc), name);
  soundset_load_list(sound_sets.level.count, image_of(sound_sets.level), records_of(sound_sets.level), nullptr);
}

void soundset_load_anim(std::string_view name, std::string_view scratch_name) {
  sound_sets.anim = checked_list(readbin_alloc_level(name, scratch_name, pool_level_alloc), name);
  const SoundListState& list = sound_sets.anim;
  for (u32 i = 0; i < list.count; ++i) {
    const u8* record = list.records + size_t(i) * SOUND_RECORD_SIZE;
    // Each record goes in as a list of one, so that flagged records can be left out; their bytes
    // are not passed to SndLoad.
    if (!(sound_record_at(record).flags & SNDSAMPLE_LIST_DATA))
      soundset_load_list(1, image_of(list), {record, SOUND_RECORD_SIZE}, nullptr);
  }
}

std::span<const u8> soundset_find_anim(std::string_view name) {
  const SoundListState& list = sound_sets.anim;
  for (u32 i = 0; i < list.count; ++i) {
    const SoundRecord r = sound_record_at(list.records + size_t(i) * SOUND_RECORD_SIZE);
    // A record of size 100 gives the 96 bytes that start 4 past its offset.
    if ((r.flags & SNDSAMPLE_LIST_DATA) && r.name == name) return {list.image + r.offset + 4, r.size - 4};
  }
  return {};
}

void soundset_unload_file() {
  const SoundListState& list = sound_sets.option;
  for (u32 i = 0; i < list.count; ++i)
    if (SndSample* s = SndFind(sound_record_at(list.records + size_t(i) * SOUND_RECORD_SIZE).name)) SndUnload(s);
  soundset_free_file();
}

void soundset_free_file() {
  // Only the image goes back here; unloading the samples is the work of soundset_unload_file. With
  // no list held this does nothing.
  if (sound_sets.option.image) MemFreeBlock(sound_sets.option.image);
  sound_sets.option = SoundListState{};
}

// Clears the pointers alone: the pool memory is not given back and loaded samples are not touched.
void soundset_forget_level() { sound_sets.level = SoundListState{}; }
void soundset_forget_anim() { sound_sets.anim = SoundListState{}; }
