// The free fall's bank and sound list in the sample data.
#include "mkdata/sample_fall.h"

#include <cmath>

#include "mkdata/anim_writer.h"
#include "mkdata/command_file_writer.h"
#include "mkdata/sample_data.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sample_traverse.h"
#include "mkdata/sound_writer.h"

namespace mkdata {

namespace {

constexpr WaveFormat kEffect{16, 1, 22050};
constexpr int SPACE_W = 600, SPACE_H = 360;
constexpr int ZOOM_FRAMES = 16;
constexpr int ZOOM_RECORDS = 180;
constexpr int PICKUP_RECORD = 12;

Bytes tone(f64 hz, int milliseconds, f64 level = 0.5) {
  return wave_image(kEffect, pcm16_bytes(synth_tone(hz, milliseconds, level)));
}

// A disc of radius r shaded from `centre` at its middle to `edge` at its
// rim (colour 0 outside).
Bytes shaded_disc(int r, int centre, int edge) {
  const int n = 2 * r + 1;
  Bytes p(size_t(n) * n, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const f64 d = std::sqrt(f64((x - r) * (x - r) + (y - r) * (y - r))) / r;
      if (d <= 1.0) p[size_t(y) * n + x] = u8(std::lround(centre + (edge - centre) * d));
    }
  return p;
}

// Black space with a scatter of grey stars.
Bytes space_picture() {
  Bytes p(size_t(SPACE_W) * SPACE_H, SYS_BLACK);
  u32 seed = 12345;
  for (int k = 0; k < 700; ++k) {
    seed = seed * 1103515245u + 12345u;
    const u32 at = (seed >> 8) % u32(p.size());
    p[at] = u8(RAMP_METAL.base + (seed >> 4) % RAMP_METAL.shades);
  }
  return p;
}

// The earth: a blue disc with green land in bands.
Bytes earth_picture(int r) {
  Bytes p = shaded_disc(r, RAMP_WATER.base + RAMP_WATER.shades - 1, RAMP_WATER.base + 2);
  const int n = 2 * r + 1;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      u8& c = p[size_t(y) * n + x];
      if (c && ((x / 9 + y / 13) % 5 == 0)) c = u8(RAMP_SLIME.base + (x + y) % RAMP_SLIME.shades);
    }
  return p;
}

// A zoom run list: every line record shades a band at each side of the
// view, the shade rising towards the edges; the bands breathe with the
// frame so the rush of the fall seems to stream outwards.
Bytes zoom_list(int frame) {
  ByteWriter w;
  for (int k = 0; k < ZOOM_RECORDS; ++k) {
    const int dy = std::abs(2 * k - ZOOM_RECORDS);  // 0 at the middle row, 180 at the top and bottom
    const int band = 8 + dy / 24 + (frame + k / 8) % 4;  // groups of 4 pixels
    const int middle = 150 - 2 * band;
    auto shades = [&](bool left) {
      w.u32_(u32(band));
      for (int g = 0; g < band; ++g) {
        const int from_edge = left ? g : band - 1 - g;
        const u8 shade = u8(std::max(1, 12 - from_edge));
        for (int i = 0; i < 4; ++i) w.u8_(shade);
      }
    };
    shades(true);
    w.u32_(u32(middle));
    shades(false);
  }
  return w.out;
}

Bytes pickup_list(int level_dir) {
  Bytes list;
  for (const std::string& name : sample_fall_pickups(level_dir)) {
    Bytes record(PICKUP_RECORD, 0);
    for (size_t i = 0; i < name.size() && i + 1 < PICKUP_RECORD; ++i) record[i] = u8(name[i]);
    list.insert(list.end(), record.begin(), record.end());
  }
  list.resize(list.size() + PICKUP_RECORD, 0);  // the closing record
  return list;
}

ModelSource one_box(const char* material, std::array<f32, 3> lo, std::array<f32, 3> hi, bool named) {
  ModelSource m = box_model({material}, {box_part(named ? "BODY" : "", lo, hi, 0)});
  m.named = named;
  return m;
}

// The hero: a body with two arms spread as he falls.
ModelSource hero_model() {
  return box_model({"FALLSKIN"}, {box_part("BODY", {-1.0f, -0.6f, -2.0f}, {1.0f, 0.6f, 2.0f}, 0),
                                  box_part("ARM_L", {-3.0f, -0.3f, 0.8f}, {-1.0f, 0.3f, 1.4f}, 0),
                                  box_part("ARM_R", {1.0f, -0.3f, 0.8f}, {3.0f, 0.3f, 1.4f}, 0)});
}

// Arms that flap a little: a matrix track a part, the arms' ends lifting,
// `rate` frames a second.
AnimSource flap(const ModelSource& model, int frames, f32 lift, f32 rate) {
  return posed_anim(model, frames, rate, [frames, lift](const std::string& part, int k) -> Matrix12 {
    const f32 z = part == "BODY" ? 0.0f : lift * f32(std::sin(6.283185307179586 * k / frames));
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, z};
  });
}

}  // namespace

