/*
 * Maps game paths onto the host's file system and opens, lists, stamps and replaces files through
 * that mapping. host_path is the shared first step: it turns both kinds of separator into '/' and
 * looks up each component on disk, ignoring case where the exact spelling is absent. A replacing
 * write runs from atomic_open through the caller's own writes to atomic_commit or atomic_discard,
 * with the AtomicFile record carrying the handle and both paths between them.
 */
#include "shell/files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Folds only ASCII letters, independent of the locale; all other bytes must match exactly.
bool same_case_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing still counts as present and
  // keeps its spelling.
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` that matches `component` case-blind; empty when none.
std::string find_case_blind(const std::string& dir, std::string_view component) {
  // An empty directory stands for the first component of a relative path, which is looked up in
  // the current directory.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (!same_case_blind(entry, component)) continue;
    // Several entries may differ only in case: the first in byte order wins,
    // so the choice does not depend on the directory's order.
    if (best.empty() || entry < best) best = entry;
  }
  ::closedir(d);
  return best;
}

// Drops the text flag 't', which is not a standard fopen mode character: "rt" becomes "r", while
// "rb" stays as it is.
std::string host_mode(const char* mode) {
  std::string m;
  for (const char* p = mode; *p; ++p)
    if (*p != 't') m += *p;
  return m;
}

}  // namespace

// With "misc/Options.bni" on disk, "MISC\OPTIONS.BNI" gives "misc/Options.bni". A component
// without a match is appended as spelled, so a file about to be created still gets a path inside
// the matched directory.
std::string host_path(std::string_view name) {
  std::string result;
  bool resolving = true;  // false once a component is missing: nothing below it exists
  size_t i = 0;
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
    result.assign(1, '/');
    i = 1;
  }
  while (i <= name.size()) {
    size_t end = i;
    while (end < name.size() && name[end] != '/' && name[end] != '\\') ++end;
    std::string_view component = name.substr(i, end - i);
    bool last = end >= name.size();
    // Doubled separators give empty components, which are skipped.
    if (!component.empty()) {
      std::string dir = result;
      if (!result.empty() && result.back() != '/') result += '/';
      std::string candidate = result + std::string(component);
      if (resolving && component != "." && component != ".." && !exists(candidate)) {
        std::string match = find_case_blind(dir, component);
        if (match.empty()) {
          resolving = false;
        } else {
          candidate = result + match;
        }
      }
      result = candidate;
    }
    if (last) break;
    i = end + 1;
  }
  // A trailing separator ("SCRATCH\\") names the directory itself.
  if (!name.empty() && (name.back() == '/' || name.back() == '\\') && !result.empty() && result.back() != '/')
    result += '/';
  return result;
}

std::vector<std::string> file_list(std::string_view dir, std::string_view extension) {
  std::vector<std::string> names;
  std::string path = host_path(dir);
  if (path.empty()) path.push_back('.');
  if (path.back() != '/') path += '/';
  DIR* d = ::opendir(path.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string_view entry = e->d_name;
    // The size test comes first because the subtraction after it would wrap for an entry shorter
    // than the extension.
    if (entry.size() < extension.size() ||
        !same_case_blind(entry.substr(entry.size() - extension.size()), extension))
      continue;
    struct stat st;
    // stat follows links, so a link to a regular file is listed, while a directory with a matching
    // name is not.
    if (::stat((path + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(entry);
  }
  ::closedir(d);
  return names;
}

FILE* file_open(std::string_view name, const char* mode) {
  std::string path = host_path(name);
  if (path.empty()) return nullptr;
  return std::fopen(path.c_str(), host_mode(mode).c_str());
}

bool file_stamp(std::string_view name, FileStamp& out) {
  struct stat st;
  if (::stat(host_path(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.size = u64(st.st_size);
  out.mtime_sec = st.st_mtim.tv_sec;
  out.mtime_nsec = st.st_mtim.tv_nsec;
  out.atime_sec = st.st_atim.tv_sec;
  out.atime_nsec = st.st_atim.tv_nsec;
  return true;
}

bool file_set_times(std::string_view name, const FileStamp& stamp) {
  struct timespec times[2];
  // utimensat takes the access time first and the modification time second.
  times[0].tv_sec = stamp.atime_sec;
  times[0].tv_nsec = stamp.atime_nsec;
  times[1].tv_sec = stamp.mtime_sec;
  times[1].tv_nsec = stamp.mtime_nsec;
  return ::utimensat(AT_FDCWD, host_path(name).c_str(), times, 0) == 0;
}

FILE* atomic_open(AtomicFile& af, std::string_view name, const char* mode) {
  af.final_path = host_path(name);
  if (af.final_path.empty() || af.final_path.back() == '/') return nullptr;
  // The temporary file sits beside the final one because rename cannot move a file across file
  // systems.
  af.temp_path = af.final_path + ".tmp";
  af.file = std::fopen(af.temp_path.c_str(), host_mode(mode).c_str());
  return af.file;
}

bool atomic_commit(AtomicFile& af) {
  if (!af.file) return false;
  bool ok = std::fflush(af.file) == 0 && !std::ferror(af.file);
  // fclose stands on the left of && so that the handle is closed even when the flush failed;
  // closing can itself report a write error.
  ok = (std::fclose(af.file) == 0) && ok;
  af.file = nullptr;
  // rename replaces an existing file in one step. After any failure before or in it, the old file
  // is left as it was and the temporary one is removed.
  if (ok) ok = std::rename(af.temp_path.c_str(), af.final_path.c_str()) == 0;
  if (!ok) std::remove(af.temp_path.c_str());
  return ok;
}

void atomic_discard(AtomicFile& af) {
  if (af.file) std::fclose(af.file);
  af.file = nullptr;
  // Runs without an open handle too, so a temporary file is also removed when the handle is
  // already gone.
  if (!af.temp_path.empty()) std::remove(af.temp_path.c_str());
}
