// fuzz_seeds DIR: writes starting inputs for every harness into DIR/<name>/,
// small files made by the sample data's own writers (or the sample files
// themselves where they are small), and the inputs of faults once found.
// The committed corpora began as these; run it again when a format changes.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "level/hero/hero.h"
#include "level/traverse/traverse.h"
#include "level/saves/world_save.h"
#include "mkdata/arena_writer.h"
#include "mkdata/command_file_writer.h"
#include "mkdata/demo_writer.h"
#include "mkdata/flic_writer.h"
#include "mkdata/level_writer.h"
#include "mkdata/material_writer.h"
#include "mkdata/sample_arenas.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_data.h"
#include "mkdata/sample_levels.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sound_writer.h"
#include "mkdata/writers.h"
#include "render/gif.h"
#include "shell/bytes.h"
#include "shell/files/data_paths.h"
#include "shell/files/file_io.h"
#include "shell/saves/save_file.h"
#include "shell/saves/save_game.h"
#include "shell/shell_state.h"

namespace {

using mkdata::Bytes;

// Set once by main before the first seed function runs and read only by put. It is absolute, so
// where a seed lands does not depend on the working directory at the time of the write.
std::string out_dir;

// Writes one seed to DIR/target/name, as in DIR/gif/picture_5x3.gif. A failed write ends the
// program with status 1, so a run that returns 0 has written its whole set.
void put(const std::string& target, const std::string& name, std::span<const u8> bytes) {
  if (!mkdata::write_file(out_dir + "/" + target + "/" + name, bytes)) {
    std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
    std::exit(1);
  }
}

// A repeating ramp of 37 values, the same on each run: with the default start, 64 to 100 and then
// 64 again. As 37 is no multiple of the picture widths used here, neighbouring rows differ: in a
// 16-wide picture row 0 starts at 64 and row 1 at 80.
Bytes pixels(size_t n, u8 first = 64) {
  Bytes p(n);
  for (size_t i = 0; i < n; ++i) p[i] = u8(first + i % 37);
  return p;
}

Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

// Returns a copy, so a caller may pass a temporary list. A name that is not in the list ends the
// program rather than giving an empty seed.
Bytes sample_file(const std::vector<std::pair<std::string, Bytes>>& files, const std::string& name) {
  for (const auto& [n, bytes] : files)
    if (n == name) return bytes;
  std::fprintf(stderr, "fuzz_seeds: no sample file %s\n", name.c_str());
  std::exit(1);
}

void gif_seeds() {
  std::array<u8, 768> palette{};
  // The cast wraps at 256: byte 37 would be 259 and is stored as 3.
  for (int i = 0; i < 768; ++i) palette[size_t(i)] = u8(i * 7);
  Bytes out;
  gif_encode(16, 8, palette, pixels(16 * 8).data(), out);
  put("gif", "picture_16x8.gif", out);
  gif_encode(5, 3, palette, pixels(15, 0).data(), out);
  put("gif", "picture_5x3.gif", out);
}

void loading_picture_seeds() {
  put("loading_picture", "picture_24x12.lbb", mkdata::palette_image(mkdata::sample_system_palette(), 24, 12, pixels(24 * 12)));
  // A fault once found: a picture without pixels stopped the program with
  // its file left open, and enough of them used up the descriptors.
  put("loading_picture", "no_pixels_0x9.lbb", mkdata::palette_image(mkdata::sample_system_palette(), 0, 9, {}));
}

// The same tone goes to every channel: for two channels each sample is pushed twice in a row,
// giving interleaved data. Any bits value other than 8 takes the 16-bit conversion, so callers
// pass 8 or 16.
Bytes short_sound(int bits, int channels, mkdata::WaveLayout layout) {
  const std::vector<i16> tone = mkdata::synth_tone(440.0, 3, 0.5);
  std::vector<i16> samples;
  for (i16 s : tone)
    for (int c = 0; c < channels; ++c) samples.push_back(s);
  const Bytes data = bits == 8 ? mkdata::pcm8_bytes(samples) : mkdata::pcm16_bytes(samples);
  return mkdata::wave_image({bits, channels, 11025}, data, layout);
}

void wave_seeds() {
  put("wave", "mono16_fmt16.wav", short_sound(16, 1, mkdata::WaveLayout::fmt16));
  put("wave", "stereo8_fmt18.wav", short_sound(8, 2, mkdata::WaveLayout::fmt18));
  put("wave", "mono8_fact.wav", short_sound(8, 1, mkdata::WaveLayout::fmt18_fact));
}

void language_seeds() {
  mkdata::PropFont font{};
  // Only every third code from 32 to 125 gets a glyph. Text drawn with this font therefore meets
  // both kinds: in "Text" the e (101) has one, while the T (84) and the x (120) have none.
  for (int c = 32; c < 127; c += 3) font[size_t(c)] = mkdata::PropGlyph{3, 1, 2, Bytes(5 * 2, 33)};
  mkdata::F8Font f8{};
  f8['A'] = {0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0, 0};
  // ERR_M1 and BADEXE, which fuzz_language also looks up, are left out, so that its fallback text
  // is asked for as well. SV_FAIL holds a %s, a doubled percent sign and a backslash followed by
  // n, not a line break.
  const std::vector<mkdata::NamedItem> entries = {
      {"SYS_PAL", Bytes(768, 40)},
      {"F8", mkdata::f8_resource(f8)},
      {"FONTSML", mkdata::prop_font_resource(font)},
      {"FONTBIG", mkdata::prop_font_resource(font)},
      {"OPT1", mkdata::text_resource("Options")},
      {"LOAD_MSG", mkdata::text_resource("Loading")},
      {"SV_FAIL", mkdata::text_resource("Cannot save %s\\nfor 100%% sure")},
  };
  put("language", "small.fti", mkdata::length_prefixed(mkdata::font_table_payload(entries)));
}

void config_seeds() {
  put("config", "sample.cfg", text(mkdata::sample_config("/data/zul")));
  // A partial file with varied value forms: a comment line, a negative fraction, a whole number
  // for a scale, a word for a switch, a hexadecimal number and a key in lower case.
  put("config", "floats.cfg",
      text("; scales\nMouseWXScale = 2.5\nMouseWYScale = -0.25\nMouseWZScale = 120\nMouseWAxesMap = AGB\n"
           "MouseOn = TRUE\nSoundID = 0x220\nhduse = 0\n"));
}

// Two boxes stacked along the third axis: the body spans 0 to 2 and the head 2 to 3, so they meet
// at 2.
Bytes box_model_bytes() {
  return mkdata::model_data(mkdata::box_model({"STRIPE1"},
                                              {mkdata::box_part("BODY", {-1, -1, 0}, {1, 1, 2}, 0),
                                               mkdata::box_part("XG1_HEAD", {-0.5f, -0.5f, 2}, {0.5f, 0.5f, 3}, -9)},
                                              {{0, 0, 1}, {0, 1, 2}}));
}

void bank_seeds() {
  // Four different kinds of item in one bank. fuzz_bank takes each entry both as a picture and as
  // a payload, so each of these calls meets items made for it and items that are not.
  const std::vector<mkdata::NamedItem> items = {
      {"PICTURE", mkdata::bank_image_item(8, 4, pixels(32))},
      {"WORDS", mkdata::bank_payload_item(pixels(12), 7)},
      {"MODEL", box_model_bytes()},
      {"SOUND", short_sound(16, 1, mkdata::WaveLayout::fmt16)},
  };
  put("bank", "four_items.bni", mkdata::length_prefixed(mkdata::bank_payload(items)));
}

// Two sounds that differ in bit depth, channels, header layout and looping. The list is built anew
// on each call, so callers may append to their copy.
std::vector<mkdata::SoundItem> two_sounds() {
  return {{"TONE", 0, 32767, short_sound(16, 1, mkdata::WaveLayout::fmt16)},
          {"LOOP", mkdata::SOUND_LOOP, 20000, short_sound(8, 2, mkdata::WaveLayout::fmt18)}};
}

void sound_list_seeds() {
  std::vector<mkdata::SoundItem> items = two_sounds();
  // An item that is no wave: 16 plain bytes, marked 0x8000 like the arena blocks in
  // sound_bank_seeds.
  items.push_back({"XGWALK", 0x8000, 0, Bytes(16, 3)});
  put("sound_list", "two_sounds_and_data.sni",
      mkdata::length_prefixed(mkdata::sound_list_payload("FUZZ.SNI", items)));
}

void sound_bank_seeds() {
  std::vector<mkdata::SoundItem> items = two_sounds();
  for (const mkdata::SampleArena& a : mkdata::sample_arenas(3))
    if (!a.main) items.push_back({a.name, 0x8000, 0, mkdata::arena_block_bytes(mkdata::sample_arena_geometry(a))});
  put("sound_bank", "link_arena_and_sounds.sni", mkdata::sound_bank_file("LEVEL3O.SNI", items));
}

void material_seeds() {
  // Three 8 x 8 pictures whose ramps start at 64, 90 and 120. Every pixel rises by 26 and then by
  // 30, so no pixel stays the same from one frame to the next.
  const std::vector<std::vector<u8>> frames = {pixels(64, 64), pixels(64, 90), pixels(64, 120)};
  // The texture itself holds frame 0, and the delta animation built from all three frames follows
  // it. The flag 0x10000 is set on the two materials here that have more than one frame.
  mkdata::MaterialEntry animated = mkdata::texture_material("WAVE", 0x10000 | 2, 8, 8, frames[0]);
  animated.texture.frames = 3;
  animated.texture.after = mkdata::delta_animation(frames, 1.5f);
  // The other way to hold frames: the second one follows as 16 whole pixels, with no delta data.
  mkdata::MaterialEntry sprite = mkdata::texture_material("SPRITE", 0x10000 | 1, 4, 4, pixels(16));
  sprite.texture.frames = 2;
  sprite.texture.after = pixels(16, 100);
  const std::vector<mkdata::MaterialEntry> entries = {
      mkdata::plain_material("FLAT", 70),
      mkdata::texture_material("KEYED", 1, 8, 8, pixels(64), 4.0f, 9.0f),
      mkdata::texture_material("WRAP", 2, 16, 4, pixels(64)),
      animated,
      sprite,
  };
  // FUZZ.MTI is also the name that fuzz_material hands to the loader.
  put("material", "four_materials.mti", mkdata::material_file("FUZZ.MTI", entries));
}

// The level's own files of the sample data.
void level_seeds() {
  std::string error;
  const auto commands = mkdata::sample_command_files(error);
  // The writer reports failure through this string, so it is checked before the files are used.
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
    std::exit(1);
  }
  put("command_file", "sample_level3.cmi", sample_file(commands, "TRAVERSE/LEVEL3/LEVEL3.CMI"));
  put("overlay", "sample_level3.mto", sample_file(mkdata::sample_arena_files(), "TRAVERSE/LEVEL3/LEVEL3O.MTO"));
  for (const mkdata::SampleArena& a : mkdata::sample_arenas(3))
    if (a.name == "ROOM1") put("arena", "sample_room1.block", mkdata::arena_block_bytes(mkdata::sample_arena_geometry(a)));

