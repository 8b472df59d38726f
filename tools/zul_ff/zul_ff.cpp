// The force-feedback library: the game starts it with its two data paths,
// sends it the 120-byte effect record once a frame and ends it. This one
// has no device of its own to drive: it checks each record and writes a line
// to "zulfflog.txt" in the working directory whenever the described
// situation changes, so a run's effects can be read afterwards. Every entry
// point returns 0 on success.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRecordSize = 120;
constexpr int kFields = kRecordSize / 4;

struct Library {
  std::FILE* log = nullptr;
  bool started = false;
  unsigned char last[kRecordSize] = {};
  bool have_last = false;
  long frames = 0;
} library;

std::int32_t field(const unsigned char* r, int i) {
  return std::int32_t(std::uint32_t(r[4 * i]) | (std::uint32_t(r[4 * i + 1]) << 8) |
                      (std::uint32_t(r[4 * i + 2]) << 16) | (std::uint32_t(r[4 * i + 3]) << 24));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t ZULFF_InitSystem(const char* hd_path, const char* cd_path) {
  if (library.started) return 0;
  library.log = std::fopen("zulfflog.txt", "w");
  if (library.log)
    std::fprintf(library.log, "start hd=%s cd=%s\n", hd_path ? hd_path : "", cd_path ? cd_path : "");
  library.started = true;
  library.have_last = false;
  library.frames = 0;
  return 0;
}

__attribute__((visibility("default"))) std::int32_t ZULFF_SIM_Effect(const void* record) {
  if (!library.started || !record) return 1;
  const unsigned char* r = static_cast<const unsigned char*>(record);
  if (field(r, 0) != kRecordSize) return 2;
  ++library.frames;
  if (library.have_last && std::memcmp(library.last, r, kRecordSize) == 0) return 0;
  std::memcpy(library.last, r, kRecordSize);
  library.have_last = true;
  if (library.log) {
    std::fprintf(library.log, "frame %ld:", library.frames);
    for (int i = 1; i < kFields; ++i) {
      if (i == 28) {
        float d;
        std::memcpy(&d, r + 112, 4);
        std::fprintf(library.log, " %g", double(d));
      } else {
        std::fprintf(library.log, " %d", int(field(r, i)));
      }
    }
    std::fputc('\n', library.log);
    std::fflush(library.log);
  }
  return 0;
}

__attribute__((visibility("default"))) std::int32_t ZULFF_ExitSystem() {
  if (!library.started) return 1;
  if (library.log) {
    std::fprintf(library.log, "end after %ld frames\n", library.frames);
    std::fclose(library.log);
  }
  library = Library{};
  return 0;
}
}
