/*
 * Makes the texture lists of the levels, the falls, the stream and the stats screen from computed
 * patterns, and the palette the levels are shown in. Textures hold palette indexes taken from
 * colour ramps, and the palette gives each ramp its colours, so a pattern looks right only while
 * both use the same ramp. Other code finds materials by name, as the arena builders do with PANEL1
 * or BRICK1, so renaming one here means changing its users too. Each list is built on its own and
 * packed into a file at the end.
 */
#include "mkdata/sample_materials.h"

#include <algorithm>

#include "mkdata/sample_data.h"
#include "mkdata/sample_gallery.h"
#include "mkdata/sample_traverse.h"

namespace mkdata {

namespace {

// An animated sprite: `frames` pictures of width x height one after another.
MaterialEntry sprite_strip(const char* name, int width, int height, int frames, Ramp ramp) {
  std::vector<std::vector<u8>> pictures = texture_wave_frames(width, height, ramp, frames);
  // Round sprites: colour 0 outside the disc.
  for (auto& p : pictures)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Offsets from the centre are doubled to stay whole numbers at even sizes. At 8 x 8 the
        // corner has dx = dy = -7, and 98 is over 64, so it is cleared; its neighbour along the
        // edge gives 49 + 25 = 74 and goes too, while the next, 49 + 9 = 58, stays. The limit is
        // the squared diameter only for square pictures, which all callers ask for.
        int dx = 2 * x - width + 1, dy = 2 * y - height + 1;
        if (dx * dx + dy * dy > width * height) p[size_t(y) * width + x] = 0;
      }
  // The first picture is the texture itself, so there must be at least one frame.
  MaterialEntry e = texture_material(name, FRAMED | 1, u16(width), u16(height), pictures[0]);
  e.texture.frames = u16(frames);
  // The later frames follow whole, one after another: TRAIL, with 12 frames of 64 x 64, holds 11 x
  // 4096 = 45056 bytes here.
  for (int f = 1; f < frames; ++f) e.texture.after.insert(e.texture.after.end(), pictures[f].begin(), pictures[f].end());
  return e;
}

}  // namespace

MaterialEntry wave_material(const char* name, int size, Ramp ramp, int frames) {
  std::vector<std::vector<u8>> pictures = texture_wave_frames(size, size, ramp, frames);
  MaterialEntry e = texture_material(name, FRAMED | 2, u16(size), u16(size), pictures[0]);
  e.texture.frames = u16(frames);
  // Unlike the sprites, the later frames are kept as changes between pictures, so the full list
  // goes in, the first one included.
  e.texture.after = delta_animation(pictures);
  return e;
}

Palette sample_level_palette() {
  Palette p = sample_system_palette();
  struct Shade {
    Ramp ramp;
    u8 dark[3], light[3];
  };
  const Shade shades[] = {
      {RAMP_METAL, {24, 28, 36}, {200, 210, 225}},   {RAMP_BRICK, {40, 12, 8}, {214, 120, 86}},
      {RAMP_RUST, {48, 20, 4}, {240, 150, 60}},      {RAMP_SLIME, {8, 36, 8}, {150, 240, 90}},
      {RAMP_WATER, {4, 16, 48}, {110, 180, 255}},    {RAMP_WARNING, {60, 48, 0}, {255, 230, 60}},
      {RAMP_DARK, {4, 4, 6}, {60, 60, 70}},
  };
  // A plain grey for the upper quarter, laid down first so that ramps lying there overwrite it.
  for (int i = 192; i < 256; ++i)
    for (int k = 0; k < 3; ++k) p[size_t(i) * 3 + size_t(k)] = 96;
  // Blends each ramp evenly from its dark end to its light end, both reached exactly. Multiplying
  // before dividing keeps the whole-number steps: with 9 shades, metal's red at i = 4 would be 24
  // + 176 * 4 / 8 = 112. The max keeps a ramp of one shade from dividing by zero.
  for (const Shade& s : shades)
    for (int i = 0; i < s.ramp.shades; ++i)
      for (int k = 0; k < 3; ++k)
        p[size_t(s.ramp.base + i) * 3 + size_t(k)] =
            u8(s.dark[k] + (s.light[k] - s.dark[k]) * i / std::max(s.ramp.shades - 1, 1));
  // Comes last so that the static colours win over any grey or ramp entry they share.
  put_static_colours(p);
  return p;
}

