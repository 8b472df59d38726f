/*
 * Keeps copies of data files in the scratch directory and chooses, by install mode, between such a
 * copy and a plain zulfopen. copy_level_files fills the directory ahead of a level, while
 * scratch_open and cached_open fill it on demand; both ways end in copy_file, which replaces a
 * copy whole. A copy made under a fixed name is checked by the file name stored in its header, one
 * kept under its own base name only by its presence. In development mode sizes and modification
 * times are compared as well.
 */
#include "shell/files/scratch_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"
#include "shell/files/file_io.h"
#include "shell/screens/loading_bar.h"
#include "shell/memory/mem_heap.h"
#include "shell/files/name_compare.h"
#include "shell/shell_state.h"

namespace {

constexpr size_t kCopyPiece = 65536;
constexpr size_t kCheckBytes = 256;

bool uses_scratch_for_all() {
  InstallMode m = install_mode();
  return m == INSTALL_CACHE_ALL || m == INSTALL_CACHE_ALL_CLEAN;
}

// Not the opposite of uses_scratch_for_all: a mode such as INSTALL_CD_CACHE_CLEAN satisfies
// neither, and then copy_level_files copies only its first two files.
bool uses_no_scratch() {
  InstallMode m = install_mode();
  return m == INSTALL_CD || m == INSTALL_HARD_DISK;
}

std::string base_of(std::string_view name) { return std::string(path_base_name(name).name); }

// The directories above a destination (SCRATCH on a fresh install) made
// when missing.
void make_parent_dirs(std::string_view destination) {
  std::string path = host_path(destination);
  // Starting at 1 skips a leading '/'. Results are ignored because an existing directory also
  // makes mkdir fail; a directory that is really absent shows up when atomic_open fails.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0777);
  }
}

std::string traverse_dir() {
  const char* t = shell.traverse_dir;
  size_t n = 0;
  while (n < sizeof shell.traverse_dir && t[n] != 0) ++n;
  return std::string(t, n);
}

// A copy is current when its first 256 bytes can be read and bytes 4 on hold
// the source's base name up to and including its last dot (case-blind), and
// its size equals the source's whenever the source can be examined.
bool copy_is_current(FILE* copy, std::string_view source, std::string_view copy_name) {
  // The extra zero byte ends the text, so the name comparison cannot run past the buffer.
  char head[kCheckBytes + 1] = {};
  if (std::fread(head, 1, kCheckBytes, copy) != kCheckBytes) return false;
  BaseName base = path_base_name(source);
  // Bytes 0 to 3 are the size prefix, so the stored name starts at 4. For a source LEVEL3O.MTO the
  // text wanted is "LEVEL3O.", and a TLEVEL.MTO left from level directory 2 fails at the digit.
  std::string wanted(base.name.substr(0, base.compare_length));
  if (!name_equal_nocase_n(head + 4, wanted.c_str(), int(wanted.size()))) return false;
  FileStamp s, c;
  // If either stamp is unavailable, the name match alone decides.
  if (file_stamp(source, s) && file_stamp(copy_name, c) && s.size != c.size) return false;
  return true;
}

// Outside development mode this is always false. Within it, a copy that does not exist counts as
// different, because file_same_stamp gives 0 for a file it cannot examine.
bool stamps_differ(std::string_view copy, std::string_view source) {
  return shell.development_mode && !file_same_stamp(copy, source);
}

}  // namespace

