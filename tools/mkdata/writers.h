// Writers of the game's data formats, used by mkdata and by the tests to
// build fixtures. Each writer produces the bytes of one file format.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bytes.h"

namespace mkdata {

using Bytes = std::vector<u8>;

// A named item of a bank or an entry of the language resource file.
struct NamedItem {
  std::string name;
  Bytes bytes;
};

// Writes a file, making the directories above it. False on failure.
bool write_file(const std::string& path, std::span<const u8> bytes);

// A length-prefixed file: u32 payload size, then the payload.
Bytes length_prefixed(std::span<const u8> payload);
// The payload of a file with a DataFileHeader: the base name zero-padded in
// 16 bytes, then the format's own bytes.
Bytes data_file_payload(std::string_view base_name, std::span<const u8> body);

// Bank (.BNI) payload: i32 count, 16-byte entries (12-byte name, u32
// offset), then the items in order.
Bytes bank_payload(const std::vector<NamedItem>& items);
// Image item: u16 width, u16 height, pixels.
Bytes bank_image_item(int width, int height, std::span<const u8> pixels);
// Payload item: a u32 word, then the data.
Bytes bank_payload_item(std::span<const u8> data, u32 word = 0);

// Language resource file (.FTI) payload: u32 count, 12-byte entries (8-byte
// key, u32 offset), then the resources in order.
Bytes font_table_payload(const std::vector<NamedItem>& entries);
// A text resource: the bytes and a terminating zero.
Bytes text_resource(std::string_view text);

// 8x8 font: 256 glyphs of 8 row bytes, bit 7 leftmost.
using F8Font = std::array<std::array<u8, 8>, 256>;
Bytes f8_resource(const F8Font& font);

// A glyph of a proportional font: a rows above the baseline, b below, w
// wide, (a + b + 1) x w colour bytes (0 transparent).
struct PropGlyph {
  i8 a;
  i8 b;
  u8 w;
  Bytes pixels;
};
using PropFont = std::array<std::optional<PropGlyph>, 256>;
// 256 u32 offsets from the font's start (0 = no glyph), then the glyphs.
Bytes prop_font_resource(const PropFont& font);

// Palette image (.LBB): 768 palette bytes, u16 width, u16 height, pixels.
using Palette = std::array<u8, 768>;
Bytes palette_image(const Palette& palette, int width, int height, std::span<const u8> pixels);

// Byte-run stream of the front end's intro pictures: a signed control byte
// c, c < 0 followed by -c literal bytes, c > 0 followed by one byte written
// c times, 0 ends the stream.
Bytes byte_run_pack(std::span<const u8> pixels);

}  // namespace mkdata
