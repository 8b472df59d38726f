// Lookups of an Alien's model parts: by name, and by overlap with a box.
#include <algorithm>

#include "alien/alien.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "render/model.h"
#include "shell/files/name_compare.h"

// A null alien, name, type or part list gives -1, and among parts of equal name the lowest index
// wins.
i32 alien_part_index(Alien* alien, const char* name) {
  const AlienType* t = alien ? alien->type : nullptr;
  for (i32 i = 0; name && t && t->parts && i < t->part_count; ++i)
    if (name_equal(t->parts[i].name, name)) return i;
  return -1;
}

ModelPart* alien_find_part(Alien* alien, const char* name) {
  const i32 i = alien_part_index(alien, name);
  // An index of 0 or more proves that the alien, its type and the part list are there, so no
  // further null test is needed.
  return i < 0 ? nullptr : &alien->type->parts[i];
}

i32 alien_part_overlap(const f32 box[6], f32 out[6], const Alien& alien) {
  const AlienType* t = alien.type;
  for (i32 i = 0; t && t->parts && i < t->part_count; ++i) {
    // The mask is read for parts 0 to 31 only, which keeps the shift in range; later parts count
    // as shown.
    if (i < 32 && ((alien.part_hidden >> i) & 1)) continue;
    const ModelPart& p = t->parts[i];
    const f32 part_box[6] = {p.bounds_min[0], p.bounds_min[1], p.bounds_min[2],
                             p.bounds_max[0], p.bounds_max[1], p.bounds_max[2]};
    if (!boxes_overlap(part_box, box)) continue;
    std::copy(part_box, part_box + 6, out);
    return 1;
  }
  return 0;
}

i32 alien_part_overlap(const f32 box[6], f32 out[6], Alien* alien) {
  return alien ? alien_part_overlap(box, out, *alien) : 0;
}
