/*
 * Turns 8-bit pictures into Direct3D textures and keeps them within the card's memory. Records
 * come from a fixed pool: texture_new puts one on the used list with no surface, texture_create
 * builds the surface and moves it to the loaded list, and texture_destroy takes it back. Touching
 * a texture moves it to the loaded list's tail, so the front is the first to go when an upload
 * needs room. The pool has to be set up and the device's formats enumerated before textures are
 * made, because texture_new gives up when no format is on offer.
 */
#include "d3d/texture.h"

#include <algorithm>
#include <cstring>

#include "d3d/back_surface.h"
#include "d3d/d3d_device.h"
#include "shell/run/error_log.h"

TextureState d3d_textures{};

namespace {

constexpr int kUploadAttempts = 9;
// A format description with this flag set is not a plain texture format.
constexpr DWORD kUnusableFormatFlag = 0x400;

constexpr const char* kFormatNames[TF_COUNT] = {"8bit", "565", "555", "1555", "4444"};

bool offered(int kind) { return (d3d_textures.TextureFormatMask & (1u << kind)) != 0; }

bool masked(u32 flags) { return (flags & 1) != 0; }

bool alpha_masking() { return (direct3d.D3DOptions & D3DOPT_TEXTURE_ALPHA) != 0; }

// --- the two lists with a head record each ---

void unlink(Texture* t) {
  // A null next marks a record in neither list, which makes a second unlink harmless. Free-list
  // records chain through next alone and must not be passed here.
  if (!t->next) return;
  t->prev->next = t->next;
  t->next->prev = t->prev;
  t->next = t->prev = nullptr;
}

// The tail is the newest entry, so head.next is the oldest.
void push_back(Texture& head, Texture* t) {
  t->prev = head.prev;
  t->next = &head;
  head.prev->next = t;
  head.prev = t;
}

void list_clear(Texture& head) { head.next = head.prev = &head; }

// Which of the table's kinds a pixel format is, or -1.
int format_kind(const DDPIXELFORMAT& f) {
  // Alpha is what tells 1555 from 555, as their red and green masks are the same.
  const bool alpha = (f.dwFlags & DDPF_ALPHAPIXELS) != 0;
  if ((f.dwFlags & DDPF_PALETTEINDEXED8) && f.dwRGBBitCount == 8) return TF_8BIT;
  if (!(f.dwFlags & DDPF_RGB) || f.dwRGBBitCount != 16) return -1;
  if (f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0) return TF_565;
  if (f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0) return alpha ? TF_1555 : TF_555;
  if (alpha && f.dwRBitMask == 0x0F00 && f.dwGBitMask == 0x00F0 && f.dwBBitMask == 0x000F) return TF_4444;
  return -1;
}

// The largest power of two not above v: 100 gives 64, 128 stays 128, and anything below 1 gives 1.
int power_below(int v) {
  int p = 1;
  while (p * 2 <= v) p *= 2;
  return p;
}

u16 packed_black(int kind) {
  const u8 zero[3] = {0, 0, 0};
  u16 p;
  if (kind == TF_565) pack_palette565(1, zero, &p);
  else pack_palette555(1, zero, &p);
  return p;
}

// The texture palette with the brightness setting, as the palette of an
// 8-bit texture.
void texture_palette_entries(PALETTEENTRY (&entries)[256]) {
  u8 bright[1024] = {};
  palette_entries_bright(256, d3d_textures.palette, bright);
  for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{bright[4 * i], bright[4 * i + 1], bright[4 * i + 2], 0};
}

// Fills a locked staging surface with the picture's texels.
void convert_texels(const Texture& t, const DDSURFACEDESC& locked) {
  const int w = int(t.desc.dwWidth), h = int(t.desc.dwHeight);
  u16 table[256];
  // Index 0 becomes transparent in the table only when masking goes by alpha; otherwise upload
  // sets a colour key for it.
  if (t.kind != TF_8BIT) texture_palette16(t.kind, masked(t.flags) && alpha_masking(), table);
  // Nearest texel of the picture when the surface is smaller.
  const u32 step_x = u32(65536.0 * t.width / w), step_y = u32(65536.0 * t.height / h);
  // The steps are 16.16 fixed point: a picture 512 wide on a surface 256 wide steps by 131072, so
  // x = 3 reads column 6. Where the sizes agree the plain index is used instead.
  u32 fy = 0;
  for (int y = 0; y < h; ++y, fy += step_y) {
    const u8* src = t.pixels + size_t(w == t.width && h == t.height ? y : (fy >> 16)) * size_t(t.pitch);
    u8* out = static_cast<u8*>(locked.lpSurface) + size_t(y) * size_t(locked.lPitch);
    u32 fx = 0;
    for (int x = 0; x < w; ++x, fx += step_x) {
      const u8 index = src[w == t.width ? x : (fx >> 16)];
      if (t.kind == TF_8BIT) {
        out[x] = index;
      } else {
        out[2 * x] = u8(table[index]);
        out[2 * x + 1] = u8(table[index] >> 8);
      }
    }
  }
}

template <class T>
void release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Leaves the handle, the stamp and the list links alone; each caller resets those itself.
void release_interfaces(Texture* t) {
  if (t->texture) t->texture->Unload();
  release(t->texture);
  release(t->palette_object);
  release(t->surface);
}

// One attempt at the device surface; the result of the first call that failed.
HRESULT upload(Texture* t, IDirect3DTexture* staging) {
  // On failure, objects already made stay in the record, and texture_create releases them before
  // it tries again. With ALLOCONLOAD the video memory is taken at Load, not at CreateSurface, so
  // free memory can only be compared after this returns.
  DDSURFACEDESC desc = t->desc;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD;
  HRESULT r = back_surface.dd2->CreateSurface(&desc, &t->surface, nullptr);
  if (r != DD_OK) return r;
  if (t->kind == TF_8BIT) {
    PALETTEENTRY entries[256];
    texture_palette_entries(entries);
    r = back_surface.dd2->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &t->palette_object, nullptr);
    if (r == DD_OK) r = t->surface->SetPalette(t->palette_object);
    if (r != DD_OK) return r;
  }
  if (masked(t->flags) && !alpha_masking()) {
    // Chroma keying: colour index 0, or black as the format packs it.
    const DWORD black = t->kind == TF_8BIT ? 0u : t->kind == TF_565 ? packed_black(TF_565) : packed_black(TF_555);
    DDCOLORKEY key{black, black};
    // When masking is not by alpha, texture_palette16 sets the alpha bits of every entry, index 0
    // included, so the key must carry them to match.
    if (t->kind == TF_1555) key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = black | 0x8000;
    if (t->kind == TF_4444) {
      u16 p;
      const u8 zero[3] = {0, 0, 0};
      pack_palette4444(1, zero, &p);
      key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = p | 0xF000u;
    }
    r = t->surface->SetColorKey(DDCKEY_SRCBLT, &key);
    if (r != DD_OK) return r;
  }
  void* interface = nullptr;
  r = t->surface->QueryInterface(IID_IDirect3DTexture, &interface);
  t->texture = static_cast<IDirect3DTexture*>(interface);
  if (r != DD_OK) return r;
  r = t->texture->Load(staging);
  if (r != D3D_OK) return r;
  return t->texture->GetHandle(direct3d.device, &t->handle);
}

