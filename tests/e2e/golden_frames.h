// Frames of an end-to-end run compared with golden hashes of their pixels
// (as shown, palette applied) kept in a text file under tests/e2e/golden/,
// one "run frame hash" a line. When a change to the pictures is intended,
// run the tests once with ZUL_UPDATE_GOLDEN=1 to write the file anew.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/png_read.h"

// FNV-1a over the RGB of every pixel (of a palette picture or, as d3dgame
// writes them, of an RGB one), as hex.
inline std::string frame_hash(const std::filesystem::path& png) {
  PngImage img = png_read_file(png.string());
  if (!img.ok) return "unreadable: " + img.error;
  u64 h = 14695981039346656037ull;
  if (img.palette.empty()) {
    for (u8 v : img.pixels) h = (h ^ v) * 1099511628211ull;
  } else {
    for (u8 p : img.pixels)
      for (int c = 0; c < 3; ++c) h = (h ^ img.palette[3 * size_t(p) + size_t(c)]) * 1099511628211ull;
  }
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
  return s;
}

// Frame n of a run whose ZUL_SHOTS directory is dir/shots.
inline std::filesystem::path shot(const std::filesystem::path& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", frame);
  return dir / "shots" / name;
}

inline std::filesystem::path golden_path(const std::string& file) {
  return std::filesystem::path(ZUL_SOURCE_DIR) / "tests" / "e2e" / "golden" / file;
}

// The golden hashes of the file by "run frame".
inline std::map<std::string, std::string> read_golden(const std::string& file) {
  std::map<std::string, std::string> g;
  std::istringstream in(read_text(golden_path(file)));
  std::string run, frame, hash;
  while (in >> run >> frame >> hash) g[run + " " + frame] = hash;
  return g;
}

// Compares the frames of a run with the golden file, or writes them into it
// when ZUL_UPDATE_GOLDEN is set.
inline void check_frames(const std::string& file, const std::string& run, const std::filesystem::path& dir,
                         const std::vector<int>& frames) {
  std::map<std::string, std::string> golden = read_golden(file);
  const bool update = std::getenv("ZUL_UPDATE_GOLDEN") != nullptr;
  for (int f : frames) {
    const std::string key = run + " " + std::to_string(f), hash = frame_hash(shot(dir, f));
    if (update) golden[key] = hash;
    else EXPECT_EQ(hash, golden[key]) << key << " (" << shot(dir, f).string() << ")";
  }
  if (!update) return;
  std::string text;
  for (const auto& [key, hash] : golden) text += key + " " + hash + "\n";
  mkdata::write_file(golden_path(file).string(), {reinterpret_cast<const u8*>(text.data()), text.size()});
}

inline void write_script(const std::filesystem::path& dir, const std::string& text) {
  mkdata::write_file((dir / "input.txt").string(), {reinterpret_cast<const u8*>(text.data()), text.size()});
}

inline int frames_shown(const std::filesystem::path& dir) {
  int n = 0;
  while (std::filesystem::exists(shot(dir, n))) ++n;
  return n;
}