void copy_file(std::string_view source, std::string_view destination, CopyProgress progress) {
  FILE* in = file_open(source, "rb");
  if (!in) error_open_failed(source);
  make_parent_dirs(destination);
  AtomicFile out;
  if (!atomic_open(out, destination, "wb")) {
    std::fclose(in);
    error_open_failed(destination);
  }
  std::fseek(in, 0, SEEK_END);
  long length = std::ftell(in);
  std::rewind(in);
  if (length < 0) {
    std::fclose(in);
    atomic_discard(out);
    error_bad_data(source);
  }
  u8* buffer = static_cast<u8*>(MemAlloc(kCopyPiece, "copybuff"));
  u64 total = u64(length);
  u64 done = 0;
  while (done < total) {
    // Called before each piece, so the full total is never reported: 150000 bytes give 0, 65536
    // and 131072, the last piece being 18928 bytes. An empty source skips the loop and yields an
    // empty copy.
    if (progress) progress(u32(done), u32(total));
    size_t piece = size_t(std::min<u64>(total - done, kCopyPiece));
    if (std::fread(buffer, piece, 1, in) != 1) {
      std::fclose(in);
      atomic_discard(out);
      error_bad_data(source);
    }
    if (std::fwrite(buffer, piece, 1, out.file) != 1) {
      std::fclose(in);
      atomic_discard(out);
      error_bad_data(destination);
    }
    done += piece;
  }
  MemFree(buffer);
  std::fclose(in);
  if (!atomic_commit(out)) error_bad_data(destination);
  FileStamp stamp;
  // The copy takes over the source's times; otherwise stamps_differ would find every fresh copy
  // different and copy it again.
  if (file_stamp(source, stamp)) file_set_times(destination, stamp);
}

int file_same_stamp(std::string_view a, std::string_view b) {
  FileStamp sa, sb;
  if (!file_stamp(a, sa) || !file_stamp(b, sb)) return 0;
  // Access times are left out, since merely reading a file can change them.
  return sa.size == sb.size && sa.mtime_sec == sb.mtime_sec && sa.mtime_nsec == sb.mtime_nsec;
}

void copy_if_stale(std::string_view name, std::string_view scratch_name, CopyProgress progress) {
  std::string source = data_path(name);
  std::string copy = scratch_dir_path(scratch_name);
  bool current = false;
  if (FILE* f = file_open(copy, "rb")) {
    current = copy_is_current(f, source, copy);
    std::fclose(f);
  }
  if (!current || stamps_differ(copy, source)) copy_file(source, copy, progress);
}

void copy_if_missing(std::string_view name, CopyProgress progress) {
  std::string source = data_path(name);
  // The directory part is dropped, so files sharing a base name would share one copy.
  std::string copy = scratch_dir_path(base_of(name));
  FileStamp stamp;
  if (!file_stamp(copy, stamp) || stamps_differ(copy, source)) copy_file(source, copy, progress);
}

FILE* scratch_open(std::string_view name, const char* mode) {
  if (!uses_scratch_for_all()) return zulfopen(name, mode);
  std::string source = data_path(name);
  std::string copy = scratch_dir_path(base_of(name));
  // Done before the open: copy_file renames a new file into place, and a handle opened earlier
  // would go on reading the old one.
  if (stamps_differ(copy, source)) copy_file(source, copy, nullptr);
  FILE* f = file_open(copy, mode);
  if (!f) {
    copy_file(source, copy, nullptr);
    f = file_open(copy, mode);
  }
  return f;
}

FILE* cached_open(std::string_view name, std::string_view scratch_name, const char* mode) {
  if (uses_no_scratch()) return zulfopen(name, mode);
  std::string source = data_path(name);
  std::string copy = scratch_dir_path(scratch_name);
  if (stamps_differ(copy, source)) copy_file(source, copy, nullptr);
  if (FILE* f = file_open(copy, mode)) {
    if (copy_is_current(f, source, copy)) {
      // The check has consumed the first 256 bytes, and the caller expects to start at the size
      // prefix.
      std::rewind(f);
      return f;
    }
    std::fclose(f);
  }
  copy_file(source, copy, nullptr);
  return file_open(copy, mode);
}

FILE* level_file_open(std::string_view name, std::string_view scratch_name, const char* mode) {
  return uses_scratch_for_all() ? cached_open(name, scratch_name, mode) : zulfopen(name, mode);
}

namespace {

// The scratch names are the same for every level, so each level overwrites the copies of the one
// before; that is why these go through copy_if_stale.
struct CopyStep {
  const char* format;  // with the traverse directory and the level directory number
  const char* scratch_name;
};

// Advances the main bar by one step.
struct StepBar {
  int step = 0;
  int total = 0;
  void next() { load_progress_set(++step, total); }
};

std::string level_name(const char* format, int n) {
  char buffer[160];
  // The number is used twice, for directory and file: 3 turns the first format into
  // LEVEL3\LEVEL3O.MTO under the traverse directory.
  std::snprintf(buffer, sizeof buffer, format, traverse_dir().c_str(), n, n);
  return buffer;
}

}  // namespace

