// Writers of the level's command file (.CMI) and of the model data that its
// type table points at.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "mkdata/arena_writer.h"
#include "mkdata/writers.h"

namespace mkdata {

// A model part: its name (up to 11 characters), pivot, vertices and faces.
struct ModelPartSource {
  std::string name;
  std::array<f32, 3> pivot{};
  std::vector<std::array<f32, 3>> vertices;
  std::vector<BlockFace> faces;
};

// A model: with `named` its parts carry names, pivots and boxes; without,
// it is one part and nothing more.
struct ModelSource {
  bool named = true;
  std::vector<std::string> materials;  // up to 10 characters each
  std::vector<ModelPartSource> parts;
  std::vector<std::array<f32, 3>> ref_points;
};

// A named model of those materials, parts and reference points.
ModelSource box_model(std::vector<std::string> materials, std::vector<ModelPartSource> parts,
                      std::vector<std::array<f32, 3>> refs = {});
// A box part from `lo` to `hi`, its twelve faces in material code `code`,
// each showing texel (0, 0) of the material.
ModelPartSource box_part(std::string name, std::array<f32, 3> lo, std::array<f32, 3> hi, i16 code);
// A one-part model without names: a box in `material` whose every side
// shows the whole of a texture `texels` square (an animated fireball: a
// keyed disc, so a side that showed only a corner texel would draw nothing),
// its corners at the centres of the edge texels.
ModelSource skinned_box(const std::string& material, std::array<f32, 3> lo, std::array<f32, 3> hi, int texels);
// Model data as the type table and the overlay point at it: the `named`
// word, the material records, the parts and the reference points.
Bytes model_data(const ModelSource& model);

// Table entries name a label of the script (empty: offset 0).
struct CmiEntry {
  std::string key;
  std::string label;
};
// An enemy type; empty model data leaves its model to the overlay.
struct CmiEnemyType {
  std::string name;
  Bytes model;
};
// A named record of table 4: two names and a script label.
struct CmiRecord {
  std::string key;
  std::string first, second;
  std::string script;
};

struct CommandFileSource {
  std::string base_name;  // e.g. "LEVEL1.CMI"
  std::vector<CmiEntry> main_scripts;
  std::vector<CmiEnemyType> enemy_types;
  std::vector<CmiEntry> init_scripts;
  std::vector<CmiRecord> records;
  std::string script;  // assembler source of all the code (mkdata/script_assembler.h)
};

// The image the game keeps (the file's payload): the base name, the four
// tables, the assembled script, the named records and the model data.
// False with a message when the script does not assemble or names a label
// it lacks. `labels`, when given, receives the image offset of every label.
bool command_file_image(const CommandFileSource& source, Bytes& image, std::string& error,
                        std::map<std::string, u32, std::less<>>* labels = nullptr);

}  // namespace mkdata
