#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "render/gif.h"
#include "shell/run/error_log.h"
#include "shell/files/file_io.h"

namespace {

// Digits to put after a prefix so that 8 characters stand before ".gif".
int number_digits(std::string_view prefix) { return std::max(8 - int(prefix.size()), 1); }

bool starts_with_blind(std::string_view s, std::string_view head) {
  if (s.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (std::tolower(u8(s[i])) != std::tolower(u8(head[i]))) return false;
  return true;
}

// The highest number that follows the prefix in the names "<prefix>*.gif"
// of the current directory (names compared without regard to case, as the
// original file system did); 0 when there is none.
long highest_number(std::string_view prefix) {
  long highest = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    std::string name = entry.path().filename().string();
    if (!starts_with_blind(name, prefix) || name.size() < prefix.size() + 4) continue;
    std::string tail = name.substr(name.size() - 4);
    if (!starts_with_blind(tail, ".gif")) continue;
    // The decimal number after the prefix, up to the first non-digit.
    long n = 0;
    for (size_t i = prefix.size(); i < name.size() && std::isdigit(u8(name[i])) && n < 100000000; ++i)
      n = n * 10 + (name[i] - '0');
    highest = std::max(highest, n);
  }
  return highest;
}

}  // namespace

bool screenshot_next_name(std::string_view prefix, int width, int height, std::span<const u8, 768> palette,
                          const u8* pixels) {
  std::string number = std::to_string(highest_number(prefix) + 1);
  if (int(number.size()) < number_digits(prefix)) number.insert(0, size_t(number_digits(prefix)) - number.size(), '0');
  const std::string name = std::string(prefix) + number + ".gif";
  AtomicFile file;
  if (!atomic_open(file, name, "wb")) {
    error_log("Cannot create " + name);
    return false;
  }
  if (!gif_write(file.file, width, height, palette, pixels)) {
    atomic_discard(file);
    error_log("Cannot write " + name);
    return false;
  }
  if (!atomic_commit(file)) {
    error_log("Cannot write " + name);
    return false;
  }
  return true;
}
