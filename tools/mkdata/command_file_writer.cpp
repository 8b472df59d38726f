/*
 * Serializes models and the command file image that refers to them by offset. Offsets count from
 * the start of the image, so command_file_image works out the table sizes first, assembles the
 * script for the position behind them, then lays out records and models behind the code, and
 * writes the tables once the offsets are known. The box helpers build geometry in memory, which
 * model_data turns into bytes that can serve as an enemy type's model.
 */
#include "mkdata/command_file_writer.h"

#include <algorithm>

#include "mkdata/script_assembler.h"

namespace mkdata {

namespace {

constexpr size_t BASE_NAME = 16;

// Writes the three minima, then the three maxima. The first point seeds both, and an empty list
// gives six zeros.
void put_box(ByteWriter& w, const std::vector<std::array<f32, 3>>& points) {
  std::array<f32, 6> box{};
  for (size_t i = 0; i < points.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      box[k] = i == 0 ? points[i][k] : std::min(box[k], points[i][k]);
      box[3 + k] = i == 0 ? points[i][k] : std::max(box[3 + k], points[i][k]);
    }
  for (f32 c : box) w.f32_(c);
}

// Must agree with what the table lambda writes: a 4-byte count, then for each key a length byte,
// the name plus one byte, and a 4-byte offset. A table with the single key "AB" takes 4 + 3 + 5 =
// 12 bytes.
u32 table_bytes(const std::vector<std::string>& keys) {
  u32 n = 4;
  for (const std::string& k : keys) n += u32(k.size()) + 1 + 5;
  return n;
}

// The length byte counts the extra byte after the name as well, so it can express names of up to
// 254 characters.
void put_name(ByteWriter& w, const std::string& name) {
  w.u8_(u8(name.size() + 1));
  w.name(name, name.size() + 1);
}

}  // namespace

ModelSource box_model(std::vector<std::string> materials, std::vector<ModelPartSource> parts,
                      std::vector<std::array<f32, 3>> refs) {
  ModelSource m;
  m.materials = std::move(materials);
  m.parts = std::move(parts);
  m.ref_points = std::move(refs);
  return m;
}

ModelPartSource box_part(std::string name, std::array<f32, 3> lo, std::array<f32, 3> hi, i16 code) {
  // Corner i has x, y, z from `hi` where bit 0, 1, 2 of i is set. Every
  // side runs clockwise seen from outside, the way the drawers keep faces
  // turned toward the viewer.
  static constexpr u16 FACES[12][3] = {{4, 7, 5}, {4, 6, 7}, {0, 3, 2}, {0, 1, 3}, {0, 5, 1}, {0, 4, 5},
                                       {1, 7, 3}, {1, 5, 7}, {3, 6, 2}, {3, 7, 6}, {2, 4, 0}, {2, 6, 4}};
  ModelPartSource part;
  part.name = std::move(name);
  // The pivot is the box's centre, while the vertices stay in the same coordinates as lo and hi,
  // not relative to it.
  for (int i = 0; i < 3; ++i) part.pivot[i] = (lo[i] + hi[i]) * 0.5f;
  for (int i = 0; i < 8; ++i)
    part.vertices.push_back({i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
  for (const auto& f : FACES) {
    BlockFace face;
    for (int k = 0; k < 3; ++k) face.vertex[k] = f[k];
    face.code = code;
    // Every corner at the centre of texel (0, 0): the face shows that
    // texel's colour, filtered or not (a texel's corner would blend in its
    // wrapped neighbours).
    for (f32& t : face.uv) t = 0.5f;
    part.faces.push_back(face);
  }
  return part;
}

ModelSource skinned_box(const std::string& material, std::array<f32, 3> lo, std::array<f32, 3> hi, int texels) {
  ModelSource m = box_model({material}, {box_part("", lo, hi, 0)});
  // Makes model_data leave out the part count, so a model of this form must hold exactly one part.
  m.named = false;
  // For 64 texels the coordinates run from 0.5 to 63.5.
  const f32 near = 0.5f, far = f32(texels) - 0.5f;
  for (BlockFace& f : m.parts[0].faces) {
    // Corner i takes `hi` on the axes whose bit is set; the side's own axis
    // is the bit its three corners share.
    const int same = ~(f.vertex[0] ^ f.vertex[1]) & ~(f.vertex[0] ^ f.vertex[2]) & 7;
    // The two axes along which the side extends. For corners 4, 7, 5 the differences are 3 and 1,
    // so bit 2 is shared: z is fixed, and across becomes x and y.
    int across[2], n = 0;
    for (int axis = 0; axis < 3; ++axis)
      if (!(same >> axis & 1)) across[n++] = axis;
    for (int k = 0; k < 3; ++k) {
      f.uv[2 * k] = (f.vertex[k] >> across[0] & 1) ? far : near;
      f.uv[2 * k + 1] = (f.vertex[k] >> across[1] & 1) ? far : near;
    }
  }
  return m;
}

Bytes model_data(const ModelSource& model) {
  ByteWriter w;
  w.u32_(model.named ? 1 : 0);
  w.u32_(u32(model.materials.size()));
  for (const std::string& m : model.materials) w.name(m, 16);
  if (model.named) w.u32_(u32(model.parts.size()));
  // Gathers the vertices of all parts for the box of the whole model, written after the last part.
  std::vector<std::array<f32, 3>> all;
  for (const ModelPartSource& p : model.parts) {
    if (model.named) {
      w.name(p.name, 12);
      for (f32 c : p.pivot) w.f32_(c);
    }
    w.u32_(u32(p.vertices.size()));
    for (const auto& v : p.vertices)
      for (f32 c : v) w.f32_(c);
    w.u32_(u32(p.faces.size()));
    for (const BlockFace& f : p.faces) put_block_face(w, f);
    if (model.named) put_box(w, p.vertices);
    all.insert(all.end(), p.vertices.begin(), p.vertices.end());
  }
  put_box(w, all);
  w.u32_(u32(model.ref_points.size()));
  for (const auto& r : model.ref_points)
    for (f32 c : r) w.f32_(c);
  return w.out;
}

bool command_file_image(const CommandFileSource& s, Bytes& image, std::string& error,
                        std::map<std::string, u32, std::less<>>* labels) {
  // One key list per table, in file order; the same lists drive both the size sum and the writing,
  // which keeps the two in step.
  std::vector<std::string> keys[4];
  for (const CmiEntry& e : s.main_scripts) keys[0].push_back(e.key);
  for (const CmiEnemyType& t : s.enemy_types) keys[1].push_back(t.name);
  for (const CmiEntry& e : s.init_scripts) keys[2].push_back(e.key);
  for (const CmiRecord& r : s.records) keys[3].push_back(r.key);
  u32 code_at = BASE_NAME;
  for (const auto& k : keys) code_at += table_bytes(k);

  AssembledScript code;
  if (!assemble_script(s.script, code_at, code, error)) return false;
  // An empty name is valid and gives offset 0; an unknown one sets the error and returns false.
  auto label = [&](const std::string& name, u32& offset) {
    offset = 0;
    if (name.empty()) return true;
    const auto found = code.labels.find(name);
    if (found == code.labels.end()) {
      error = "no label " + name;
      return false;
    }
    offset = found->second;
    return true;
  };

  // After the code: the named records, then the model data.
  ByteWriter tail;
  const u32 tail_at = code_at + u32(code.bytes.size());
  std::vector<u32> record_at, model_at;
  for (const CmiRecord& r : s.records) {
    u32 script = 0;
    if (!label(r.script, script)) return false;
    // Taken before the record's bytes are added, so it points at the record's first byte.
    record_at.push_back(tail_at + u32(tail.size()));
    put_name(tail, r.first);
    put_name(tail, r.second);
    tail.u32_(script);
  }
  for (const CmiEnemyType& t : s.enemy_types) {
    // Offset 0 marks a type without model data of its own.
    model_at.push_back(t.model.empty() ? 0 : tail_at + u32(tail.size()));
    tail.bytes(t.model);
  }

  ByteWriter w;
  w.name(s.base_name, BASE_NAME);
  auto table = [&](const std::vector<std::string>& k, auto offset_of) {
    w.u32_(u32(k.size()));
    for (size_t i = 0; i < k.size(); ++i) {
      put_name(w, k[i]);
      w.u32_(offset_of(i));
    }
  };
  // The offset callbacks return a number and cannot report failure, so they clear this flag. Once
  // it is clear no further label is looked up, which keeps the first error message.
  bool ok = true;
  auto entry_offset = [&](const std::vector<CmiEntry>& entries) {
    return [&](size_t i) {
      u32 offset = 0;
      ok = ok && label(entries[i].label, offset);
      return offset;
    };
  };
  table(keys[0], entry_offset(s.main_scripts));
  table(keys[1], [&](size_t i) { return model_at[i]; });
  table(keys[2], entry_offset(s.init_scripts));
  table(keys[3], [&](size_t i) { return record_at[i]; });
  if (!ok) return false;
  w.bytes(code.bytes);
  w.bytes(tail.out);
  // The caller's image and labels are replaced only on success. The labels are moved last because
  // the lookups above read them.
  image = std::move(w.out);
  if (labels) *labels = std::move(code.labels);
  return true;
}

}  // namespace mkdata
