/*
 * Turns the game's 8-bit colour indices into 16-bit pixels and gives access to the view's pixels
 * in the draw target. The palette setters fill ColourLookup16 with brightness added, and the row
 * converters read it. A palette flash stays out of that table: it is kept in view_flash and added
 * to the finished picture by view_flash_apply, which acts only if view_redrawn was called since
 * the last present. Packing goes through pack_rgb while unpacking goes by green_mask, so the two
 * must describe the same format.
 */
#include "d3d/back_surface.h"

#include <algorithm>
#include <cstring>

#include "platform/display.h"
#include "shell/files/config_record.h"

// The processor's 512-bit lookups, where the compiler offers them; the
// plain loop on every other machine.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZUL_WIDE_LOOKUP 1
#include <immintrin.h>
#else
#define ZUL_WIDE_LOOKUP 0
#endif

u16 ColourLookup16[256]{};
u8 RgbxPalette[256][4]{};
// Starts as 5-6-5 to agree with the masks back_surface starts with; a change to one needs the
// matching change to the other.
u16 (*pack_rgb)(u8, u8, u8) = pack_rgb565;
u8 TintTable[TINT_ENTRIES][4]{};
int TintCount = 4;
ViewFlash view_flash{};
BackSurfaceState back_surface{nullptr, 0xF800, 0x07E0, {}, 0, {VIEW16_X, VIEW16_Y}, {VIEW16_X, VIEW16_Y}, 0};

namespace {

// The sum is clamped as an int before it is narrowed, so 250 + 32 gives 255 instead of wrapping to
// 26.
u8 bright(int channel, int add) { return u8(std::clamp(channel + add, 0, 255)); }

// Brightness x 16; a setting out of its range 0..7 from the file cannot overflow.
int brightness_add() { return std::clamp(config.Brightness, 0, 16) * 16; }

// The address of the view's top-left pixel in the last lock.
u8* view_address() {
  // Two bytes a pixel: with the view at (20, 60) and a pitch of 1280, the offset is 60 * 1280 + 40
  // = 76840 bytes.
  return static_cast<u8*>(back_surface.desc.lpSurface) + size_t(back_surface.view_origin[1]) * size_t(back_surface.desc.lPitch) +
         2 * size_t(back_surface.view_origin[0]);
}

}  // namespace

void tints_reset() {
  std::memset(TintTable, 0, sizeof TintTable);
  TintCount = 4;
}

void tint_set(int k, u8 red, u8 green, u8 blue, u8 level) {
  if (k < 0 || k >= TINT_ENTRIES) return;
  // The count follows the highest tint set. Setting tint 9 right after a reset makes it 10, and
  // tints 4 to 8 then count as in use though still zero.
  TintCount = std::max(TintCount, k + 1);
  u8* t = TintTable[k];
  t[0] = blue;
  t[1] = green;
  t[2] = red;
  t[3] = level;
}

// With four tints in use, number 6 falls back to tint 2. The mask also brings a negative number
// into 0..3.
const u8* tint_entry(int n) { return TintTable[n >= 0 && n < TintCount ? n : n & 3]; }

// Compares squared distances in the format's own channel steps, against the lookup as it stands
// with brightness. In 5-6-5, green has twice the steps of red and blue, so it weighs more.
u8 nearest_colour_index(u16 pixel) {
  // Channels of the display's format, each in its own bits.
  const bool is555 = back_surface.green_mask == 0x03E0;
  auto channels = [is555](u16 p, int c[3]) {
    c[0] = is555 ? (p >> 10) & 31 : (p >> 11) & 31;
    c[1] = is555 ? (p >> 5) & 31 : (p >> 5) & 63;
    c[2] = p & 31;
  };
  int want[3];
  channels(pixel, want);
  int best = 0, best_distance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    int c[3];
    channels(ColourLookup16[i], c);
    int d = 0;
    for (int k = 0; k < 3; ++k) d += (c[k] - want[k]) * (c[k] - want[k]);
    // The strict comparison keeps the lowest index on a tie, and an exact match ends the search.
    if (d < best_distance) {
      best = i;
      best_distance = d;
      if (d == 0) break;
    }
  }
  return u8(best);
}

// Keeps the top bits of each channel: (255, 128, 8) packs to 0xFC01 here and to 0x7E01 in 5-5-5.
u16 pack_rgb565(u8 r, u8 g, u8 b) { return u16(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); }
u16 pack_rgb555(u8 r, u8 g, u8 b) { return u16(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3)); }