  // The level data with a small sky, and the faults of numbers that are none.
  mkdata::LevelFile level = mkdata::sample_level(3);
  level.panorama_width = 16;
  level.panorama_height = 4;
  level.second_fill_a = 0;
  // The size goes with the numbers set above: (16 + 4) x 4 is 80 bytes, more than the 64 of a bare
  // 16 x 4 picture.
  level.sky = pixels(size_t(16 + 4) * 4);
  put("level_data", "sample_level3_small_sky.dti", mkdata::level_data_file(level));
  // Every ordered comparison with a NaN is false, so a check such as x < low || x > high lets one
  // through; an infinity does fail such a check against finite limits.
  const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
  // Each variant starts again from the good level, so each file carries exactly one bad number and
  // a failure points to its cause.
  mkdata::LevelFile broken = level;
  broken.start_pos[0] = nan;
  put("level_data", "start_x_nan.dti", mkdata::level_data_file(broken));
  broken = level;
  broken.start_pos[2] = -inf;
  put("level_data", "start_z_infinite.dti", mkdata::level_data_file(broken));
  broken = level;
  broken.start_heading = inf;
  put("level_data", "start_heading_infinite.dti", mkdata::level_data_file(broken));
  // warps[0] and back() need at least one warp; without any, these two seeds are simply not
  // written. With a single warp both change the same one.
  if (!level.warps.empty()) {
    broken = level;
    broken.warps[0].pos[1] = nan;
    put("level_data", "warp_y_nan.dti", mkdata::level_data_file(broken));
    broken = level;
    broken.warps.back().heading = nan;
    put("level_data", "warp_heading_nan.dti", mkdata::level_data_file(broken));
  }
}