// The surface description under the options and the largest side in force
// now; false when the device offers no format for it.
bool texture_surface_desc(Texture* t) {
  // Run by texture_new to see whether a format exists, and again by texture_create, so a changed
  // option takes effect. The caps stay zero here; the system and video memory copies each fill in
  // their own.
  t->kind = texture_format_choose(t->flags);
  if (t->kind < 0) return false;
  i32 w, h;
  texture_size_fit(t->width, t->height, w, h);
  t->desc = DDSURFACEDESC{};
  t->desc.dwSize = sizeof t->desc;
  t->desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  t->desc.dwWidth = DWORD(w);
  t->desc.dwHeight = DWORD(h);
  t->desc.ddpfPixelFormat = d3d_textures.formats[t->kind];
  return true;
}

}  // namespace

const char* texture_format_name(int kind) { return kind >= 0 && kind < TF_COUNT ? kFormatNames[kind] : "none"; }

// Wipes the records without releasing their interfaces, so live textures must be freed before this
// is run again.
void texture_pool_init() {
  TextureState& s = d3d_textures;
  for (Texture& t : s.pool) t = Texture{};
  s.free_list = nullptr;
  // Filled from the back, so that pool[0] is the first record handed out.
  for (int i = TEXTURE_POOL_SIZE - 1; i >= 0; --i) {
    s.pool[i].next = s.free_list;
    s.free_list = &s.pool[i];
  }
  list_clear(s.used);
  list_clear(s.loaded);
  // Materials get textures from the start; textures_enable may turn it off.
  s.TextureEnable = 1;
}

