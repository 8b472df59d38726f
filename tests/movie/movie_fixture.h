// A movie player over the headless host's display and sound stand-ins,
// reading a movie held in memory, with its blits and palettes recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "mkdata/mve_writer.h"
#include "movie/movie_player.h"
#include "movie/video_decode.h"
#include "support/headless_fixture.h"
#include "sys/win32_state.h"

struct MemoryFile {
  std::vector<u8> bytes;
  // Stays at or below bytes.size(), which keeps the subtraction in memory_read() from wrapping.
  size_t at = 0;
  u64 bytes_read = 0;
  // Counts failed reads as well, while `bytes_read` grows only with those that succeed.
  int reads = 0;
};

struct BlitCall {
  u32 width, height, source_x, source_y, region_width, region_height;
  i32 target_x, target_y;
  std::vector<u8> pixels;  // the region, row after row
};

struct PaletteCall {
  u32 start, count;
  bool black;  // every colour of the range was black
};

struct MovieRecord {
  std::vector<BlitCall> blits;
  std::vector<PaletteCall> palettes;
  int allocs = 0, frees = 0;
};

// Global because the callbacks that fill it are plain functions without a context argument.
// SetUp() empties it for each test.
inline MovieRecord movie_record;

inline int memory_read(void* file, void* buffer, u32 count) {
  auto* f = static_cast<MemoryFile*>(file);
  ++f->reads;
  // A read is all or nothing: with 3 bytes left, a request for 4 copies none, moves to the end and
  // returns 0.
  if (count > f->bytes.size() - f->at) {
    f->at = f->bytes.size();
    return 0;
  }
  std::memcpy(buffer, f->bytes.data() + f->at, count);
  f->at += count;
  f->bytes_read += count;
  return 1;
}

inline void* counted_alloc(u32 size) {
  ++movie_record.allocs;
  return std::malloc(size);
}
inline void counted_free(void* p) {
  // A null pointer would be counted too, so one free without a matching allocation upsets the
  // balance TearDown() checks.
  ++movie_record.frees;
  std::free(p);
}

inline void record_blit(IDirectDrawSurface* s, u32 w, u32 h, u32 sx, u32 sy, u32 rw, u32 rh, i32 tx, i32 ty) {
  BlitCall c{w, h, sx, sy, rw, rh, tx, ty, {}};
  // Bytes per pixel: 1 at 8 bits, 2 at 16. The horizontal offsets and widths arrive in pixels and
  // are scaled by it, while the surface's pitch is in bytes already.
  const u32 pixel = u32(s->bits / 8);
  for (u32 y = sy; y < sy + rh; ++y) {
    const u8* row = s->pixels.data() + size_t(y) * size_t(s->pitch) + sx * pixel;
    // The pixels are copied during the call, so later drawing on the surface cannot change what
    // was recorded.
    c.pixels.insert(c.pixels.end(), row, row + rw * pixel);
  }
  movie_record.blits.push_back(std::move(c));
}

inline void record_palette(const u8* rgb, u32 start, u32 count) {
  bool black = true;
  // `rgb` is indexed from entry 0 and not from `start`: start 16 and count 32 look at bytes 48 to
  // 143. A count of 0 looks at none and is recorded as black.
  for (u32 i = 3 * start; i < 3 * (start + count); ++i) black = black && rgb[i] == 0;
  movie_record.palettes.push_back({start, count, black});
}

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_headless();
    movie_player_reset();
    movie_record = MovieRecord{};
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd_, nullptr), DD_OK);
    SetMovieMemoryCallbacks(counted_alloc, counted_free);
    SetMovieReadCallback(memory_read);
    SetMovieBlitCallback(record_blit);
    SetMoviePaletteCallback(record_palette);
    SetMovieScreen(640, 480, 640, 0, nullptr, 0, 0, nullptr, 0);
    SetMovieDirectDraw(dd_);
  }
  void TearDown() override {
    // The movie ends before the objects are released and the counts compared, so a test may finish
    // with a movie still prepared.
    EndMovie();
    if (sound_) sound_->Release();
    dd_->Release();
    EXPECT_EQ(movie_record.allocs, movie_record.frees);
    EXPECT_EQ(ddraw_state.live_objects, 0);
  }
  // A sound object at the normal level on a window of its own.
  IDirectSound* make_sound() {
    // Call it at most once per test and before the movie's sound set-up is played: a second call
    // would overwrite `sound_`, and the first object would not be released.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "MOVIETEST";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "MOVIETEST", "", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(DirectSoundCreate(nullptr, &sound_, nullptr), DS_OK);
    EXPECT_EQ(sound_->SetCooperativeLevel(w, DSSCL_NORMAL), DS_OK);
    SetMovieSoundObject(sound_);
    return sound_;
  }
  i32 prep(std::vector<u8> bytes, i32 x = -1, i32 y = -1, u32 track = 0) {
    // The player is given the address of `file_`, so the bytes must live in the fixture and not in
    // this call. A new MemoryFile also starts the read counters at zero.
    file_ = MemoryFile{std::move(bytes)};
    return PrepMovie(&file_, x, y, track);
  }
  MemoryFile file_;
  IDirectDraw* dd_ = nullptr;
  IDirectSound* sound_ = nullptr;
};

// A movie of the given chunks (opcodes without their chunk's ending), each
// ended by opcode 1, the last followed by the movie's end.
inline std::vector<u8> movie_of(const std::vector<std::vector<u8>>& chunks) {
  mkdata::MveFile f;
  for (const auto& c : chunks) {
    f.chunk = c;
    f.end_chunk();
  }
  return f.finish();
}

inline std::vector<u8> cat(std::initializer_list<std::vector<u8>> parts) {
  std::vector<u8> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
