// A PNG reader for the tests, made with libpng: gives the size, the colour
// type, the palette and the pixels of 8-bit palette and RGB images exactly as
// they are stored (no conversion), or says why the file could not be read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
  bool ok = false;
  std::string error;
  int width = 0, height = 0, colour_type = 0;
  std::vector<uint8_t> palette;  // 768 bytes for palette images
  std::vector<uint8_t> pixels;   // rows without filter bytes
};

PngImage png_decode(const std::vector<uint8_t>& bytes);
PngImage png_read_file(const std::string& path);
