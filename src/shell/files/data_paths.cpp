/*
 * Builds DOS-style paths from the two configured directories and opens files through them. The
 * install mode decides which directory data_path uses and whether zulfopen tries a second one. The
 * path functions only join strings; the disk is first consulted when an opener passes the result
 * to file_open.
 */
#include "shell/files/data_paths.h"

#include "shell/files/config_record.h"
#include "shell/files/file_io.h"

InstallMode install_mode() {
  i32 m = config.hduse;
  return (m >= INSTALL_CD && m <= INSTALL_HARD_DISK) ? InstallMode(m) : INSTALL_CD_CACHE;
}

std::string path_join(std::string_view base, std::string_view name) {
  std::string path(base);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  return path;
}

namespace {

std::string_view field(const char (&text)[128]) {
  size_t n = 0;
  while (n < sizeof text && text[n] != 0) ++n;
  // A field filled to its last byte has no terminator, so the length is bounded by the array size.
  return {text, n};
}

}  // namespace

std::string data_path(std::string_view name) {
  return path_join(install_mode() == INSTALL_HARD_DISK ? field(config.hddata) : field(config.cddata), name);
}

std::string hd_path(std::string_view name) { return path_join(field(config.hddata), name); }

std::string save_dir_path(std::string_view name) {
  return path_join(field(config.hddata), "SAVES\\" + std::string(name));
}

std::string scratch_dir_path(std::string_view name) {
  return path_join(field(config.hddata), "SCRATCH\\" + std::string(name));
}

BaseName path_base_name(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  // For "MISC\OPTIONS.BNI" the name is "OPTIONS.BNI" and the compared length 8, which covers
  // "OPTIONS." without the extension.
  return {base, dot == std::string_view::npos ? base.size() : dot + 1};
}

FILE* zulfopen(std::string_view name, const char* mode) {
  FILE* f = file_open(data_path(name), mode);
  if (!f && install_mode() == INSTALL_HARD_DISK) f = file_open(path_join(field(config.cddata), name), mode);
  return f;
}

FILE* open_hd_first(std::string_view name, const char* mode) {
  FILE* f = file_open(hd_path(name), mode);
  // In hard-disk mode a miss here makes zulfopen try hddata once more before cddata.
  return f ? f : zulfopen(name, mode);
}

FILE* plain_open(std::string_view name, const char* mode) { return file_open(name, mode); }
