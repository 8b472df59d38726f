// Fixtures of the rasteriser tests: a view with its guard rows, textures
// whose texels tell where they were read, and the development log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/material.h"
#include "render/raster_tables.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "shell/run/error_log.h"
#include "shell/shell_state.h"

namespace raster_test {

constexpr u8 BACKGROUND = 0xEE;

// A 600x360 view with guard rows, installed as the ScreenBuffer.
struct TestScreen {
  std::vector<u8> memory = std::vector<u8>(SCREEN_PITCH * (SCREEN_H + 2), BACKGROUND);
  u8* saved = ScreenBuffer;
  TestScreen() {
    std::memset(memory.data(), 115, SCREEN_PITCH);
    std::memset(memory.data() + SCREEN_PITCH * (SCREEN_H + 1), 101, SCREEN_PITCH);
    ScreenBuffer = memory.data() + SCREEN_PITCH;
    BuildRasterTables();
  }
  ~TestScreen() { ScreenBuffer = saved; }
  TestScreen(const TestScreen&) = delete;
  TestScreen& operator=(const TestScreen&) = delete;
  u8 at(int x, int y) const { return ScreenBuffer[y * SCREEN_PITCH + x]; }
  bool guards_intact() const {
    for (int x = 0; x < SCREEN_PITCH; ++x)
      if (memory[x] != 115 || memory[SCREEN_PITCH * (SCREEN_H + 1) + x] != 101) return false;
    return true;
  }
  int count_not(u8 value) const {
    int n = 0;
    for (int i = 0; i < SCREEN_PITCH * SCREEN_H; ++i) n += ScreenBuffer[i] != value;
    return n;
  }
};

// A texture in its own zero-padded buffer, rows 2^k apart. Texel (u, v) of
// a 16x16 texture is v * 16 + u; of a wider one ((v & 3) << 6) | (u & 63),
// so every texel read tells its column and (modulo 4) its row.
struct TestTexture {
  std::vector<u8> buffer;
  Material m{};
  TestTexture(int width, int height, u32 flags, const char* name = "TEST") {
    Material probe{};
    material_set_masks(probe, width, height);
    const int stride = 1 << probe.log2_width;
    const size_t bytes = std::max<size_t>(size_t(probe.u_mask | probe.v_mask) + 1, size_t(stride) * height);
    buffer.assign(bytes + 2 * MATERIAL_IMAGE_PAD, 0);
    u8* pixels = buffer.data() + MATERIAL_IMAGE_PAD;
    for (int v = 0; v < height; ++v)
      for (int u = 0; u < width; ++u) pixels[v * stride + u] = code(width, u, v);
    material_init_texture(m, name, pixels, width, height, flags, buffer);
  }
  static u8 code(int width, int u, int v) { return width <= 16 ? u8(v * 16 + u) : u8(((v & 3) << 6) | (u & 63)); }
  // The texel the fillers read at (u, v): offset floor(v) * 2^k + floor(u),
  // through the wrap mask in the wrapping slots.
  u8 texel(f64 u, f64 v, bool wrap) const {
    i64 offset = (i64(std::floor(v)) << m.log2_width) + i64(std::floor(u));
    if (wrap) offset &= i64(m.u_mask | m.v_mask);
    return m.pixels[offset];
  }
};

// The texture fields of SpanState for a Material.
inline void span_texture(const Material& m) {
  span_state.pixels = m.pixels;
  span_state.log2_width = m.log2_width;
  span_state.row_stride = 1 << m.log2_width;
  span_state.u_mask = m.u_mask;
  span_state.v_mask = m.v_mask;
  span_state.texel_lo = m.texel_lo;
  span_state.texel_hi = m.texel_hi;
}

// Runs a test in its own directory with the development log on, so that
// debug.err can be read.
class LoggedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name)
      if (ch == '/') ch = '_';
    dir_ = std::filesystem::temp_directory_path() / ("zul_render_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    shell_state_clear();
    shell.development_mode = 1;
    error_log_reset();
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    shell_state_clear();
  }
  std::string log() const {
    std::ifstream f(dir_ / "debug.err");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_, old_;
};

}  // namespace raster_test
