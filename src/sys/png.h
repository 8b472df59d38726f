// A small PNG writer for captured frames: 8-bit palette images and 8-bit RGB
// images, compressed with fixed-code deflate (runs of equal bytes, rows
// stored as their difference to the row above).
#pragma once

#include <string>
#include <vector>

#include "shell/types.h"

// width x height palette indices (row pitch in bytes) with 256 RGB colours.
std::vector<u8> png_encode_indexed(const u8* pixels, int width, int height, int pitch, const u8* rgb);
// width x height RGB triples, rows of width * 3 bytes.
std::vector<u8> png_encode_rgb(const u8* rgb_pixels, int width, int height);
// Writes the bytes under a temporary name and renames it into place.
bool png_write_file(const std::string& path, const std::vector<u8>& bytes);
// CRC-32 as PNG chunks carry it.
u32 png_crc32(const u8* data, size_t size, u32 crc = 0);
