/*
 * Gathers everything one level is built from under its number, and turns such a set into path and
 * bytes pairs, assembling the command script first so that a failure there returns before anything
 * else is written.
 */
#include "mkdata/sample_level_sources.h"

#include "mkdata/sample_commands.h"
#include "mkdata/sample_levels.h"

namespace mkdata {

SampleLevelSources sample_level_sources(int level_dir) {
  SampleLevelSources s;
  s.level_dir = level_dir;
  s.commands = sample_command_source(level_dir);
  s.level = sample_level(level_dir);
  s.arenas = sample_arenas(level_dir);
  for (const SampleArena& a : s.arenas)
    if (a.main) s.named[a.name] = sample_overlay_named(a.name);
  return s;
}

std::vector<std::pair<std::string, Bytes>> level_source_files(const SampleLevelSources& s, std::string& error) {
  Bytes image;
  if (!command_file_image(s.commands, image, error)) return {};
  const std::string k = std::to_string(s.level_dir);
  std::vector<std::pair<std::string, Bytes>> files = {
      {"TRAVERSE/LEVEL" + k + "/LEVEL" + k + ".CMI", length_prefixed(image)},
      {"TRAVERSE/LEVEL" + k + "/LEVEL" + k + ".DTI", level_data_file(s.level)}};
  // The sources are const, so this looks up with find, as operator[] would insert; an arena
  // without an entry gets an empty set.
  const auto named = [&](const std::string& arena) {
    const auto it = s.named.find(arena);
    return it == s.named.end() ? OverlayNamed{} : it->second;
  };
  for (auto& f : level_arena_files(s.level_dir, s.arenas, named)) files.push_back(std::move(f));
  return files;
}

}  // namespace mkdata