void flic_seeds() {
  std::array<u8, 768> palette{};
  // The mask keeps each colour value within 0 to 63: byte 13 would be 65 and becomes 1.
  for (int i = 0; i < 768; ++i) palette[size_t(i)] = u8((i * 5) & 63);
  std::vector<mkdata::FlicFrame> frames;
  for (int f = 0; f < 3; ++f) {
    Bytes p = pixels(16 * 8, u8(f * 11));
    // Only the first frame brings a palette; the later ones carry none. Their pixels start 11
    // higher each time, so every pixel changes between frames.
    frames.push_back({p, f == 0 ? std::optional(palette) : std::nullopt});
  }
  put("flic", "three_frames.flc", mkdata::write_flic(mkdata::FlicKind::flc, 16, 8, 50, frames));
  put("flic", "three_frames.fli", mkdata::write_flic(mkdata::FlicKind::fli, 16, 8, 4, frames));
}

void movie_seeds() { put("movie", "sample_three_frames.mve", mkdata::sample_movie(3)); }

// Recordings are stored in the form fuzz::plain gives, since fuzz_demo passes its input through
// fuzz::sealed before opening it.
void demo_seeds() {
  for (const auto& [name, bytes] : mkdata::sample_demo_files())
    if (name.ends_with(".DEM")) put("demo", "sample_briefing.dem", fuzz::plain(bytes));
  mkdata::DemoRecording traverse;
  traverse.game = {3, 2, 0, 100, 0, 0};
  // Key 200 is down in frames 0 to 3 and key 57 in frames 4 to 7.
  for (int f = 0; f < 8; ++f) traverse.frames.push_back({mkdata::demo_keys({f < 4 ? 200 : 57}), 4});
  put("demo", "level3_walk.dem", fuzz::plain(mkdata::demo_file(traverse)));
  // A fault once found: a recording whose Esc opens the abort screen, which
  // keeps a copy of the palette while it is open. Played twice in a row,
  // the second input opens the screen again after the first input's
  // clean-up.
  mkdata::DemoRecording abort;
  abort.game = {3, 2, 0, 100, 0, 0};
  // The key is down in frame 3 alone; the other frames have no key words set. Both files below get
  // the same bytes, so removing duplicates from the corpus would lose the repeated run.
  for (int f = 0; f < 8; ++f) abort.frames.push_back({f == 3 ? mkdata::demo_keys({1}) : std::array<u32, 4>{}, 4});
  for (const char* name : {"abort_open_1.dem", "abort_open_2.dem"}) put("demo", name, fuzz::plain(mkdata::demo_file(abort)));
}