std::vector<std::string> sample_fall_pickups(int level_dir) {
  switch (level_dir) {
    case 1: return {"SW_H25", "SW_GATT", "SW_HGREN"};
    case 2: return {"SW_H50", "SW_SGREN", "SW_DUMMY", "SW_H25"};
    case 3: return {"SW_H100", "SW_HOME", "SW_THUMP", "SW_LGREN"};
    case 4: return {"SW_H150", "SW_INTER", "SW_HBOMB", "SW_H50", "SW_TWIST"};
    default: return {"SW_H100", "SW_BONES", "SW_H01", "SW_SHOT", "SW_KEY"};
  }
}

std::vector<NamedItem> sample_fall_bank() {
  std::vector<NamedItem> items;
  const Palette pal = sample_level_palette();
  items.push_back({"SPACEPAL", Bytes(pal.begin(), pal.end())});
  items.push_back({"SPACE", bank_image_item(SPACE_W, SPACE_H, space_picture())});
  items.push_back({"MOON", bank_image_item(41, 41, shaded_disc(20, RAMP_METAL.base + 20, RAMP_METAL.base + 4))});
  items.push_back({"EARTH", bank_image_item(161, 161, earth_picture(80))});
  items.push_back({"PICK", bank_image_item(9, 9, shaded_disc(4, RAMP_WARNING.base + 15, RAMP_WARNING.base + 6))});
  // The flares blend through the colour table their pixel picks: small values.
  for (int k = 1; k <= 4; ++k)
    items.push_back({"FLARE" + std::to_string(k), bank_image_item(4 * k + 1, 4 * k + 1, shaded_disc(2 * k, 8, 1))});
  items.push_back({"BANG", bank_image_item(17, 17, shaded_disc(8, RAMP_RUST.base + 15, RAMP_RUST.base))});
  items.push_back({"SKULL", bank_image_item(33, 33, shaded_disc(16, SYS_GREY + 14, SYS_GREY + 6))});
  for (int n = 1; n <= 5; ++n) {
    Palette level = pal;
    level[0] = level[1] = level[2] = u8(10 * n);  // cleared by the loader
    items.push_back({"FALLP" + std::to_string(n), Bytes(level.begin(), level.end())});
    items.push_back({"FALLPU_" + std::to_string(n), pickup_list(n)});
  }
  for (int f = 0; f < ZOOM_FRAMES; ++f) {
    char name[16];
    std::snprintf(name, sizeof name, "ZOOM%4.4d", f);
    items.push_back({name, zoom_list(f)});
  }
  // The models: the hero, the missile, the parachute, the dog, the power-ups
  // and the explosion (its material animated).
  const ModelSource hero = hero_model();
  items.push_back({"VEXO", model_data(hero)});
  items.push_back({"MISSILE", model_data(one_box("FALLSKIN", {-0.3f, -1.5f, -0.3f}, {0.3f, 1.5f, 0.3f}, true))});
  items.push_back({"CHUTE", model_data(one_box("FALLSKIN", {-3.0f, -3.0f, 4.0f}, {3.0f, 3.0f, 4.5f}, true))});
  const ModelSource dog = one_box("FALLSKIN", {-1.5f, -0.8f, -0.8f}, {1.5f, 0.8f, 0.8f}, true);
  items.push_back({"BONES", model_data(dog)});
  for (const char* name : {"SW_BONES", "SW_GATT", "SW_HGREN", "SW_HBOMB", "SW_HOME", "SW_LGREN", "SW_SGREN", "SW_SHOT",
                           "SW_H01", "SW_H25", "SW_H50", "SW_H100", "SW_KEY"})
    items.push_back({name, model_data(one_box("FALLSKIN", {-1, -1, -1}, {1, 1, 1}, false))});
  for (const char* name : {"SW_DUMMY", "SW_H150", "SW_THUMP", "SW_TWIST", "SW_INTER"})
    items.push_back({name, model_data(one_box("FALLSKIN", {-1, -1, -1}, {1, 1, 1}, true))});
  items.push_back({"EXPLODE", model_data(skinned_box("FALLBANG", {-2, -2, -2}, {2, 2, 2}, FALLBANG_SIZE))});
  items.push_back({"VEXOANIM", bank_payload_item(anim_data(flap(hero, 8, 0.4f, 10.0f)))});
  items.push_back({"VEXO_HIT", bank_payload_item(anim_data(flap(hero, 6, 1.2f, 12.0f)))});
  // The dog tumbles round as it falls.
  items.push_back({"BONESANM", bank_payload_item(anim_data(posed_anim(dog, 8, 6.0f, [](const std::string&, int k) {
                     return turn_z(45.0 * k);
                   })))});
  // The HUD's pictures, the item icons and the dummy's icon, as the
  // traverse level's sprite bank has them.
  for (NamedItem& item : sample_traverse_sprites()) {
    const std::string& n = item.name;
    if (n.starts_with("SC_") || n.starts_with("SNIP_") || n == "PICKUPS" || n == "SW_DUM_I")
      items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::pair<std::string, Bytes>> sample_fall_files() {
  std::vector<std::pair<std::string, Bytes>> files;
  files.push_back({"FALL3D/FALL3D.BNI", length_prefixed(bank_payload(sample_fall_bank()))});
  std::vector<SoundItem> sounds = {
      {"WINDLOOP", 0, 32767, tone(90.0, 1000, 0.3)}, {"C_GRIND", 0, 32767, tone(60.0, 800, 0.4)},
      {"BONES", 0, 32767, tone(700.0, 200)},        {"EXPLODE1", 0, 32767, tone(80.0, 400)},
      {"EXPLODE2", 0, 32767, tone(70.0, 450)},      {"R_START", 0, 32767, tone(200.0, 300)},
      {"R_MOVE", 0, 32767, tone(240.0, 150)},       {"M_PASS", 0, 32767, tone(900.0, 250)},
      {"M_LNCH", 0, 32767, tone(400.0, 250)},       {"P_CHUTE", 0, 32767, tone(500.0, 150)},
      {"P_COLL", 0, 32767, tone(1200.0, 120)},      {"P_FALL", 0, 32767, tone(300.0, 200)},
      {"V_FINISH", 0, 32767, tone(440.0, 400)},     {"V_SEEN", 0, 32767, tone(330.0, 300)},
  };
  for (int k = 1; k <= 7; ++k) sounds.push_back({"V_HIT" + std::to_string(k), 0, 32767, tone(150.0 + 20 * k, 200)});
  for (int k = 1; k <= 2; ++k) sounds.push_back({"V_COLL" + std::to_string(k), 0, 32767, tone(600.0 + 100 * k, 200)});
  files.push_back({"FALL3D/FALL3D.SNI", length_prefixed(sound_list_payload("FALL3D.SNI", sounds))});
  return files;
}

}  // namespace mkdata
