#include "shell/files/readbin.h"

#include <cstdio>
#include <string>

#include "shell/bytes.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"
#include "shell/run/fatal_exit.h"
#include "shell/files/font_table.h"
#include "shell/memory/mem_heap.h"

std::string_view data_file_name(std::span<const u8> payload) {
  if (payload.size() < DATA_FILE_NAME_SIZE) return {};
  return fixed_name(payload.first(DATA_FILE_NAME_SIZE));
}

namespace {

// What a file that cannot be opened does.
enum class MissingFile {
  Fatal,      // "Error opening/accessing %s", exit 999
  EarlyExit,  // before the language file is loaded no page can show it: stderr and exit 1
};

[[noreturn]] void missing(std::string_view name, MissingFile rule) {
  if (rule == MissingFile::EarlyExit && !font_table_loaded()) {
    std::string n(name);
    std::fprintf(stderr, "Error opening %s - check manual\n", n.c_str());
    fatal_exit(1);
  }
  error_open_failed(name);
}

// Bytes from the current position to the end of the file.
bool bytes_left(FILE* f, u64& left) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return false;
  long end = std::ftell(f);
  if (end < here || std::fseek(f, here, SEEK_SET) != 0) return false;
  left = u64(end - here);
  return true;
}

// Memory for n bytes: the allocator's, or the debug heap's under `tag`.
// Every way this stops the program closes the open file `f` first: the
// debug heap's failure path for a size of 0 (it yields no block), and a
// null result of the memory source (exit code 1).
u8* obtain(FILE* f, PoolAllocator alloc, const char* tag, size_t n) {
  if (!alloc && n == 0) {
    std::fclose(f);
    MemAlloc(0, tag);  // does not come back
    fatal_exit(999);
  }
  void* p = alloc ? alloc(n) : MemAlloc(n, tag);
  if (!p && n > 0) {
    std::fclose(f);
    fatal_exit(1);
  }
  return static_cast<u8*>(p);
}

// The length-prefixed load shared by every loader. The announced size is
// checked against the bytes the file holds before anything is allocated.
std::span<u8> load_prefixed(FILE* f, std::string_view name, PoolAllocator alloc) {
  u8 prefix[4];
  u64 left = 0;
  if (std::fread(prefix, 4, 1, f) != 1 || !bytes_left(f, left)) {
    std::fclose(f);
    error_bad_data(name);
  }
  u32 n = get_u32le(prefix);
  if (n > left) {
    std::fclose(f);
    error_bad_data(name);
  }
  u8* data = obtain(f, alloc, "bin", n);
  if (n > 0 && std::fread(data, 1, n, f) != n) {
    std::fclose(f);
    error_bad_data(name);
  }
  std::fclose(f);
  return {data, n};
}

// A loader's open result: the load, or the missing-file rule.
std::span<u8> load_opened(FILE* f, std::string_view name, MissingFile rule, PoolAllocator alloc) {
  if (!f) missing(name, rule);
  return load_prefixed(f, name, alloc);
}

}  // namespace

void readbin_image(std::string_view name, i32& width, i32& height, u8*& pixels, std::span<u8, 768> palette) {
  FILE* f = zulfopen(name, "rb");
  if (!f) missing(name, MissingFile::Fatal);
  u8 size[4];
  u64 left = 0;
  if (std::fread(palette.data(), 768, 1, f) != 1 || std::fread(size, 4, 1, f) != 1 || !bytes_left(f, left)) {
    std::fclose(f);
    error_bad_data(name);
  }
  const u16 w = get_u16le(size);
  const u16 h = get_u16le(size + 2);
  const u64 count = u64(w) * h;
  if (count > left) {
    std::fclose(f);
    error_bad_data(name);
  }
  u8* p = obtain(f, nullptr, "bm", size_t(count));
  for (u32 row = 0; row < h; ++row) {
    if (std::fread(p + size_t(row) * w, w, 1, f) != 1) {
      std::fclose(f);
      error_bad_data(name);
    }
  }
  std::fclose(f);
  width = w;
  height = h;
  pixels = p;
}

std::span<u8> readbin_file(std::string_view name) {
  return load_opened(zulfopen(name, "rb"), name, MissingFile::EarlyExit, nullptr);
}

std::span<u8> readbin_alloc(std::string_view name, PoolAllocator alloc) {
  return load_opened(zulfopen(name, "rb"), name, MissingFile::EarlyExit, alloc);
}

std::span<u8> readbin_alloc_alt(std::string_view name, PoolAllocator alloc) {
  return load_opened(open_hd_first(name, "rb"), name, MissingFile::EarlyExit, alloc);
}

std::span<u8> readbin_alloc_cached(std::string_view name, PoolAllocator alloc) {
  return load_opened(scratch_open(name, "rb"), name, MissingFile::Fatal, alloc);
}

std::span<u8> readbin_alloc_level(std::string_view name, std::string_view scratch_name, PoolAllocator alloc) {
  return load_opened(level_file_open(name, scratch_name, "rb"), name, MissingFile::Fatal, alloc);
}

u8* readbin_alloc_level_size(std::string_view name, std::string_view scratch_name, PoolAllocator alloc, u32& size) {
  std::span<u8> data = readbin_alloc_level(name, scratch_name, alloc);
  size = u32(data.size());
  return data.data();
}