// Saves made by the game itself from the sample level, and the faults found
// in saves: a camera packet whose zoom is 0, and a full one whose projection
// words are 0.
void save_seeds() {
  // Unlike the other seeds, these come from a level that is really played, so the set-up, the
  // sample files and the level services must be in place before traverse_load.
  fuzz::init();
  fuzz::write_sample_data();
  fuzz::level_services();
  shell.level_number = 2;
  hero_play.health = 100;
  if (!fuzz::survive([] {
        traverse_load(0);
        for (int i = 0; i < 10; ++i) traverse_frame();
      })) {
    std::fprintf(stderr, "fuzz_seeds: the sample level did not load\n");
    std::exit(1);
  }
  std::array<u8, THUMB_SIZE> thumb{};
  const std::string path = save_dir_path("SEED.SAV");
  // Saves the running game, 1 as a level start and 0 as a snapshot, then reads the file back and
  // returns its plain form. Each call uses the same SEED.SAV, so the returned bytes are what to
  // keep.
  auto saved = [&](int level_start) {
    if (!save_game(path, thumb, level_start)) {
      std::fprintf(stderr, "fuzz_seeds: the save was not written\n");
      std::exit(1);
    }
    FILE* f = std::fopen(host_path(path).c_str(), "rb");
    Bytes bytes;
    // c is an int so that a byte of 0xFF is not taken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(u8(c));
    std::fclose(f);
    return fuzz::plain(bytes);
  };
  put("save", "level3_start.sav", saved(1));
  const Bytes snapshot = saved(0);
  put("save", "level3_snapshot.sav", snapshot);

  // The camera packet: its zoom, and the projection factors a full packet
  // carries after its 200 bytes.
  size_t at = SAVE_HEADER_SIZE;
  // Steps from packet to packet: four id bytes, then a little-endian length at offset 4, then that
  // many payload bytes. The size test comes first, so the id is never compared past the end.
  while (at + PACKET_HEADER_SIZE <= snapshot.size() && std::memcmp(snapshot.data() + at, "CAME", 4) != 0)
    at += PACKET_HEADER_SIZE + get_u32le(snapshot.data() + at + 4);
  // Catches both a walk that ran off the end without finding CAME and a camera packet that is cut
  // short.
  if (at + PACKET_HEADER_SIZE + CAMERA_PACKET_SIZE > snapshot.size()) {
    std::fprintf(stderr, "fuzz_seeds: no camera packet\n");
    std::exit(1);
  }
  const size_t payload = at + PACKET_HEADER_SIZE;
  // Counted from the start of the packet's payload, not of its header; it must follow the camera
  // packet's layout.
  constexpr size_t ZOOM_AT = 48;
  Bytes zoom_zero = snapshot;
  put_f32le(zoom_zero.data() + payload + ZOOM_AT, 0.0f);
  put("save", "camera_zoom_zero.sav", zoom_zero);
  Bytes full = snapshot;
  // The length and the inserted bytes must change together, or a reader would look for the next
  // packet header in the wrong place. The zeros go in after the existing payload, so at and
  // payload still hold.
  put_u32le(full.data() + at + 4, u32(CAMERA_PACKET_SIZE_FULL));
  full.insert(full.begin() + std::ptrdiff_t(payload + CAMERA_PACKET_SIZE), CAMERA_PACKET_SIZE_FULL - CAMERA_PACKET_SIZE,
              0);
  put("save", "camera_projection_zero.sav", full);
  fuzz::survive(traverse_free);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  // Must come before the first seed function, as put builds every path from it.
  out_dir = std::filesystem::absolute(argv[1]).string();
  gif_seeds();
  loading_picture_seeds();
  wave_seeds();
  language_seeds();
  config_seeds();
  bank_seeds();
  sound_list_seeds();
  sound_bank_seeds();
  material_seeds();
  level_seeds();
  flic_seeds();
  movie_seeds();
  demo_seeds();
  save_seeds();
  return 0;
}
