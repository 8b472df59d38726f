// The textures a level makes besides its materials': the frames of the
// explosion and the backdrop picture.
#include <algorithm>
#include <string_view>

#include "d3d/texture.h"
#include "render/backdrop.h"
#include "render/material.h"
#include "shell/run/error_log.h"

// The search does not stop at the first match, so the last Material named EXPLODE is taken.
void explosion_textures_init() {
  d3d_textures.explosion_count = 0;
  Material* explode = nullptr;
  for (Material& m : material_list_get())
    if (std::string_view(m.name) == "EXPLODE") explode = &m;
  if (!explode || !explode->pixels) {
    error_log("D3D :- Explosion texture not found");
    return;
  }
  explosion_frames_make(*explode);
}

// Frame 0 is the given Material itself; later frames are copies whose pixels point further into
// the same image, so that image must outlive them.
void explosion_frames_make(Material& first) {
  TextureState& s = d3d_textures;
  s.explosion_count = 0;
  if (!first.pixels) return;
  Material* const explode = &first;
  // The frames follow one another in the image; only those it holds whole
  // are made, and no more than the table has room for.
  const u64 frame_bytes = u64(explode->width > 0 ? explode->width : 0) * u64(explode->height > 0 ? explode->height : 0);
  u64 n = explode->flags >> 16;
  // With 64 x 64 frames, an image of 20480 bytes holds 20480 / 4096 = 5 frames, whatever larger
  // number the flags give. An image size of 0 leaves the flags' number as it is.
  if (frame_bytes > 0 && explode->image_bytes != 0) n = std::min<u64>(n, explode->image_bytes / frame_bytes);
  if (n > EXPLOSION_FRAMES_MAX) {
    error_logf("D3D :- Explosion has %u frames, %d are used", unsigned(explode->flags >> 16), EXPLOSION_FRAMES_MAX);
    n = EXPLOSION_FRAMES_MAX;
  }
  if (n == 0) return;
  s.explosion_frames[0] = explode;
  for (u64 i = 1; i < n; ++i) {
    Material& copy = s.explosion_copies[i];
    copy = *explode;
    copy.pixels = explode->pixels + i * frame_bytes;
    copy.image_bytes = u32(frame_bytes);
    // The copy took over the first frame's texture pointer; it is cleared so that the copy
    // acquires its own.
    copy.texture = nullptr;
    texture_acquire(copy);
    s.explosion_frames[i] = &copy;
  }
  s.explosion_count = i32(n);
}

// Frame 0, a frame out of range or a Material that is not the explosion's first gives back the
// argument.
Material* explosion_frame(Material* first, i32 frame) {
  const TextureState& s = d3d_textures;
  if (frame > 0 && frame < s.explosion_count && first == s.explosion_frames[0]) return s.explosion_frames[frame];
  return first;
}

// Starts at 1 because frame 0's texture was not acquired here.
void explosion_textures_free() {
  TextureState& s = d3d_textures;
  for (i32 i = 1; i < s.explosion_count; ++i) texture_release(s.explosion_copies[i]);
  for (Material*& f : s.explosion_frames) f = nullptr;
  s.explosion_count = 0;
}

void backdrop_texture_init() {
  Material& m = d3d_textures.backdrop_material;
  // Emptied before the checks, so without a picture no texture is left and the backdrop codes fall
  // back to a palette colour.
  m = Material{};
  if (!backdrop.picture || backdrop.W <= 0 || backdrop.H <= 0) return;
  m.width = backdrop.W + 4;
  m.height = backdrop.H;
  m.pixels = const_cast<u8*>(backdrop.picture);
  m.image_bytes = u32(std::min<size_t>(backdrop.picture_bytes, 0xFFFFFFFFu));
  std::string_view("BACKDROP").copy(m.name, MATERIAL_NAME_SIZE);
  texture_acquire(m);
}

void backdrop_texture_free() { texture_release(d3d_textures.backdrop_material); }

void level_texture_stub() {}
