// Textures: a Direct3D texture made from a Material's 8-bit pixels the first
// time a primitive uses it, in the best format the device offers and at most
// the largest side allowed, converted through the shared texture palette and
// uploaded through a system-memory staging surface into texture memory,
// which is recycled least recently used first.
#pragma once

#include "render/material.h"
#include "shell/types.h"
#include "sys/d3d.h"

constexpr int TEXTURE_POOL_SIZE = 512;
constexpr int EXPLOSION_FRAMES_MAX = 25;

struct Texture {
  Texture* next;
  Texture* prev;
  i32 width, height;  // of the 8-bit picture
  u32 flags;          // the Material's; bit 0 masked: colour index 0 is transparent
  i32 pitch;          // bytes a row of the picture
  const u8* pixels;   // owned by the Material
  const u8* palette;  // 256 RGB triplets: the texture palette
  f32 inv_width, inv_height;
  DDSURFACEDESC desc;  // of the texture surface: size, pixel format, caps
  D3DTEXTUREHANDLE handle;
  IDirectDrawSurface* surface;
  IDirect3DTexture* texture;
  IDirectDrawPalette* palette_object;  // 8-bit formats only
  u32 stamp;  // frame count of its last use; 0: no surface yet
  i32 kind;   // TextureFormat of the description
};

// Texture formats and their bits in TextureFormatMask.
enum TextureFormat : i32 { TF_8BIT, TF_565, TF_555, TF_1555, TF_4444, TF_COUNT };
enum : u8 { TFM_8BIT = 0x01, TFM_565 = 0x02, TFM_555 = 0x04, TFM_1555 = 0x08, TFM_4444 = 0x10 };
// TextureCaps bits.
enum : u8 { TCAPS_SQUARE = 0x01, TCAPS_POW2 = 0x02, TCAPS_ALPHA_MASK = 0x04 };

struct TextureState {
  Texture pool[TEXTURE_POOL_SIZE];
  Texture* free_list;
  Texture used;    // head of the circular list of records without a surface
  Texture loaded;  // head of the circular list with surfaces, least recently used first
  u8 TextureFormatMask;
  DDPIXELFORMAT formats[TF_COUNT];
  u8 TextureCaps;
  i32 MaxTextureSide;
  u32 TextureEnable;
  u8 palette[768];  // the texture palette, shared by all textures
  // Explosion frames: frame 0 is the level's "EXPLODE" Material, the others
  // copies of it moved on by a frame each.
  Material explosion_copies[EXPLOSION_FRAMES_MAX];
  Material* explosion_frames[EXPLOSION_FRAMES_MAX];
  i32 explosion_count;
  Material backdrop_material;
};

extern TextureState d3d_textures;

const char* texture_format_name(int kind);

void texture_pool_init();
HRESULT texture_format_cb(DDSURFACEDESC* desc, void* context);
void texture_size_default();
// 256 colours: stride 3 RGB triplets as they are; stride 4 entries with
// their first and third bytes exchanged.
void texture_palette_set(const u8* colours, int stride);
void textures_enable(u32 flags);
// Takes the palette as it is set now (RgbxPalette) for the texture palette
// (the free fall's flicker, the stream's fades). When that changes it, every
// loaded 8-bit texture gets the new colours in its own palette, its texels
// converted once and kept; a texture of a 16-bit format is destroyed, to be
// made again in the new colours on its next use. True when it changed.
bool textures_follow_palette();
void texture_acquire(Material& material);
void texture_release(Material& material);
// The material's pixels changed: a texture made from them is made again.
void texture_refresh(Material& material);
Texture* texture_new(const u8* pixels, i32 width, i32 height, u32 flags, const u8* palette);
Texture* texture_alloc();
void texture_free(Texture* texture);
void texture_destroy(Texture* texture);
void textures_flush();
void textures_free_all();
int texture_create(Texture* texture);
void texture_mem_free(DWORD* total, DWORD* free);
// Marks a texture used in this frame: the most recent end of the loaded list.
void texture_touch(Texture* texture);

// The format a Material's texture takes, or -1 when the device offers none.
int texture_format_choose(u32 material_flags);
// The surface size for a picture under the largest side and the device's rules.
void texture_size_fit(i32 width, i32 height, i32& out_width, i32& out_height);
// The 256 texels of each colour index in a 16-bit format (with brightness).
void texture_palette16(int kind, bool masked_by_alpha, u16* out);

// The level's "EXPLODE" material and its frames.
void explosion_textures_init();
// The frames of an animated material whose frames follow one another in its
// image (their count in the top 16 bits of its flags), frame 0 the material
// itself: the explosion frames from now on.
void explosion_frames_make(Material& first);
// The material of frame `frame` of the explosion frames when `first` is
// their frame 0 and the frame is one of them; else `first`.
Material* explosion_frame(Material* first, i32 frame);
void explosion_textures_free();
void backdrop_texture_init();
void backdrop_texture_free();
void level_texture_stub();
