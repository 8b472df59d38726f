// Playing an MVE movie full screen inside its own message loop, with the
// game's memory, read, blit and palette callbacks.
#pragma once

#include "shell/types.h"
#include "sys/ddraw.h"

// Plays the movie of a data file to its end; a file that cannot be opened
// is logged and skipped.
void PlayMovieFile(const char* name);
// True while PlayMovieFile runs its loop.
extern bool movie_file_playing;

void* movie_alloc_cb(u32 size);
void movie_free_cb(void* memory);
int movie_read_cb(void* file, void* buffer, u32 count);
// Sets the range of the display palette, widened from 6 to 8 bits.
void movie_palette_cb(const u8* rgb, u32 start, u32 count);
// Copies the frame rectangle onto the primary at the target point of the
// window's client area.
void movie_blit_cb(IDirectDrawSurface* surface, u32 width, u32 height, u32 source_x, u32 source_y, u32 region_width,
                   u32 region_height, i32 target_x, i32 target_y);
// The 16-bit display's forms: the palette goes into the colour lookup, the
// frame is converted row by row.
void movie_palette_cb16(const u8* rgb, u32 start, u32 count);
void movie_blit_cb16(IDirectDrawSurface* surface, u32 width, u32 height, u32 source_x, u32 source_y,
                     u32 region_width, u32 region_height, i32 target_x, i32 target_y);