// Returns OK even for formats it skips, which keeps the enumeration going. If two formats are of
// the same kind, the later one replaces the earlier.
HRESULT texture_format_cb(DDSURFACEDESC* desc, void*) {
  if (!desc || !(desc->dwFlags & DDSD_PIXELFORMAT) || (desc->dwFlags & (DDSD_HEIGHT | kUnusableFormatFlag)))
    return D3DENUMRET_OK;
  const int kind = format_kind(desc->ddpfPixelFormat);
  if (kind < 0) return D3DENUMRET_OK;
  d3d_textures.formats[kind] = desc->ddpfPixelFormat;
  error_log(kFormatNames[kind]);
  d3d_textures.TextureFormatMask |= u8(1u << kind);
  return D3DENUMRET_OK;
}

// Depends on the format mask, so it belongs after the enumeration. The size bits are only ORed in,
// so that field must be clear beforehand.
void texture_size_default() {
  if (offered(TF_8BIT)) {
    d3d_textures.MaxTextureSide = 256;
    direct3d.D3DOptions |= 2u << D3DOPT_TEXTURE_SIZE_SHIFT;
  } else {
    d3d_textures.MaxTextureSide = 128;
    direct3d.D3DOptions |= 1u << D3DOPT_TEXTURE_SIZE_SHIFT;
  }
}

// Three-byte colours are copied as they are, while four-byte ones have their first and third bytes
// swapped: 10, 20, 30, 0 is stored as 30, 20, 10. Any other stride leaves the palette as it was.
void texture_palette_set(const u8* colours, int stride) {
  if (!colours || (stride != 3 && stride != 4)) return;
  for (int i = 0; i < 256; ++i) {
    const u8* c = colours + stride * i;
    u8* out = d3d_textures.palette + 3 * i;
    if (stride == 3) {
      std::memcpy(out, c, 3);
    } else {
      out[0] = c[2];
      out[1] = c[1];
      out[2] = c[0];
    }
  }
}

bool textures_follow_palette() {
  u8 rgb[768];
  for (int i = 0; i < 256; ++i) {
    rgb[3 * i] = RgbxPalette[i][2];
    rgb[3 * i + 1] = RgbxPalette[i][1];
    rgb[3 * i + 2] = RgbxPalette[i][0];
  }
  // An unchanged palette ends here, which spares the 16-bit textures a needless rebuild.
  if (std::memcmp(rgb, d3d_textures.palette, sizeof rgb) == 0) return false;
  texture_palette_set(rgb, 3);
  // An 8-bit texture keeps its texels and takes the colours through its own
  // palette; a texture of a 16-bit format holds converted colours and is
  // made again on its next use.
  PALETTEENTRY entries[256];
  texture_palette_entries(entries);
  Texture& head = d3d_textures.loaded;
  for (Texture* t = head.next; t != &head;) {
    // Fetched first because texture_destroy moves t to the used list and rewrites its links.
    Texture* next = t->next;
    if (t->kind == TF_8BIT && t->palette_object) t->palette_object->SetEntries(0, 0, 256, entries);
    else texture_destroy(t);
    t = next;
  }
  return true;
}

// Bit 0 lets materials get textures and bit 1 acquires them at once. Flags 3 does both; flags 2
// walks the materials but gives them nothing, because texture_acquire checks bit 0.
void textures_enable(u32 flags) {
  d3d_textures.TextureEnable = flags & 1;
  if (!(flags & 2)) return;
  for (Material& m : material_list_get()) texture_acquire(m);
  for (i32 i = 0; i < materials.overlay_count && materials.overlay_list; ++i) texture_acquire(materials.overlay_list[i]);
}

void texture_acquire(Material& m) {
  if (!(d3d_textures.TextureEnable & 1) || !m.pixels || m.texture) return;
  if (m.width <= 0 || m.height <= 0) return;
  // An image_bytes of 0 skips the size check; otherwise a 64 x 64 picture needs at least 4096
  // bytes.
  if (m.image_bytes != 0 && u64(m.image_bytes) < u64(m.width) * u64(m.height)) return;
  m.texture = texture_new(m.pixels, m.width, m.height, m.flags, d3d_textures.palette);
}

void texture_release(Material& m) {
  if (!m.texture) return;
  texture_free(m.texture);
  m.texture = nullptr;
}

