// The data layer: a full screen of proportional text in the sample fonts,
// and reading a configuration file with every key set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "mkdata/sample_data.h"
#include "render/screen_buffer.h"
#include "shell/files/config_file.h"
#include "shell/files/config_record.h"
#include "shell/files/font_table.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/shell_state.h"

namespace {

// The three text benchmarks share one lazy set-up, which writes the sample files to a temporary
// folder, points the configuration at it and loads the fonts once per process. The configuration
// benchmark writes its own file once and then times repeated reads of it. Both halves use the
// global config, and the second overwrites it without putting it back, data folder included.
std::string bench_dir(const char* name) {
  std::string dir = (std::filesystem::temp_directory_path() / name).string();
  std::filesystem::create_directories(dir);
  return dir;
}

// The sample language file loaded and the view made, once.
bool text_ready() {
  // The static initialiser runs this once and keeps its answer, so a failed write is not tried
  // again and the text benchmarks then skip.
  static bool ready = [] {
    std::string dir = bench_dir("zul_bench_text"), error;
    if (!mkdata::write_sample_data(dir, error)) return false;
    shell.pool_size_kb = 4096;
    MemInit(0);
    pool_init();
    std::snprintf(config.cddata, sizeof config.cddata, "%s", dir.c_str());
    config.hduse = 1;
    font_table_load("MISC\\ZULFONT.FTI");
    font_select();
    screen_buffer_init();
    return true;
  }();
  return ready;
}

void BM_FullScreenOfSmallText(benchmark::State& state) {
  if (!text_ready()) return state.SkipWithError("no sample data");
  const char* line = "The quick brown fox jumps over the lazy dog, 0123456789 times, and back again!";
  for (auto _ : state) {
    for (int y = 14; y < SCREEN_H; y += 15) draw_text_small(0, 2, y, line);
    benchmark::ClobberMemory();
  }
  // Starting at 14 and stepping by 15 gives SCREEN_H / 15 lines: for a height of 480, y runs 14,
  // 29 and on to 479, which is 32 lines.
  state.SetItemsProcessed(state.iterations() * (SCREEN_H / 15) * i64(std::strlen(line)));
}
BENCHMARK(BM_FullScreenOfSmallText);

void BM_FullScreenOfBigText(benchmark::State& state) {
  if (!text_ready()) return state.SkipWithError("no sample data");
  const char* line = "The quick brown fox jumps over";
  for (auto _ : state) {
    for (int y = 26; y < SCREEN_H; y += 30) draw_text_big(0, 2, y, line);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (SCREEN_H / 30) * i64(std::strlen(line)));
}
BENCHMARK(BM_FullScreenOfBigText);

void BM_CentredScaledText(benchmark::State& state) {
  if (!text_ready()) return state.SkipWithError("no sample data");
  for (auto _ : state) {
    for (int y = 40; y < SCREEN_H; y += 40) draw_text_big_centred_scaled(0, y, "Level complete", 1.5f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CentredScaledText);

void BM_ConfigRead(benchmark::State& state) {
  // Every key with a value other than its default, as the writer puts them.
  const std::string dir = bench_dir("zul_bench_config");
  const std::string path = dir + "/ZUL.CFG";
  config = config_defaults;
  std::snprintf(config.cddata, sizeof config.cddata, "/some/where/data");
  std::snprintf(config.hddata, sizeof config.hddata, "/some/where/else");
  for (const ConfigKey& k : config_keys) {
    u8* field = reinterpret_cast<u8*>(&config) + k.offset;
    if (k.type == CONFIG_STRING) {
      // Text fields of 128 bytes or more keep the value they already have.
      if (k.size < 128) std::snprintf(reinterpret_cast<char*>(field), k.size, "XYZ");
    } else if (k.type == CONFIG_FLOAT) {
      f32 v = 3.5f;
      std::memcpy(field, &v, 4);
    } else {
      // A flag field still holds its default here, so negating it gives the opposite; the
      // remaining number types get 12345.
      i32 v = k.type == CONFIG_BOOL ? !*reinterpret_cast<i32*>(field) : 12345;
      std::memcpy(field, &v, 4);
    }
  }
  ::setenv("zul_cfg", path.c_str(), 1);
  // The file is written once, before the loop, so only the reading is timed.
  config_write();
  for (auto _ : state) {
    config_read();
    benchmark::DoNotOptimize(config.S3DFallOff);
  }
  ::unsetenv("zul_cfg");
}
BENCHMARK(BM_ConfigRead);

}  // namespace
