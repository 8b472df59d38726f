/*
 * Decodes a PNG held in memory, reporting failure through a flag and a message in the returned
 * image. A file is first read whole, then takes the same route as bytes passed in directly. libpng
 * pulls its input through a callback that moves a cursor over those bytes. Once reading has begun,
 * libpng's own errors and the checks made here leave by the same jump to one cleanup point.
 */
#include "support/png_read.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

struct Source {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

void read_bytes(png_structp png, png_bytep out, size_t size) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  // The cursor never passes the end, so the subtraction cannot wrap; png_error does not return, so
  // the copy stays in bounds.
  if (size > s->bytes->size() - s->at) png_error(png, "the file ends early");
  std::memcpy(out, s->bytes->data() + s->at, size);
  s->at += size;
}

// libpng requires an error handler not to return, hence the jump. The message is cut to 127
// characters to fit the caller's 128-byte buffer.
void keep_message(png_structp png, png_const_charp message) {
  auto* error = static_cast<char*>(png_get_error_ptr(png));
  std::strncpy(error, message, 127);
  error[127] = 0;
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// libpng reports a failure by a jump back to the setjmp below, so nothing
// that needs destroying is made in this function: the image is the caller's.
bool decode(const std::vector<uint8_t>& bytes, PngImage& img, char* error) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    std::strcpy(error, "not a PNG file");
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, keep_message, ignore_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  Source source{&bytes, 0};
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, read_bytes);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_RGB) ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
    png_error(png, "not an 8-bit palette or RGB image");
  img.width = int(png_get_image_width(png, info));
  img.height = int(png_get_image_height(png, info));
  img.colour_type = type;
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp colours = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &colours, &count)) png_error(png, "no palette");
    // Entries the file leaves out stay black: 16 colours fill 48 bytes and leave 720 zero.
    img.palette.assign(768, 0);
    for (int i = 0; i < count; ++i) {
      img.palette[size_t(3 * i)] = colours[i].red;
      img.palette[size_t(3 * i + 1)] = colours[i].green;
      img.palette[size_t(3 * i + 2)] = colours[i].blue;
    }
  }
  const size_t row = png_get_rowbytes(png, info);
  // Checked before allocating, so a header claiming huge dimensions cannot demand more than 256
  // MiB.
  if (row * size_t(img.height) > (size_t(1) << 28)) png_error(png, "image too large for a test");
  img.pixels.assign(row * size_t(img.height), 0);
  for (int y = 0; y < img.height; ++y) png_read_row(png, img.pixels.data() + row * size_t(y), nullptr);
  // Reads on to the end chunk, so a file cut off after its pixels still fails.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngImage png_decode(const std::vector<uint8_t>& bytes) {
  PngImage img;
  char error[128] = "libpng cannot start";
  img.ok = decode(bytes, img, error);
  if (!img.ok) {
    // Drops any size, palette or rows stored before the failure.
    img = PngImage{};
    img.error = error;
  }
  return img;
}

PngImage png_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    PngImage img;
    img.error = "cannot open " + path;
    return img;
  }
  return png_decode(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}