// The release has to come first, as texture_acquire passes over a material that already has a
// texture. With textures turned off, the material ends up without one.
void texture_refresh(Material& m) {
  if (!m.texture) return;
  texture_release(m);
  texture_acquire(m);
}

// Makes only the record; the surface waits for texture_create. The pixels are kept by pointer and
// read again at every rebuild, so they must outlive the texture.
Texture* texture_new(const u8* pixels, i32 width, i32 height, u32 flags, const u8* palette) {
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  Texture* t = texture_alloc();
  if (!t) return nullptr;
  t->width = width;
  t->height = height;
  t->flags = flags;
  t->pitch = width;
  t->pixels = pixels;
  t->palette = palette;
  t->inv_width = 1.0f / f32(width);
  t->inv_height = 1.0f / f32(height);
  if (!texture_surface_desc(t)) {
    texture_free(t);
    return nullptr;
  }
  return t;
}

Texture* texture_alloc() {
  Texture* t = d3d_textures.free_list;
  if (!t) return nullptr;
  // The free link is read before the record is wiped, or the rest of the free list would be lost.
  d3d_textures.free_list = t->next;
  *t = Texture{};
  push_back(d3d_textures.used, t);
  return t;
}

// The record can be handed out again at once, so the owner must drop its pointer, as
// texture_release does.
void texture_free(Texture* t) {
  if (!t) return;
  release_interfaces(t);
  unlink(t);
  *t = Texture{};
  t->next = d3d_textures.free_list;
  d3d_textures.free_list = t;
}

// Gives up the device objects but keeps the record and its picture, so the owner's pointer stays
// good and texture_create can build the surface again.
void texture_destroy(Texture* t) {
  if (!t) return;
  release_interfaces(t);
  t->handle = 0;
  t->stamp = 0;
  unlink(t);
  push_back(d3d_textures.used, t);
}

void textures_flush() {
  Texture& head = d3d_textures.loaded;
  while (head.next != &head) texture_destroy(head.next);
}

void textures_free_all() {
  // The null test covers heads that texture_pool_init has not set up yet.
  for (Texture* head : {&d3d_textures.loaded, &d3d_textures.used})
    while (head->next && head->next != head) texture_free(head->next);
}

// Moves a texture at most once a frame. The stamp also protects it: texture_create does not evict
// a texture stamped with the current frame.
void texture_touch(Texture* t) {
  if (!t || t->stamp == direct3d.frame_count) return;
  unlink(t);
  push_back(d3d_textures.loaded, t);
  t->stamp = direct3d.frame_count;
}

int texture_format_choose(u32 flags) {
  // Masked by texture alpha: a format with alpha; without one on offer the
  // ordinary order serves (the option word may come from another machine).
  if (masked(flags) && alpha_masking()) {
    if (offered(TF_1555)) return TF_1555;
    if (offered(TF_4444)) return TF_4444;
  }
  // 4444 is missing here, so a device offering nothing else gives -1 unless the picture is masked
  // by alpha.
  for (int kind : {TF_8BIT, TF_565, TF_555, TF_1555})
    if (offered(kind)) return kind;
  return -1;
}

void texture_size_fit(i32 width, i32 height, i32& w, i32& h) {
  const i32 side = std::max(d3d_textures.MaxTextureSide, 1);
  w = std::clamp(width, 1, side);
  h = std::clamp(height, 1, side);
  const u8 caps = d3d_textures.TextureCaps;
  if (caps & (TCAPS_SQUARE | TCAPS_POW2)) {
    w = power_below(w);
    h = power_below(h);
  }
  if (caps & TCAPS_SQUARE) {
    // Doubles the smaller side and halves the larger in turn: 256 x 64 becomes 256 x 128, then 128
    // x 128. It ends only because both sides are already powers of two.
    while (w != h) {
      if (w < h) w *= 2;
      else h *= 2;
      if (w == h) break;
      if (w > h) w /= 2;
      else h /= 2;
    }
  }
}

