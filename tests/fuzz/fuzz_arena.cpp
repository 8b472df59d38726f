// An arena's geometry block: the start arena's block of the level's overlay
// file replaced by the input, the level loaded and 30 frames played, so
// that the block is parsed, drawn through the scene walk and walked on by
// the hero.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "mkdata/arena_writer.h"
#include "mkdata/material_writer.h"
#include "mkdata/sample_arenas.h"
#include "mkdata/sample_commands.h"

namespace {

// The level's overlay file with `block` as the start arena's geometry (the
// other entries as the sample data has them).
std::vector<u8> overlay_with(const std::vector<u8>& block) {
  struct Entry {
    mkdata::SampleArena arena;
    mkdata::Bytes payload;
  };
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> out;
    for (const mkdata::SampleArena& a : mkdata::sample_arenas(3))
      if (a.main)
        out.push_back({a, mkdata::arena_overlay_payload(a.name, a.own_materials, {},
                                                        mkdata::arena_block_bytes(mkdata::sample_arena_geometry(a)),
                                                        mkdata::sample_overlay_named(a.name))});
    return out;
  }();
  std::vector<mkdata::OverlayEntry> overlay;
  for (const Entry& e : entries) {
    const std::string& name = e.arena.name;
    overlay.push_back({name, name == "ROOM1" ? mkdata::arena_overlay_payload(name, e.arena.own_materials, {}, block,
                                                                             mkdata::sample_overlay_named(name))
                                             : e.payload});
  }
  return mkdata::overlay_file("LEVEL3O.MTO", overlay);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::level_setup();
  overlay_with({});  // the sample arenas' entries are made once, here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::play_level_with("TRAVERSE/LEVEL3/LEVEL3O.MTO", overlay_with({data, data + size}));
  return 0;
}
