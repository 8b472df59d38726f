// Banks (.BNI): files of named items (pictures, sprites, sound and
// animation blocks) loaded whole into level memory. One bank is current at a
// time; the running part loads its own and forgets it when it ends.
//
// Payload: i32 count, then count entries of a 12-byte name (zero-terminated
// inside the field, or filling it) and a u32 offset of the item from the
// payload start. Two item shapes are read here: an image (u16 width, u16
// height, then the pixels) and a payload (a u32 word, then the caller's data).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/types.h"

constexpr size_t BANK_NAME_SIZE = 12;
constexpr size_t BANK_ENTRY_SIZE = 16;

struct BankState {
  const u8* payload;  // null when no bank is current
  u32 size;
  u32 count;
  std::string file_name;  // for the data-error message
};

extern BankState bank;

// Loads the bank into level memory (through zulfopen) and makes it current.
// A file whose entries or offsets lie outside it stops the program ("Error
// in data in %s").
void bank_load(std::string_view name);
// The same through the SCRATCH copy by base name in install modes 4 and 5.
void bank_load_cached(std::string_view name);
// Makes a loaded payload current (after the same checks).
void bank_use(std::span<const u8> payload, std::string_view name);
// No bank is current; the memory goes with the next level reset.
void bank_forget();

// The item with exactly that name (case-sensitive; the first of equal
// names), or null.
const u8* bank_find(std::string_view name);
// The item; a missing name (or no bank) stops the program ("Error finding %s").
const u8* bank_get(std::string_view name);
// The item's bytes up to the end of the bank: the most a reader of the item
// may look at. Missing: as bank_get.
std::span<const u8> bank_get_item(std::string_view name);
// The bytes behind the item's leading u32 word. Missing or shorter than
// the word: fatal.
std::span<const u8> bank_get_payload(std::string_view name);
// The same for the level's optional pictures (the hero's animations, the
// sights, the pickups' icons): a missing name gives no bytes, which its
// callers draw as nothing; an item shorter than the word is still fatal.
std::span<const u8> bank_get_payload_b(std::string_view name);

// An image item: width and height from its two u16, the pixels behind them.
struct BankImage {
  i32 width;
  i32 height;
  i32 pixel_count;
  const u8* pixels;
};
// Missing: "Error finding %s"; pixels that run past the bank: "Error in
// data in %s".
BankImage bank_get_image(std::string_view name);