void copy_level_files(int level) {
  // Set before any early return, so the level number is recorded even when nothing is copied.
  shell.level_number = level;
  if (uses_no_scratch()) return;
  if (level < 0 || level >= int(LevelTable.size())) {
    error_logf("copy_level_files: no level %d", level);
    return;
  }
  // `level` is an index into LevelTable; the value found there is the number used in directory and
  // file names.
  const int n = LevelTable[size_t(level)];
  const bool all = uses_scratch_for_all();
  const bool next_fall = level < 5;

  // The steps actually taken, so that the bar ends full.
  StepBar bar;
  // Must match the bar.next() calls below: 13 steps when everything is cached and level is below
  // 5, 10 from level 5 on, and 2 in the partly cached mode.
  bar.total = 2 + (all ? 4 + (next_fall ? 3 : 0) + 4 : 0);
  load_progress.enabled = 1;
  load_progress.title_key = "LOAD_CPY";
  load_progress.picture = nullptr;
  load_progress_set(0, bar.total);

  static const CopyStep cached[] = {
      {"%s\\LEVEL%d\\LEVEL%dO.MTO", "TLEVEL.MTO"},
      {"%s\\LEVEL%d\\LEVEL%dO.SNI", "TLEVEL.SNO"},
  };
  for (const CopyStep& s : cached) {
    copy_if_stale(level_name(s.format, n), s.scratch_name, load_progress_copy);
    bar.next();
  }
  if (all) {
    static const CopyStep level_files[] = {
        {"%s\\LEVEL%d\\LEVEL%dS.MTI", "TLEVEL.MTI"},
        {"%s\\LEVEL%d\\LEVEL%d.CMI", "TLEVEL.CMI"},
        {"%s\\LEVEL%d\\LEVEL%d.DTI", "TLEVEL.DTI"},
        {"%s\\LEVEL%d\\LEVEL%dS.SNI", "TLEVEL.SNI"},
    };
    for (const CopyStep& s : level_files) {
      copy_if_stale(level_name(s.format, n), s.scratch_name, load_progress_copy);
      bar.next();
    }
    std::vector<std::string> shared;
    if (next_fall) {
      char fall[32];
      // Levels 0 to 4 take FALL3D_1 to FALL3D_5.
      std::snprintf(fall, sizeof fall, "FALL3D\\FALL3D_%d.MTI", level + 1);
      shared.insert(shared.end(), {fall, "FALL3D\\FALL3D.SNI", "FALL3D\\FALL3D.BNI"});
    }
    std::string traverse = traverse_dir();
    shared.insert(shared.end(), {traverse + "\\TRAVERSE.SNI", traverse + "\\TRAVSPRT.BNI", "STREAM\\STREAM.BNI",
                                 "STREAM\\STREAM.MTI"});
    for (const std::string& name : shared) {
      // These keep their own base names in the scratch directory, so a copy made for one level
      // serves later ones and presence is enough.
      copy_if_missing(name, load_progress_copy);
      bar.next();
    }
  }
  load_progress.enabled = 0;
}

void scratch_clean() {
  InstallMode m = install_mode();
  if (m != INSTALL_CD_CACHE_CLEAN && m != INSTALL_CACHE_ALL_CLEAN) return;
  std::string dir = host_path(scratch_dir_path(""));
  if (dir.empty()) return;
  if (dir.back() != '/') dir += '/';
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> files;
  // Names are gathered first and removed after closedir, so the directory does not change while it
  // is being read.
  while (dirent* e = ::readdir(d)) {
    std::string path = dir + e->d_name;
    struct stat st;
    // lstat does not follow links, so symbolic links and subdirectories are left alone.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(path);
  }
  ::closedir(d);
  for (const std::string& f : files) std::remove(f.c_str());
}
