// PNG files of captured frames, made with libpng: 8-bit palette images (the
// palette indices and the 256 colours exactly as the display holds them) and
// 8-bit RGB images.
#pragma once

#include <string>
#include <vector>

#include "shell/types.h"

// width x height palette indices (row pitch in bytes) with 256 RGB colours.
// Empty when the image could not be made.
std::vector<u8> png_encode_indexed(const u8* pixels, int width, int height, int pitch, const u8* rgb);
// width x height RGB triples, rows of width * 3 bytes. Empty when the image
// could not be made.
std::vector<u8> png_encode_rgb(const u8* rgb_pixels, int width, int height);
// Writes the bytes under a temporary name and renames it into place. False
// for an empty image or when the file could not be written.
bool png_write_file(const std::string& path, const std::vector<u8>& bytes);
