// A temporary directory for one test, removed with everything in it at the
// end. Optionally the test runs inside it (the current directory is put
// back afterwards).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "mkdata/writers.h"

class TempDir {
 public:
  explicit TempDir(bool enter = false) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zul_test_XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    if (enter) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~TempDir() {
    std::error_code ec;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The host path of a file in the directory ('/'-separated).
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  bool write(const std::string& name, std::span<const u8> bytes) const { return mkdata::write_file(*this / name, bytes); }
  bool write_text(const std::string& name, std::string_view text) const {
    return write(name, {reinterpret_cast<const u8*>(text.data()), text.size()});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(*this / name); }

 private:
  std::string path_;
  std::filesystem::path previous_;
};
