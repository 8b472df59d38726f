// Libraries loaded at run time over the system's dynamic loader. A bare
// library name is looked for beside the program, then in the working
// directory, as the original system's loader does; a name with a path is
// taken as it is, its backslashes turned into slashes. Names compare
// case-blind.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <strings.h>

#include "sys/host.h"
#include "sys/win32_state.h"

Win32Modules win32_modules{};

namespace {

std::string base_name(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool same_name(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string program_dir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

HMODULE find_loaded(const std::string& name) {
  for (Win32Module* m : win32_modules.loaded)
    if (same_name(m->name, name)) return m;
  return nullptr;
}

HMODULE keep(Win32Module* m) {
  win32_modules.loaded.push_back(m);
  return m;
}

void* open_shared(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::vector<std::string> tries;
  if (path.find('/') == std::string::npos) {
    const std::string dir = program_dir();
    if (!dir.empty()) tries.push_back(dir + "/" + path);
    tries.push_back("./" + path);
  } else {
    tries.push_back(path);
  }
  for (const std::string& t : tries) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(t, ec)) continue;
    if (void* h = dlopen(t.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
  }
  return nullptr;
}

}  // namespace

void win32_module_register(const char* name, std::span<const Win32ModuleExport> exports) {
  win32_modules.built_in.push_back({name, {exports.begin(), exports.end()}});
}

void win32_modules_reset() {
  for (Win32Module* m : win32_modules.loaded) {
    if (m->shared) dlclose(m->shared);
    delete m;
  }
  win32_modules = Win32Modules{};
}

HMODULE GetModuleHandleA(const char* name) { return name ? find_loaded(base_name(name)) : nullptr; }

HMODULE LoadLibraryA(const char* name) {
  if (!name || host_fault(SysFault::no_library)) return nullptr;
  const std::string base = base_name(name);
  if (HMODULE m = find_loaded(base)) {
    ++m->refs;
    return m;
  }
  for (const Win32Modules::BuiltIn& b : win32_modules.built_in)
    if (same_name(b.name, base)) return keep(new Win32Module{base, nullptr, b.exports, 1});
  void* shared = open_shared(name);
  if (!shared) return nullptr;
  return keep(new Win32Module{base, shared, {}, 1});
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  auto& loaded = win32_modules.loaded;
  if (!module || !name || std::find(loaded.begin(), loaded.end(), module) == loaded.end()) return nullptr;
  if (module->shared) return reinterpret_cast<FARPROC>(dlsym(module->shared, name));
  for (const Win32ModuleExport& e : module->exports)
    if (std::string_view(e.name) == name) return e.proc;
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  auto& loaded = win32_modules.loaded;
  auto at = std::find(loaded.begin(), loaded.end(), module);
  if (at == loaded.end()) return FALSE;
  if (--module->refs == 0) {
    if (module->shared) dlclose(module->shared);
    delete module;
    loaded.erase(at);
  }
  return TRUE;
}

void OutputDebugStringA(const char* text) {
  if (text) win32_modules.debug_output += text;
}

BOOL DeleteFileA(const char* name) {
  if (!name) return FALSE;
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return std::remove(path.c_str()) == 0 ? TRUE : FALSE;
}
