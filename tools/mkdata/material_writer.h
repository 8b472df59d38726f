// Writers of material files (.MTI), material blocks, delta-frame animations
// and overlay files (.MTO).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/types.h"

namespace mkdata {

// A texture block: width x height pixels, row by row. With `frames` set the
// block has the 8-byte header carrying the frame count; `after` follows the
// pixels (a delta animation, or the further frames of an animated sprite).
struct TextureBlock {
  u16 width = 0;
  u16 height = 0;
  std::vector<u8> pixels;
  u16 frames = 0;
  std::vector<u8> after;
};

// One entry: a plain colour (flags 0xFFFFFFFF) or a texture with its flags
// (bit 0 colour key, bit 1 wrap, 0x10000 or 0x20000 framed) and the two
// detail thresholds.
struct MaterialEntry {
  std::string name;  // up to 8 characters
  u32 flags = 0;
  u32 colour = 0;
  f32 threshold1 = 0.0f;
  f32 threshold2 = 0.0f;
  TextureBlock texture;
};

constexpr u32 PLAIN_COLOUR = 0xFFFFFFFF;
// A texture block with the 8-byte header that carries a frame count (either
// of the bits 0x10000 and 0x20000 asks for it); behind the pixels follow the
// delta frames of an animated texture, or the further frames of an animated
// sprite one after another.
constexpr u32 FRAMED = 0x10000;

MaterialEntry plain_material(std::string_view name, u8 colour);
// Unless given, a texture's detail thresholds let the low-detail view draw
// it with affine steps only beyond 40 units, where its depth changes by less
// than 1/128 of its distance across the triangle: there the affine steps
// stray from the true texture by under a pixel even across the whole view,
// so brick rows stay straight and nothing jumps as triangles change path.
constexpr f32 TEXTURE_DETAIL_DEPTH = 40.0f, TEXTURE_DETAIL_RATIO = 128.0f;
MaterialEntry texture_material(std::string_view name, u32 flags, u16 width, u16 height, std::vector<u8> pixels,
                               f32 threshold1 = TEXTURE_DETAIL_DEPTH, f32 threshold2 = TEXTURE_DETAIL_RATIO);

// The image of a material file (what the loaders keep): 16-byte base name,
// u32 count, 24-byte entries, then the texture blocks.
std::vector<u8> material_image(std::string_view base_name, const std::vector<MaterialEntry>& entries);
// The whole file: u32 payload size, then the image.
std::vector<u8> material_file(std::string_view base_name, const std::vector<MaterialEntry>& entries);

// The data behind the pixels of a delta-animated texture whose frames are
// the given pictures (each width x height): frame f turns picture f into
// picture f + 1 (the last into the first), in runs of changed 4-byte
// groups. The animation stands at position `start`.
std::vector<u8> delta_animation(const std::vector<std::vector<u8>>& pictures, f32 start = 0.0f);

// An overlay entry: a name of up to 8 characters and its payload.
struct OverlayEntry {
  std::string name;
  std::vector<u8> payload;
};
// The whole overlay file: u32 size word, 16-byte base name, u32 count, the
// directory (8-byte name, u32 absolute offset), then per entry u32 size and
// the payload.
std::vector<u8> overlay_file(std::string_view base_name, const std::vector<OverlayEntry>& entries);

}  // namespace mkdata