void pixel_channels(u16 p, int& r, int& g, int& b) {
  const bool is555 = back_surface.green_mask == 0x03E0;
  // Each channel's top bit lands on bit 7 and the mask removes its neighbour's bits: 0xFC01 in
  // 5-6-5 gives 248, 128, 8.
  r = is555 ? (p >> 7) & 0xF8 : (p >> 8) & 0xF8;
  g = is555 ? (p >> 2) & 0xF8 : (p >> 3) & 0xFC;
  b = (p << 3) & 0xF8;
}

HRESULT backsurface_lock(u8** pixels, int* pitch) {
  IDirectDrawSurface* surface = display.target;
  if (!surface) return DDERR_INVALIDOBJECT;
  // Locks are not counted. A call made while locked only works out the address again from the kept
  // description, so it follows a view origin moved in between.
  if (!back_surface.locked) {
    if (display.primary && display.primary->IsLost() == DDERR_SURFACELOST) display.primary->Restore();
    back_surface.desc = DDSURFACEDESC{};
    back_surface.desc.dwSize = sizeof(DDSURFACEDESC);
    const HRESULT r = surface->Lock(nullptr, &back_surface.desc, DDLOCK_WAIT, nullptr);
    if (r != DD_OK) return r;
    const DDSURFACEDESC& d = back_surface.desc;
    // The sums are 64-bit so that they cannot overflow. A surface that fails the test is unlocked
    // before returning, which leaves the locked flag at 0 and the surface free for a later try.
    if (d.ddpfPixelFormat.dwRGBBitCount != 16 || i64(back_surface.view_origin[0]) + VIEW16_W > i64(d.dwWidth) ||
        i64(back_surface.view_origin[1]) + VIEW16_H > i64(d.dwHeight)) {
      surface->Unlock(nullptr);
      return DDERR_INVALIDPIXELFORMAT;
    }
    back_surface.locked = 1;
  }
  *pixels = view_address();
  *pitch = int(back_surface.desc.lPitch);
  return DD_OK;
}

void backsurface_unlock() {
  if (!back_surface.locked) return;
  if (display.target) display.target->Unlock(back_surface.desc.lpSurface);
  // Cleared even when there is no draw target any more, so the next lock starts afresh.
  back_surface.locked = 0;
}

void view_origin_set(int x, int y) {
  // Leaves x in 0..40 and y in 0..120.
  back_surface.view_origin[0] = std::clamp(x, 0, 640 - VIEW16_W);
  back_surface.view_origin[1] = std::clamp(y, 0, 480 - VIEW16_H);
}

void colour_lookup_set(int start, int count, const u8 (*colours)[4]) {
  if (!colours || start < 0 || count <= 0 || start >= 256) return;
  // Entries past 255 are dropped: start 250 with count 10 sets six.
  count = std::min(count, 256 - start);
  const int add = brightness_add();
  // The first colour given goes to entry start, so the array holds only the entries being set. Its
  // bytes run blue, green, red, while pack_rgb takes red first.
  for (int i = 0; i < count; ++i) {
    const u8* c = colours[i];
    u8* e = RgbxPalette[start + i];
    e[0] = c[0];
    e[1] = c[1];
    e[2] = c[2];
    ColourLookup16[start + i] = pack_rgb(bright(c[2], add), bright(c[1], add), bright(c[0], add));
  }
  // Those entries show their own colours again; with none left under the
  // flash, it is over.
  u64 any = 0;
  // One bit an entry, 64 to a word: entry 70 is bit 6 of word 1.
  for (int i = start; i < start + count; ++i) view_flash.covered[i >> 6] &= ~(u64(1) << (i & 63));
  for (const u64 w : view_flash.covered) any |= w;
  if (!any) view_flash.add = view_flash.red = 0;
}

void colour_lookup_flash(int amount, int extra_red, const u8 (*colours)[4]) {
  if (!colours) return;
  const int add = brightness_add();
  // Here the colours are indexed by entry number, unlike in colour_lookup_set, so the array must
  // reach entry 255.
  for (int i = 1; i < 256; ++i)
    ColourLookup16[i] = pack_rgb(bright(colours[i][2], add), bright(colours[i][1], add), bright(colours[i][0], add));
  view_flash.add = std::clamp(amount, 0, 255);
  // Red carries both parts: amount 40 with extra red 60 gives add 40 and red 100.
  view_flash.red = view_flash.add + std::clamp(extra_red, 0, 255);
  for (u64& w : view_flash.covered) w = ~u64(0);
  view_flash.covered[0] &= ~u64(1);  // entry 0 never flashes
}

void view_redrawn() { view_flash.redrawn = 1; }

