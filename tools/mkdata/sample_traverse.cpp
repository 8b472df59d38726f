// The level sprite bank and the traverse sound lists of the sample data.
#include "mkdata/sample_traverse.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "mkdata/sample_data.h"
#include "mkdata/sample_hero_sprites.h"
#include "mkdata/sample_level_sounds.h"
#include "mkdata/sample_specials.h"
#include "mkdata/sample_strike.h"
#include "mkdata/shape_writer.h"
#include "mkdata/sound_writer.h"
#include "shell/files/data_paths.h"

namespace mkdata {

namespace {

constexpr u8 PANEL = SYS_GREY + 4, PANEL_EDGE = SYS_GREY + 12;

// A picture of w x h pixels of one colour with an outline of another.
Bytes framed(int w, int h, u8 fill, u8 edge) {
  Bytes p(size_t(w) * h, fill);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) p[size_t(y) * w + x] = edge;
  return p;
}

NamedItem image(const char* name, int w, int h, u8 fill, u8 edge) {
  return {name, bank_image_item(w, h, framed(w, h, fill, edge))};
}

// A round mark of radius r (a hole or a target).
Bytes disc(int r, u8 colour) {
  const int n = 2 * r + 1;
  Bytes p(size_t(n) * n, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if ((x - r) * (x - r) + (y - r) * (y - r) <= r * r) p[size_t(y) * n + x] = colour;
  return p;
}

// The HUD's digit strip: ten cells of 8 x 8 pixels, digit d in cell d, each
// a 5 x 7 figure in the face colour with a shadow one pixel down and right,
// on the transparent 0 so the panel shows between the strokes.
Bytes digit_strip(u8 face, u8 shadow) {
  static const char* const figures[10][7] = {
      {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
      {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
      {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
      {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
      {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
      {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
      {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."},
      {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
      {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
      {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."},
  };
  constexpr int W = 10 * HUD_DIGIT_W;
  Bytes p(size_t(W) * HUD_DIGIT_H, 0);
  for (int d = 0; d < 10; ++d)
    for (int pass = 0; pass < 2; ++pass)  // the shadow first, the face over it
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x) {
          if (figures[d][y][x] != '#') continue;
          const int px = d * HUD_DIGIT_W + 1 + x + (pass == 0), py = y + (pass == 0);
          p[size_t(py) * W + size_t(px)] = pass == 0 ? shadow : face;
        }
  return p;
}

}  // namespace

std::vector<NamedItem> sample_traverse_sprites() {
  std::vector<NamedItem> items;
  // The sniper view: its full-screen frame, the scope and the cross-hair,
  // and its inset frames.
  for (NamedItem& item : sample_sniper_sprites()) items.push_back(std::move(item));
  // The HUD.
  items.push_back(image("SC_STAT", 96, 40, PANEL, PANEL_EDGE));
  items.push_back(image("SC_BSTAT", 96, 40, SYS_BLUE, SYS_GREY + 14));
  items.push_back(image("SNIP_RNG", 16, 200, PANEL, PANEL_EDGE));
  items.push_back(image("SNIP_WEP", 96, 48, PANEL, PANEL_EDGE));
  for (int k = 1; k <= 6; ++k) {
    const std::string n = std::to_string(k);
    items.push_back({"SNIP_L" + n, bank_image_item(24, 8, framed(24, 8, PANEL, PANEL_EDGE))});
    items.push_back({"SNIP_W" + n, bank_image_item(8, 8, framed(8, 8, SYS_TEXT, PANEL_EDGE))});
  }
  items.push_back({"SNIP_TXT", bank_image_item(10 * HUD_DIGIT_W, HUD_DIGIT_H, digit_strip(HUD_DIGIT_FACE, HUD_DIGIT_SHADOW))});
  // Aiming marks and the special weapons' symbols.
  items.push_back({"BOMBTARG", bank_payload_item(write_rle_shape(21, 21, 10, 10, disc(10, SYS_YELLOW)))});
  items.push_back(image("SW_DUM_I", 16, 16, PANEL, PANEL_EDGE));
  // The special weapons' animations.
  for (NamedItem& item : sample_special_anims()) items.push_back(std::move(item));
  // The air strike's fly-by.
  items.push_back({"X_STRIKB", anim_data(sample_strike_flyby())});
  // The hero's animations, muzzle flash, item icons and inset noise.
  for (NamedItem& item : sample_hero_sprites()) items.push_back(std::move(item));
  // Bullet holes (with the effects on, and off) and the dead hero's skull.
  items.push_back({"BHOLE", bank_image_item(7, 7, disc(3, SYS_INK))});
  items.push_back({"BHOLE2", bank_image_item(5, 5, disc(2, SYS_INK))});
  items.push_back({"SKULL", bank_image_item(33, 33, disc(16, SYS_WHITE))});
  return items;
}

std::vector<std::pair<std::string, Bytes>> sample_traverse_files() {
  std::vector<std::pair<std::string, Bytes>> files;
  add_traverse_file(files, 0, "TRAVERSE/TRAVSPRT.BNI", length_prefixed(bank_payload(sample_traverse_sprites())));
  const std::vector<SoundItem> traverse_sounds = sample_traverse_sounds();
  files.push_back({"TRAVERSE/TRAVERSE.SNI", length_prefixed(sound_list_payload("TRAVERSE.SNI", traverse_sounds))});
  files.push_back({small_traverse_path("TRAVERSE/TRAVERSE.SNI"),
                   length_prefixed(sound_list_payload("TRAVERSE.SNI", smaller_sounds(traverse_sounds)))});
  // The level's list also carries the hero's slide and board animations.
  std::vector<SoundItem> level_sounds = sample_level_sounds();
  for (NamedItem& anim : sample_hero_slide_anims()) level_sounds.push_back({anim.name, SOUND_LIST_DATA, 0, anim.bytes});
  const std::vector<SoundItem> small_sounds = smaller_sounds(level_sounds);
  for (int n = 1; n <= 8; ++n) {
    const std::string k = std::to_string(n), path = "TRAVERSE/LEVEL" + k + "/LEVEL" + k + "S.SNI";
    files.push_back({path, length_prefixed(sound_list_payload("LEVEL" + k + "S.SNI", level_sounds))});
    if (small_traverse_holds(n))
      files.push_back({small_traverse_path(path), length_prefixed(sound_list_payload("LEVEL" + k + "S.SNI", small_sounds))});
  }
  return files;
}

bool small_traverse_holds(int level_dir) {
  return std::find(LevelTable.begin(), LevelTable.begin() + 6, level_dir) != LevelTable.begin() + 6;
}

std::string small_traverse_path(const std::string& traverse_path) {
  constexpr std::string_view TRAVERSE = "TRAVERSE/";
  return "TRAVSMAL/" + traverse_path.substr(traverse_path.starts_with(TRAVERSE) ? TRAVERSE.size() : 0);
}

void add_traverse_file(std::vector<std::pair<std::string, Bytes>>& files, int level_dir, const std::string& path,
                       Bytes bytes) {
  files.push_back({path, bytes});
  if (level_dir == 0 || small_traverse_holds(level_dir)) files.push_back({small_traverse_path(path), std::move(bytes)});
}

std::vector<SoundItem> smaller_sounds(std::vector<SoundItem> sounds) {
  for (SoundItem& s : sounds) s = smaller_sound(std::move(s));
  return sounds;
}

}  // namespace mkdata
