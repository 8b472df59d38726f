// The sample data set as a whole: which file holds what, and where it goes.
#include "mkdata/sample_data.h"

#include "mkdata/demo_writer.h"
#include "mkdata/sample_backdrops.h"
#include "mkdata/sample_arenas.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_fall.h"
#include "mkdata/sample_levels.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sample_traverse.h"

#include <cstdio>
#include <filesystem>

namespace mkdata {

// The fonts are made first because they are the items that can fail; on failure the list comes
// back empty, with the reason in error.
std::vector<NamedItem> sample_language_file(std::string& error) {
  std::vector<NamedItem> items;
  const F8Font f8 = sample_f8_font(error);
  const PropFont small = sample_small_font(error);
  const PropFont big = sample_big_font(error);
  // One test serves all three fonts, as they report through the same string. It also means that a
  // message already in error on entry gives an empty list.
  if (!error.empty()) return items;
  items.push_back({"F8", f8_resource(f8)});
  items.push_back({"FONTSML", prop_font_resource(small)});
  items.push_back({"FONTBIG", prop_font_resource(big)});
  const Palette pal = sample_system_palette();
  items.push_back({"SYS_PAL", Bytes(pal.begin(), pal.end())});
  items.push_back({"ARROW", sample_arrow()});
  items.push_back({"SND_PUSH", sample_click_sound()});
  for (NamedItem& t : sample_texts()) items.push_back(std::move(t));
  return items;
}


// Both folders get the same text, put in as it is without quoting.
std::string sample_config(const std::string& data_dir) {
  return "; ZUL configuration of the sample data set\n\n"
         "cddata = " + data_dir + "\n"
         "hddata = " + data_dir + "\n"
         "hduse = 2\n";
}

bool write_sample_data(const std::string& dir, std::string& error) {
  std::error_code ec;
  const std::string root = std::filesystem::absolute(dir, ec).lexically_normal().string();
  // The first failure sticks: once error is set, put writes nothing more and the message keeps
  // naming the first file that failed. The later calls still build their data, but it is dropped.
  auto put = [&](const std::string& name, std::span<const u8> bytes) {
    if (error.empty() && !write_file(root + "/" + name, bytes)) error = "cannot write " + root + "/" + name;
  };
  const std::vector<NamedItem> language = sample_language_file(error);
  // Leaving here means that a font failure is found before any file is written.
  if (!error.empty()) return false;
  put("MISC/ZULFONT.FTI", length_prefixed(font_table_payload(language)));
  // Taken as a copy that can be changed, because the song is made apart from the pictures and has
  // to join them before the bank is packed.
  std::vector<NamedItem> options = sample_options_bank();
  options.push_back({"MAINSONG", sample_main_song()});
  put("MISC/OPTIONS.BNI", length_prefixed(bank_payload(options)));
  for (int n = 1; n <= 2; ++n) put("MISC/VUDA_00" + std::to_string(n) + ".GIF", sample_title_backdrop(n));
  for (const auto& [name, bytes] : sample_more_backdrops()) put(name, bytes);
  put("MISC/FLIC/ZUL12.FLC", sample_options_movie());
  put("MISC/FLIC/TOLVA.FLC", sample_logo_tolva());
  put("MISC/FLIC/OXU.FLC", sample_logo_oxu());
  put("MISC/ZULSOUND.SNI", length_prefixed(sound_list_payload("ZULSOUND", sample_option_sounds())));
  for (int n = 1; n <= 8; ++n) put("MISC/LOAD_" + std::to_string(n) + ".LBB", sample_loading_picture(n));
  put("MISC/STATS.BNI", length_prefixed(bank_payload(sample_stats_bank())));
  for (const auto& [name, bytes] : sample_demo_files()) put(name, bytes);
  for (const auto& [name, bytes] : sample_material_files()) put(name, bytes);
  for (const auto& [name, bytes] : sample_arena_files()) put(name, bytes);
  for (const auto& [name, bytes] : sample_level_files()) put(name, bytes);
  for (const auto& [name, bytes] : sample_traverse_files()) put(name, bytes);
  for (const auto& [name, bytes] : sample_fall_files()) put(name, bytes);
  put("MISC/FLIC/ZULBZK.MVE", sample_movie());
  put("MISC/FLIC/ZULEND.FLC", sample_finish_animation());
  put("MISC/FINISH.BNI", length_prefixed(bank_payload(sample_finish_bank())));
  put("STREAM/STREAM.BNI", length_prefixed(bank_payload(sample_stream_bank())));
  // When a script does not assemble, this list is empty and error is set, which makes put skip
  // ZUL.CFG as well. Files written before that stay on the disk.
  for (const auto& [name, bytes] : sample_command_files(error)) put(name, bytes);
  // The data folders are the folder the configuration lies in, named "."
  // so that a copied or moved set reads and saves into itself.
  const std::string config = sample_config(".");
  // put takes a view of the bytes, so the text is kept in a local that outlives the call. The
  // length leaves out the closing zero.
  put("ZUL.CFG", {reinterpret_cast<const u8*>(config.data()), config.size()});
  // A folder that already exists is left as it is, so writing the set again keeps what lies in
  // these two.
  for (const char* sub : {"SAVES", "SCRATCH"}) std::filesystem::create_directories(root + "/" + sub, ec);
  return error.empty();
}

}  // namespace mkdata