void view_flash_apply() {
  const ViewFlash f = view_flash;
  // Cleared before any early return, so a frame presented again gets no flash later, even if this
  // present had none or its lock failed.
  view_flash.redrawn = 0;
  if (!f.redrawn || (f.add == 0 && f.red == 0)) return;
  u8* base = nullptr;
  int pitch = 0;
  if (backsurface_lock(&base, &pitch) != DD_OK) return;
  // The pixel values that stay: the colours of the entries outside the
  // flash, less those of the entries under it.
  static u64 stays[65536 / 64];
  // One bit for each of the 65536 pixel values, found at word p >> 6, bit p & 63. The table is
  // static, so it must be emptied on each call.
  std::memset(stays, 0, sizeof stays);
  auto covered = [&f](int i) { return (f.covered[i >> 6] >> (i & 63)) & 1; };
  for (int i = 0; i < 256; ++i)
    if (!covered(i)) stays[ColourLookup16[i] >> 6] |= u64(1) << (ColourLookup16[i] & 63);
  // Must follow the pass above: a colour shared by entry 0 and a covered entry ends up flashing.
  // Pixel values that belong to no entry, such as those of the 3D scene, are not in the set and
  // flash too.
  for (int i = 0; i < 256; ++i)
    if (covered(i)) stays[ColourLookup16[i] >> 6] &= ~(u64(1) << (ColourLookup16[i] & 63));
  for (int y = 0; y < VIEW16_H; ++y) {
    u16* row = reinterpret_cast<u16*>(base + i64(y) * pitch);
    for (int x = 0; x < VIEW16_W; ++x) {
      const u16 p = row[x];
      if ((stays[p >> 6] >> (p & 63)) & 1) continue;
      int r, g, b;
      pixel_channels(p, r, g, b);
      // With add 40 and red 100, the 5-6-5 pixel 0x8000 becomes (228, 40, 40), packed as 0xE145.
      row[x] = pack_rgb(bright(r, f.red), bright(g, f.add), bright(b, f.add));
    }
  }
  // As locks are not counted, this also ends one the caller may have held.
  backsurface_unlock();
}

void palette_entries_bright(int n, const u8* rgb, u8* out4) {
  const int add = brightness_add();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) out4[4 * i + k] = bright(rgb[3 * i + k], add);
}

void pack_palette565(int n, const u8* rgb, u16* out) {
  const int add = brightness_add();
  for (int i = 0; i < n; ++i)
    out[i] = pack_rgb565(bright(rgb[3 * i], add), bright(rgb[3 * i + 1], add), bright(rgb[3 * i + 2], add));
}

void pack_palette555(int n, const u8* rgb, u16* out) {
  const int add = brightness_add();
  for (int i = 0; i < n; ++i)
    out[i] = pack_rgb555(bright(rgb[3 * i], add), bright(rgb[3 * i + 1], add), bright(rgb[3 * i + 2], add));
}

void pack_palette4444(int n, const u8* rgb, u16* out) {
  const int add = brightness_add();
  // Keeps the top four bits of each channel: without brightness, (0x80, 0x40, 0xFF) gives 0x084F.
  for (int i = 0; i < n; ++i)
    out[i] = u16(((bright(rgb[3 * i], add) >> 4) << 8) | ((bright(rgb[3 * i + 1], add) >> 4) << 4) |
                 (bright(rgb[3 * i + 2], add) >> 4));
}

void pack_palette_display(int n, const u8* rgb, u16* out) {
  if (back_surface.green_mask == 0x03E0) pack_palette555(n, rgb, out);
  else pack_palette565(n, rgb, out);
}

u32 rgb_bright(u8 r, u8 g, u8 b) {
  const int add = brightness_add();
  return (u32(bright(r, add)) << 16) | (u32(bright(g, add)) << 8) | bright(b, add);
}

void convert_row16_plain(u16* out, const u8* in, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    out[i] = ColourLookup16[in[i]];
    out[i + 1] = ColourLookup16[in[i + 1]];
    out[i + 2] = ColourLookup16[in[i + 2]];
    out[i + 3] = ColourLookup16[in[i + 3]];
  }
  for (; i < n; ++i) out[i] = ColourLookup16[in[i]];
}

void sample_row16_plain(u16* out, const u8* source, const u32* offset, int n, const u16* table) {
  for (int i = 0; i < n; ++i) out[i] = table[source[offset[i]]];
}

