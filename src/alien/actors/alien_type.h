// Alien types: the model and identity of a kind of alien (its name, model
// parts, materials and up to 8 reference points). The level's command file
// lists the types; at level load they fill the enemy table of 80 entries.
// Every alien owns a private clone of its type (its vertices are animated
// per alien), except aliens that share entry 0 (the explosion) or entry 1.
// Types without a model in the command file take it from the overlay entry
// loaded when the first clone is made. Clones of blown-up aliens whose debris
// still draws them wait on the retired list.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "render/model.h"
#include "shell/types.h"

struct Material;

constexpr int ENEMY_TABLE_SIZE = 80;
constexpr int ALIEN_TYPE_NAME_SIZE = 9;  // 8 characters and the terminator
constexpr int MODEL_MATERIAL_RECORD = 16;  // a material record of model data; its name is the first 10 bytes
constexpr int MODEL_FACE_BYTES = 36;
constexpr u8 NO_BODY_PART = 255;
constexpr i16 BOX_TYPE_CODE = i16(0xFC00);  // material code of the faces of created box types

struct AlienType {
  char name[ALIEN_TYPE_NAME_SIZE];
  u8 countdown;  // frames left on the retired list
  u8 no_model;   // the model comes from the overlay
  u8 body_part;  // the part named "XG1_BODY"; 255 = none
  u32 head_parts;  // bit i: part i is named "XG1_HEAD"
  Material** materials;  // one per material name
  const u8* material_names;  // material_count x 10 bytes
  i32 material_count;
  i32 part_count;
  ModelPart* parts;  // none for a type without model
  f32 ref_points[8][3];  // model space; those beyond the stored count are zero
  // In the enemy table: the entry named like this one with "D" appended.
  // In a retired clone: the next type on the retired list.
  AlienType* variant;
  // The parts as the scene walk splits a listed alien by them: the part
  // named "XG1_BODY" carries the "XG1_HEAD" parts (filled when listed).
  Model shape;
};

struct EnemyTableState {
  std::array<AlienType, ENEMY_TABLE_SIZE> entries;  // cleared at level load
  AlienType* retired_types;
};

extern EnemyTableState enemy_table;

// Fills entries 0, 1, ... from the command file's type table (at most
// `limit`; more logs "Overflowed enemy table"). An entry with a model offset
// builds its model from the model data there; offset 0 leaves it to the
// overlay. Broken model data stops the program ("Error in data in" the
// command file).
void setup_enemy_table(std::span<const u8> image, std::string_view image_name, u32 table_offset,
                       std::span<AlienType> entries, i32 limit);
// Points each entry's `variant` at the first entry named like it with "D"
// appended.
void enemy_table_link_variants();
// Builds a type's model from model data (the bytes after its `named` word).
// Every count must fit the data, every face must name vertices of its part
// and materials of the type, and every float (pivots, vertices, texture
// coordinates, reference points) must be a number; otherwise the program
// stops with "Error in data in <data_name>". The model is the type's own
// copy.
void setup_reference_points(std::span<const u8> data, u32 named, AlienType& type, std::string_view data_name);
// Gives a model-less type its model from the selected overlay entry, when
// the entry's model directory names it.
void alien_type_resolve_overlay(AlienType& type);
// A clone with its own part array and vertices; none (logged) when the
// type has no model and none can be resolved.
AlienType* alien_type_clone(AlienType& type);
// A new box-shaped type of the given size.
AlienType* alien_type_create(std::string_view name, f32 size_x, f32 size_y, f32 size_z);
// Frees a clone or a created type.
void alien_type_free(AlienType* type);
// Frees the model and material table of a type that stays in place.
void alien_type_release(AlienType& type);
void alien_type_nop(AlienType& type);
// Frees every type on the retired list.
void retired_types_free();
