/*
 * Writes the bytes to a temporary file, then renames it; the close runs even after a short write
 * because flushing can fail.
 */
#include "sys/file_write.h"

#include <cstdio>

bool write_file_atomic(const std::string& path, std::span<const u8> bytes) {
  std::string temporary = path + ".tmp";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}