std::vector<MaterialEntry> sample_level_materials(int level_dir) {
  // Gives each level its own panels and bricks. Levels lie 7919 apart and add at most 2, so no two
  // of these seeds meet: level 1 uses 7919 to 7921, level 2 starts at 15838. Patterns without a
  // seed look the same in every level.
  const u32 seed = u32(level_dir) * 7919u;
  std::vector<MaterialEntry> m;
  m.push_back(texture_material("PANEL1", 2, 64, 64, texture_panels(64, 64, RAMP_METAL, seed)));
  m.push_back(texture_material("PANEL2", 2, 128, 128, texture_panels(128, 128, RAMP_RUST, seed + 1)));
  m.push_back(texture_material("BRICK1", 2, 64, 64, texture_bricks(64, 64, RAMP_BRICK, seed + 2)));
  m.push_back(texture_material("GRATE1", 3, 32, 32, texture_grate(32, 32, RAMP_METAL, 8)));
  m.push_back(texture_material("STRIPE1", 2, 64, 32, texture_stripes(64, 32, RAMP_WARNING, RAMP_DARK, 16)));
  m.push_back(wave_material("WAVE1", 32, RAMP_WATER, 8));
  m.push_back(plain_material("FLATGREY", u8(RAMP_METAL.base + 12)));
  // Debris sprites and the ribbon texture, looked up by name at level load.
  m.push_back(texture_material("WMIBTEX", 2, 16, 48, texture_stripes(16, 48, RAMP_SLIME, RAMP_WATER, 8)));
  m.push_back(sprite_strip("TRAIL", 64, 64, 12, RAMP_DARK));
  m.push_back(sprite_strip("SL_BIG", 32, 32, 8, RAMP_SLIME));
  m.push_back(sprite_strip("SL_MED", 16, 16, 8, RAMP_SLIME));
  m.push_back(sprite_strip("SL_SMA", 8, 8, 8, RAMP_SLIME));
  m.push_back(sprite_strip("SB_MED", 16, 16, 8, RAMP_RUST));
  m.push_back(sprite_strip("SB_SMA", 8, 8, 8, RAMP_RUST));
  m.push_back(sprite_strip("BUBB", 16, 16, 4, RAMP_WATER));
  m.push_back(sprite_strip("BUBB_POP", 16, 16, 6, RAMP_WATER));
  // The explosion's fireball, the picture of the explosion type; d3dgame
  // finds it by name at level load and makes a texture of each frame.
  m.push_back(sprite_strip("EXPLODE", 32, 32, 8, RAMP_RUST));
  // Appended at the end, so the common materials keep the same places in every level's list.
  add_sample_gallery_materials(level_dir, m);
  return m;
}

std::vector<MaterialEntry> sample_fall_materials(int n) {
  const std::string k = std::to_string(n);
  std::vector<MaterialEntry> m;
  // The ground the hero falls towards: 1024 texels square, the pod's track
  // stamped into it down its middle column as the fall goes on.
  m.push_back(texture_material("LEVEL" + k, 2, 1024, 1024, texture_bricks(1024, 1024, RAMP_BRICK, u32(n))));
  m.push_back(texture_material("POD" + k, 2, 64, 64, texture_panels(64, 64, RAMP_METAL, u32(n) + 3)));
  // For fall 3 the names run from L3_C0001 to L3_C0008; the fixed zeros suit one digit only. Odd
  // numbers are rust and even ones metal. With 16 seeds to a fall and 8 used, neighbouring falls
  // do not share any.
  for (int i = 1; i <= 8; ++i)
    m.push_back(texture_material("L" + k + "_C000" + std::to_string(i), 2, 64, 64,
                                 texture_panels(64, 64, i % 2 ? RAMP_RUST : RAMP_METAL, u32(n * 16 + i))));
  // The skin of the fall's models and the explosion's animated fireball.
  m.push_back(texture_material("FALLSKIN", 2, 32, 32, texture_panels(32, 32, RAMP_METAL, u32(n) + 40)));
  m.push_back(sprite_strip("FALLBANG", FALLBANG_SIZE, FALLBANG_SIZE, 8, RAMP_RUST));
  return m;
}

std::vector<MaterialEntry> sample_stream_materials() {
  std::vector<MaterialEntry> m;
  m.push_back(texture_material("TUBE1", 2, 64, 64, texture_panels(64, 64, RAMP_WATER, 11)));
  m.push_back(texture_material("TUBE2", 2, 64, 64, texture_stripes(64, 64, RAMP_WATER, RAMP_DARK, 32)));
  m.push_back(wave_material("TUBEWAVE", 64, RAMP_WATER, 8));
  m.push_back(texture_material("HULL1", 2, 64, 64, texture_panels(64, 64, RAMP_METAL, 12)));
  return m;
}

std::vector<MaterialEntry> sample_stats_materials() {
  std::vector<MaterialEntry> m;
  // The soldiers' heads: the stripes their heads wear in play.
  m.push_back(texture_material("HEAD1", 2, 64, 64, texture_stripes(64, 64, RAMP_WARNING, RAMP_DARK, 16)));
  m.push_back(texture_material("HEAD2", 2, 32, 32, texture_bricks(32, 32, RAMP_BRICK, 22)));
  return m;
}

std::vector<std::pair<std::string, Bytes>> sample_material_files() {
  std::vector<std::pair<std::string, Bytes>> files;
  for (int n = 1; n <= 8; ++n) {
    // The directory and the file's stem together, so that level 3 gives
    // TRAVERSE/LEVEL3/LEVEL3S.MTI; the name handed to the writer is the last part of that path.
    const std::string k = std::to_string(n), dir = "TRAVERSE/LEVEL" + k + "/LEVEL" + k;
    add_traverse_file(files, n, dir + "S.MTI", material_file("LEVEL" + k + "S.MTI", sample_level_materials(n)));
  }
  for (int n = 1; n <= 5; ++n)
    files.push_back({"FALL3D/FALL3D_" + std::to_string(n) + ".MTI",
                     material_file("FALL3D_" + std::to_string(n) + ".MTI", sample_fall_materials(n))});
  files.push_back({"STREAM/STREAM.MTI", material_file("STREAM.MTI", sample_stream_materials())});
  files.push_back({"MISC/STATS.MTI", material_file("STATS.MTI", sample_stats_materials())});
  return files;
}

}  // namespace mkdata
