// d3dgame's platform on the headless host: window, 16-bit display, palette
// and Direct3D start-up, in a scratch directory with development mode on so
// the log can be read; and a reader of execute-batch instructions.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "d3d/back_surface.h"
#include "d3d/d3d_device.h"
#include "d3d/exec_batch.h"
#include "d3d/texture.h"
#include "platform/display.h"
#include "platform/palette.h"
#include "platform/window.h"
#include "render/material.h"
#include "shell/files/config_record.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/program.h"
#include "shell/shell_state.h"
#include "support/headless_fixture.h"
#include "sys/d3d.h"

class D3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zul_d3d_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    reset_headless();
    running_program = Program::d3dgame;
    shell_state_clear();
    shell.development_mode = 1;
    error_log_reset();
    config = config_defaults;
    platform_window = PlatformWindow{};
    display = DisplayState{};
    palette_shadow = PaletteShadow{};
    d3d_state_reset();
    materials = MaterialState{};
  }
  void TearDown() override {
    platform_shutdown();
    running_program = Program::swgame;
    EXPECT_EQ(ddraw_state.live_objects, 0);
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    shell_state_clear();
    materials = MaterialState{};
  }
  // The platform as the program starts it; 1 on success.
  static int start(const char* command_line = "") { return platform_init(nullptr, nullptr, command_line, 1); }
  // Shuts the platform down and makes ready for another start on the same
  // machine (the stand-in's configuration stays).
  static void restart() {
    platform_shutdown();
    win32_reset();
    platform_window = PlatformWindow{};
    display = DisplayState{};
    d3d_state_reset();
    error_log_reset();
  }
  // The game's memory and a pool of pool_kb, for tests that draw or load
  // through them; and their end.
  static void memory_start(int pool_kb) {
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = pool_kb;
    pool_init();
  }
  static void memory_stop() {
    pool_free();
    mem_heap_forget();
  }
  static std::string log_text() {
    std::ifstream f("debug.err");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // A pixel of the back surface, in surface coordinates.
  static u16 back_pixel(int x, int y) {
    const IDirectDrawSurface* s = display.target;
    u16 v;
    std::memcpy(&v, s->pixels.data() + size_t(y) * size_t(s->pitch) + 2 * size_t(x), 2);
    return v;
  }
  // A palette with colour i = (i, 255 - i, i / 2), sent.
  static void ramp_palette() {
    u8 rgb[768];
    for (int i = 0; i < 256; ++i) {
      rgb[3 * i] = u8(i);
      rgb[3 * i + 1] = u8(255 - i);
      rgb[3 * i + 2] = u8(i / 2);
    }
    palette_set(0, 256, rgb);
  }
  std::filesystem::path dir_, old_;
};

// A material of w x h pixels, index (x + y) % 4, owned by the test.
struct TestMaterial {
  std::vector<u8> pixels;
  Material m{};
  TestMaterial(int w, int h, u32 flags = 0, std::string_view name = "TEST") : pixels(size_t(w) * size_t(h)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = u8((x + y) % 4);
    material_init_texture(m, name, pixels.data(), w, h, flags, pixels);
  }
};

// One instruction of a batch: where it lies and what it holds.
struct Instruction {
  size_t offset;  // of the header, from the buffer start
  u8 opcode, size;
  u16 count;
  std::vector<u8> elements;
};

// The instructions written into a locked batch so far.
inline std::vector<Instruction> batch_instructions(const ExecBatch& b) {
  std::vector<Instruction> out;
  const u8* p = b.instruction_start;
  while (p + 4 <= b.instruction_write) {
    Instruction ins{size_t(p - b.vertex_start), p[0], p[1], u16(p[2] | (p[3] << 8)), {}};
    const size_t bytes = size_t(ins.size) * ins.count;
    ins.elements.assign(p + 4, p + 4 + bytes);
    out.push_back(ins);
    p += 4 + bytes;
  }
  return out;
}

inline D3DTRIANGLE triangle_at(const Instruction& ins, int k) {
  D3DTRIANGLE t;
  std::memcpy(&t, ins.elements.data() + 8 * k, sizeof t);
  return t;
}

inline D3DSTATE state_at(const Instruction& ins, int k) {
  D3DSTATE s;
  std::memcpy(&s, ins.elements.data() + 8 * k, sizeof s);
  return s;
}

inline D3DTLVERTEX batch_vertex(const ExecBatch& b, int i) {
  D3DTLVERTEX v;
  std::memcpy(&v, b.vertex_start + 32 * size_t(i), sizeof v);
  return v;
}
