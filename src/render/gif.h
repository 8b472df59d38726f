// GIF pictures: the reader of the front end's backdrops (GIF87a and GIF89a,
// global and local colour tables, interlaced or not, any code size,
// extension blocks skipped), the GIF87a writer of screenshots, and the
// choice of the next free screenshot name.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "shell/types.h"

// Results of gif_read.
enum : int {
  GIF_OK = 0,
  GIF_BAD_FILE = 1,   // a read or format error
  GIF_NOT_GIF = 2,    // the file does not start with "GIF"
  GIF_NO_MEMORY = 4,
  GIF_NO_IMAGE = -1,  // the trailer came before any image
};

// Largest picture the reader accepts (pixels); larger ones are refused as
// if memory had run out.
constexpr size_t GIF_MAX_PIXELS = size_t(16) << 20;

// The first image of a GIF file: its place and size, its palette (256 RGB
// triples, zero beyond the colours the file gives; a local colour table
// replaces the global one) and width x height pixels, rows top to bottom.
// The palette and pixels are blocks of the debug heap that belong to the
// caller (MemFree).
struct GifImage {
  i32 left, top;
  i32 width, height;
  u8* palette;
  u8* pixels;
};

// Reads the rest of an open file. On any result other than GIF_OK nothing
// is allocated and the image is left empty.
int gif_read(FILE* file, GifImage& out);
// The same on a GIF held in memory.
int gif_read_bytes(std::span<const u8> data, GifImage& out);
// Opens a file of the current directory and reads it; -1 when it cannot be
// opened.
int gif_load(const char* path, GifImage& out);
// Frees what a successful read allocated.
void gif_free(GifImage& image);

// Writes the picture as GIF87a: one image, 8-bit codes, the 256-colour
// palette as the global table. False (logged) when a write fails.
bool gif_write(FILE* file, int width, int height, std::span<const u8, 768> palette, const u8* pixels);
// The bytes gif_write writes.
void gif_encode(int width, int height, std::span<const u8, 768> palette, const u8* pixels, std::vector<u8>& out);

// Writes the picture to the next free name of the current directory: the
// prefix, then the highest number found after the prefix in the names
// "<prefix>*.gif" plus one, zero-padded so that 8 characters stand before
// ".gif". The file is written under a temporary name and renamed into
// place; false (and nothing left behind) when that fails.
bool screenshot_next_name(std::string_view prefix, int width, int height, std::span<const u8, 768> palette,
                          const u8* pixels);
