// MISC\STATS.BNI of the sample data: the sounds, pictures, palette and head
// model of the screens between levels.
#include <algorithm>
#include <string>

#include "mkdata/command_file_writer.h"
#include "mkdata/picture_art.h"
#include "mkdata/sample_data.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sound_writer.h"

namespace mkdata {

namespace {

constexpr int kW = 600, kH = 360;
constexpr WaveFormat kEffect{16, 1, 22050};

Bytes tone(f64 hz, int milliseconds) { return wave_image(kEffect, pcm16_bytes(synth_tone(hz, milliseconds, 0.5))); }

// The heads' texture is drawn in the level palette's warning and dark
// ramps, as the soldiers' heads are. One program shows the page through
// PAL, the other through the palette of the picture shown before it (the
// debriefing's map), so both carry those ramps.
void put_head_colours(Palette& p) {
  const Palette level = sample_level_palette();
  for (const Ramp& r : {RAMP_WARNING, RAMP_DARK})
    std::copy_n(level.begin() + 3 * r.base, 3 * r.shades, p.begin() + 3 * r.base);
}

// A level's map: a grid under a dark sky with the level's number.
Bytes level_map(int level) {
  Picture p(kW, kH);
  sky(p, 40);
  grid(p, 40);
  title(p, title_font(), "MAP " + std::to_string(level), 40, 340 - 2 * 28, 2);
  Palette palette = theme_palette(level % 3);
  put_head_colours(palette);
  return palette_image(palette, kW, kH, p.px);
}

}  // namespace

std::vector<NamedItem> sample_stats_bank() {
  std::vector<NamedItem> items;
  items.push_back({"CGUN", tone(180.0, 120)});
  items.push_back({"SNIPER", tone(900.0, 90)});
  items.push_back({"RICO1", tone(2400.0, 60)});
  items.push_back({"RICO2", tone(2800.0, 60)});
  items.push_back({"RICO3", tone(3200.0, 60)});
  items.push_back({"ALDIE", tone(300.0, 150)});
  items.push_back({"XGHEAD1", tone(500.0, 80)});
  items.push_back({"XGHEAD2", tone(600.0, 80)});
  items.push_back({"TELETYPE", wave_image(kEffect, pcm16_bytes(synth_click(15)))});
  items.push_back({"L1_INTRM", palette_image(theme_palette(2), kW, kH, front_end_picture(2))});
  for (int level = 1; level <= 6; ++level) {
    std::string name = "L";
    name += std::to_string(level);
    name += "_MAP";
    items.push_back({name, level_map(level)});
  }
  Palette pal = theme_palette(0);
  put_head_colours(pal);
  items.push_back({"PAL", Bytes(pal.begin(), pal.end())});
  const ModelSource head = box_model({"HEAD1"}, {box_part("XG1_HEAD", {-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}, 0)});
  items.push_back({"XGHEAD", model_data(head)});
  return items;
}

}  // namespace mkdata