#if ZUL_WIDE_LOOKUP
namespace {

// The pixels of 32 indices: the table's 256 pixels lie in eight registers
// of 32, four two-register permutes look up the index's low six bits in
// each quarter, and its two top bits choose the quarter.
struct Lookup512 {
  __m512i t[8];
};

__attribute__((target("avx512f,avx512bw"), always_inline)) inline Lookup512 lookup512(const u16* table) {
  Lookup512 l;
  for (int k = 0; k < 8; ++k) l.t[k] = _mm512_loadu_si512(table + 32 * k);
  return l;
}

__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i look_up(const Lookup512& l, __m512i index) {
  // The permute reads only the low six bits of each index, so all four quarters are looked up and
  // the masks below pick one. Index 200 is 128 + 64 + 8: entry 8 of the last quarter, 192 + 8.
  const __m512i q0 = _mm512_permutex2var_epi16(l.t[0], index, l.t[1]);
  const __m512i q1 = _mm512_permutex2var_epi16(l.t[2], index, l.t[3]);
  const __m512i q2 = _mm512_permutex2var_epi16(l.t[4], index, l.t[5]);
  const __m512i q3 = _mm512_permutex2var_epi16(l.t[6], index, l.t[7]);
  const __mmask32 upper_half = _mm512_test_epi16_mask(index, _mm512_set1_epi16(64));
  const __mmask32 upper_half_of_all = _mm512_test_epi16_mask(index, _mm512_set1_epi16(128));
  const __m512i low = _mm512_mask_blend_epi16(upper_half, q0, q1);
  const __m512i high = _mm512_mask_blend_epi16(upper_half, q2, q3);
  return _mm512_mask_blend_epi16(upper_half_of_all, low, high);
}

__attribute__((target("avx512f,avx512bw"))) void convert_row16_wide(u16* out, const u8* in, int n) {
  const Lookup512 l = lookup512(ColourLookup16);
  int i = 0;
  for (; i + 32 <= n; i += 32)
    _mm512_storeu_si512(out + i,
                        look_up(l, _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)))));
  // The remainder goes through the plain loop: of 45 indices, 32 are done wide and 13 here.
  convert_row16_plain(out + i, in + i, n - i);
}

// 32 samples a step where they lie within 64 bytes of the source: those
// bytes are read (no further) and the samples picked out of them by their
// offsets from the first; elsewhere one by one.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void sample_row16_wide(u16* out, const u8* source,
                                                                              const u32* offset, int n,
                                                                              const u16* table) {
  const Lookup512 l = lookup512(table);
  const __mmask16 all = 0xFFFF;  // (GCC 12's unmasked narrowing leaves its unused source undefined, and warns)
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    // Only the first and last offsets are tested, so those between must rise. If the last is below
    // the first, the unsigned difference wraps to a large value and the plain loop takes the
    // block.
    const u32 base = offset[i], reach = offset[i + 31] - base;
    if (reach > 63) {
      sample_row16_plain(out + i, source, offset + i, 32, table);
      continue;
    }
    const __m512i from = _mm512_set1_epi32(int(base));
    const __m128i near0 = _mm512_maskz_cvtepi32_epi8(all, _mm512_sub_epi32(_mm512_loadu_si512(offset + i), from));
    const __m128i near1 = _mm512_maskz_cvtepi32_epi8(all, _mm512_sub_epi32(_mm512_loadu_si512(offset + i + 16), from));
    const __m512i picks = _mm512_castsi256_si512(_mm256_set_m128i(near1, near0));
    // The mask has reach + 1 bits, so a reach of 20 reads 21 bytes. A reach of 63 is handled apart
    // because shifting a 64-bit value by 64 is undefined.
    const __m512i bytes = _mm512_maskz_loadu_epi8(reach == 63 ? ~__mmask64(0) : (__mmask64(1) << (reach + 1)) - 1,
                                                  source + base);
    const __m512i samples = _mm512_maskz_permutexvar_epi8(~__mmask64(0), picks, bytes);
    // Only the low 32 bytes are used; the upper half of picks is undefined after the cast.
    _mm512_storeu_si512(out + i, look_up(l, _mm512_cvtepu8_epi16(_mm512_maskz_extracti64x4_epi64(0xF, samples, 0))));
  }
  sample_row16_plain(out + i, source, offset + i, n - i, table);
}

bool wide_lookup() {
  // Asked once and kept. The wide functions are compiled for these instructions whatever the rest
  // of the program targets, so they must not be called on a processor lacking them.
  static const bool ok = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return ok;
}

bool wide_sampling() {
  static const bool ok = wide_lookup() && __builtin_cpu_supports("avx512vbmi");
  return ok;
}

}  // namespace
#endif

void sample_row16(u16* out, const u8* source, const u32* offset, int n, const u16* table) {
#if ZUL_WIDE_LOOKUP
  // Below 32 pixels the wide routine would only hand everything to the plain loop.
  if (n >= 32 && wide_sampling()) {
    sample_row16_wide(out, source, offset, n, table);
    return;
  }
#endif
  sample_row16_plain(out, source, offset, n, table);
}

void convert_row16(u16* out, const u8* in, int n) {
#if ZUL_WIDE_LOOKUP
  if (n >= 32 && wide_lookup()) {
    convert_row16_wide(out, in, n);
    return;
  }
#endif
  convert_row16_plain(out, in, n);
}
