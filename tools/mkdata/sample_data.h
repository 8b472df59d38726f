// The sample data set: our own files in the game's formats, written by
// mkdata into a data directory. Other parts of the set add their files
// through the same entry points.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "mkdata/picture_art.h"
#include "mkdata/sound_writer.h"
#include "mkdata/writers.h"

namespace mkdata {

// Colours of the system palette, the 64 entries every screen shares, and
// the static colours at the top. Entries 0-9 and 246-255 hold the 20 static
// colours of an 8-bit desktop in every palette of the set, since a window
// shows the desktop's colours there whatever the game's palette says: the
// game's own bars, frames and marks drawn in 1-9 look the same either way.
// The data draws nothing of its own in those entries: a screen whose palette
// the game makes from the 64 system colours shows black above them.
enum SystemColour : u8 {
  SYS_BLACK = 0,
  SYS_TEXT = 10,    // typed text
  SYS_GRID = 14,    // cell outlines
  SYS_BACKDROP = 16,
  SYS_GREY = 17,    // 17..31: a grey ramp, dark to light
  SYS_INK = SYS_GREY,  // near black for outlines and shadows (0 is transparent)
  SYS_FACE = 32,    // 32..47: the big font's face, light to deep
  SYS_SMALL = 48,   // the small font's face
  SYS_KEYCAP = 49,  // key-cap outline
  SYS_KEYCAP_FILL = 50,
  SYS_BLUE = 51,    // 51..55: blues, dark to light
  SYS_OUTLINE = 56, // the big font's outline
  SYS_STATS_BAR = 63,
  SYS_YELLOW = SYS_FACE + 8,
  SYS_WHITE = SYS_GREY + 14,  // the grey ramp's lightest
};
// The 20 static colours into entries 0-9 and 246-255 of a palette.
void put_static_colours(Palette& p);

// 256 colours: the 64 system colours and the static colours, black between.
Palette sample_system_palette();
// A picture palette: the system colours in 0..63 (so text and pointer stay
// readable over the picture), the picture's own ramps in 64..245 and the
// static colours above.
constexpr int PICTURE_ACCENT = 224, PICTURE_ACCENT_COLOURS = 21;  // 224..244
constexpr int PICTURE_SHADOW = 245;  // the titles' shadow, near black
struct PictureTheme {
  u8 sky_top[3], sky_bottom[3];  // 64..127
  u8 disc_light[3], disc_dark[3];  // 128..191
  u8 grid_near[3], grid_far[3];  // 192..223
  u8 accent_light[3], accent_dark[3];  // 224..244
};
Palette picture_palette(const PictureTheme& theme);

F8Font sample_f8_font(std::string& error);
PropFont sample_small_font(std::string& error);
PropFont sample_big_font(std::string& error);

// Every text the game looks up, in plain English.
std::vector<NamedItem> sample_texts();
// MISC\ZULFONT.FTI: the fonts, the system palette and the texts.
std::vector<NamedItem> sample_language_file(std::string& error);

// A 600 x 360 picture of the front end, in colours 64..255: one of three
// scenes with the title at title_x; `in_the_sky` draws over the sky and the
// stars, behind the planet, the ground and the title.
std::vector<u8> front_end_picture(int variant, int title_x = 40, const std::function<void(Picture&)>& in_the_sky = {});
// MISC\OPTIONS.BNI: the front end's pictures.
std::vector<NamedItem> sample_options_bank();
// MISC\VUDA_001.GIF (a title card) and VUDA_002.GIF: the backdrops that take
// turns with the default one while the title menu waits.
Bytes sample_title_backdrop(int number);
// MISC\FLIC\ZUL12.FLC: the title menu's backdrop movie; its last frame is
// the default backdrop picture.
Bytes sample_options_movie();
// MISC\FLIC\TOLVA.FLC and OXU.FLC: the logo movies of the start-up sequence.
Bytes sample_logo_tolva();
Bytes sample_logo_oxu();
// The row of OXU.FLC's picture (600 x 360) whose every other pixel its last
// two frames light: a dotted rule under the name.
constexpr int OXU_RULE_Y = 250;
// The ARROW pointer entry of the language file.
Bytes sample_arrow();
// MISC\LOAD_<n>.LBB for a level directory number, showing the number the
// campaign gives that level.
Bytes sample_loading_picture(int level_dir);

// SND_PUSH of the language file: the menu click.
Bytes sample_click_sound();
// MAINSONG of the options bank: the front end's music loop.
Bytes sample_main_song();
// MISC\ZULSOUND.SNI: the sound screen's music (OPTSONG) and button (OPTBUTT).
std::vector<SoundItem> sample_option_sounds();

// MISC\FLIC\ZULBZK.MVE: the closing movie, `frames` frames at 67 ms.
// `uses` (when given) receives how often its frames of the third coding
// used each block code and layout (MveBlockEncoder::uses).
constexpr int SAMPLE_MOVIE_FRAMES = 45;
constexpr int SAMPLE_MOVIE_WIDTH = 320, SAMPLE_MOVIE_HEIGHT = 200;
Bytes sample_movie(int frames = SAMPLE_MOVIE_FRAMES, std::array<std::array<u32, 4>, 16>* uses = nullptr);
// Frame k of the closing movie: SAMPLE_MOVIE_WIDTH x SAMPLE_MOVIE_HEIGHT
// colour indices.
std::vector<u8> sample_movie_picture(int k);

// MISC\STATS.BNI: the sounds, pictures, palette and head model of the
// screens between levels.
std::vector<NamedItem> sample_stats_bank();
// MISC\FLIC\ZULEND.FLC: the finish sequence's animation, `frames` frames
// of 600 x 360 (long enough for every sound cue and the white flash).
constexpr int SAMPLE_FINISH_FRAMES = 300;
Bytes sample_finish_animation(int frames = SAMPLE_FINISH_FRAMES);
// MISC\FINISH.BNI: its five sounds EXPLODE1, DROP, FLYBY, ENDEXP, DOGSHIP.
std::vector<NamedItem> sample_finish_bank();
// The sniper scope of the level sprite bank: the full-screen frame
// "SNIPERS1" (640 x 480 pixels), the scope overlay "SNIPERS2" (a screen
// picture) and the cross-hair "CROSS" (a shape), in the system colours.
std::vector<u8> sample_sniper_frame();
std::vector<u8> sample_scope_picture();
std::vector<u8> sample_cross();
std::vector<NamedItem> sample_sniper_sprites();

// STREAM\STREAM.BNI: the stream level's pictures, upper palette, sounds
// and the HUD's pictures.
std::vector<NamedItem> sample_stream_bank();

// ZUL.CFG naming `data_dir` as both data folders (the sample set names ".").
std::string sample_config(const std::string& data_dir);

// Writes the whole set into `dir`; false with a message on failure.
bool write_sample_data(const std::string& dir, std::string& error);

}  // namespace mkdata
