#include "sys/png.h"

#include <png.h>

#include "sys/file_write.h"

namespace {

void append_bytes(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<u8>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

void flush_nothing(png_structp) {}

// libpng reports a failure by a jump back to the setjmp below, so this
// function holds nothing that needs destroying: the output vector and the
// pixels belong to the caller.
bool encode(std::vector<u8>& out, const u8* pixels, int width, int height, int pitch, int colour_type,
            const u8* rgb) {
  if (width <= 0 || height <= 0 || !pixels) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append_bytes, flush_nothing);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Captured frames are written fast rather than small: a run may capture
  // thousands, and the game's flat colours pack well without row filters.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = png_color{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    png_set_PLTE(png, info, palette, 256);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + size_t(y) * size_t(pitch));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<u8> encoded(const u8* pixels, int width, int height, int pitch, int colour_type, const u8* rgb) {
  std::vector<u8> out;
  if (!encode(out, pixels, width, height, pitch, colour_type, rgb)) out.clear();
  return out;
}

}  // namespace

std::vector<u8> png_encode_indexed(const u8* pixels, int width, int height, int pitch, const u8* rgb) {
  if (!rgb) return {};
  return encoded(pixels, width, height, pitch, PNG_COLOR_TYPE_PALETTE, rgb);
}

std::vector<u8> png_encode_rgb(const u8* rgb_pixels, int width, int height) {
  return encoded(rgb_pixels, width, height, width * 3, PNG_COLOR_TYPE_RGB, nullptr);
}

bool png_write_file(const std::string& path, const std::vector<u8>& bytes) {
  return !bytes.empty() && write_file_atomic(path, bytes);
}