void texture_palette16(int kind, bool masked_by_alpha, u16* out) {
  const u8* rgb = d3d_textures.palette;
  switch (kind) {
    case TF_565:
    case TF_555:
      // A dark colour that packs to 0 would match the black key and leave holes in a masked
      // picture, so the loop below moves it to 1.
      if (kind == TF_565) pack_palette565(256, rgb, out);
      else pack_palette555(256, rgb, out);
      // Only colour index 0 gives the pixel 0.
      for (int i = 1; i < 256; ++i)
        if (out[i] == 0) out[i] = 1;
      break;
    case TF_1555:
      pack_palette555(256, rgb, out);
      for (int i = 0; i < 256; ++i) out[i] |= 0x8000;
      // With index 0 packed as 0x001F, the loop gives 0x801F and this line takes it back to
      // 0x001F, which is transparent.
      if (masked_by_alpha) out[0] &= 0x7FFF;
      break;
    case TF_4444:
      pack_palette4444(256, rgb, out);
      for (int i = 0; i < 256; ++i) out[i] |= 0xF000;
      if (masked_by_alpha) out[0] &= 0x0FFF;
      break;
    default:
      for (int i = 0; i < 256; ++i) out[i] = u16(i);
      break;
  }
}

// Returns 1 with the texture at the tail of the loaded list, or 0 with no device objects left in
// it. A texture that still has a surface must go through texture_destroy first, since upload
// overwrites the interface pointers.
int texture_create(Texture* t) {
  if (!t || !back_surface.dd2 || !direct3d.device) return 0;
  // The format and size follow the options as they are now: a flush after
  // an option change makes every texture again in its new form.
  if (!texture_surface_desc(t)) return 0;
  // The staging surface in system memory, with the converted texels.
  IDirectDrawSurface* staging = nullptr;
  IDirect3DTexture* staging_texture = nullptr;
  DDSURFACEDESC desc = t->desc;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  HRESULT r = back_surface.dd2->CreateSurface(&desc, &staging, nullptr);
  if (r != DD_OK) {
    d3d_log_failure("Error creating directdraw surface for texture", r);
    return 0;
  }
  DDSURFACEDESC locked{};
  locked.dwSize = sizeof locked;
  r = staging->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
  if (r == DD_OK) {
    convert_texels(*t, locked);
    staging->Unlock(nullptr);
    void* interface = nullptr;
    r = staging->QueryInterface(IID_IDirect3DTexture, &interface);
    staging_texture = static_cast<IDirect3DTexture*>(interface);
  }
  // A failed Lock or QueryInterface leaves r set, so the loop is skipped and the shared cleanup at
  // the end runs.
  for (int attempt = 0; r == DD_OK && attempt < kUploadAttempts; ++attempt) {
    DWORD total = 0, before = 0, after = 0;
    texture_mem_free(&total, &before);
    r = upload(t, staging_texture);
    if (r == DD_OK && t->handle != 0) {
      texture_mem_free(&total, &after);
      // An upload that leaves free memory unchanged counts as failed, unless the error detect
      // option is set. An after of 0 passes, whether memory is full or the query failed.
      if ((direct3d.D3DOptions & D3DOPT_ERROR_DETECT) || after == 0 || after != before) {
        release(staging_texture);
        release(staging);
        unlink(t);
        push_back(d3d_textures.loaded, t);
        t->stamp = direct3d.frame_count;
        return 1;
      }
      r = D3DERR_TEXTURE_LOAD_FAILED;  // loaded without taking texture memory
    } else if (r == DD_OK) {
      r = D3DERR_TEXTURE_CREATE_FAILED;
    }
    // Room is made by the least recently used texture this frame does not need.
    release_interfaces(t);
    t->handle = 0;
    Texture* oldest = d3d_textures.loaded.next;
    // The list runs from oldest to newest, so if its front was used this frame, so was the rest
    // and nothing can be evicted. r still holds the error for the log.
    if (oldest == &d3d_textures.loaded || oldest->stamp == direct3d.frame_count) break;
    texture_destroy(oldest);
    // Clearing r lets the loop go round again; after the last attempt it is kept, so that the log
    // names the real failure.
    if (attempt + 1 < kUploadAttempts) r = DD_OK;
  }
  error_log(d3d_error_name(r));
  release_interfaces(t);
  release(staging_texture);
  release(staging);
  t->handle = 0;
  t->stamp = 0;
  return 0;
}

void texture_mem_free(DWORD* total, DWORD* free) {
  *total = *free = 0;
  if (!back_surface.dd2) return;
  DDSCAPS caps{DDSCAPS_TEXTURE};
  const HRESULT r = back_surface.dd2->GetAvailableVidMem(&caps, total, free);
  if (r != DD_OK) {
    *total = *free = 0;
    d3d_log_failure("Cannot get free texture memory", r);
  }
}
