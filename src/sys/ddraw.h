// The stand-in for the display-hardware interface: a display object that sets
// the display mode, surfaces whose pixels live in memory (8-bit palette
// indices or 16-bit 5-6-5 colour), a flipping primary with one back buffer,
// colour fills and copies, lost surfaces and their restoring, palette objects
// and the clipper of windowed mode. Whatever the primary shows is handed to
// the host when it is flipped (or, without a back buffer, when a write to it
// ends). Only the calls, flags and result codes the game uses exist; the
// numbers are this stand-in's own.
#pragma once

#include <vector>

#include "sys/win32.h"

using ULONG = u32;


// Result codes.
enum : HRESULT {
  DD_OK = 0,
  DDERR_GENERIC = HRESULT(0x88760001u),
  DDERR_INVALIDPARAMS = HRESULT(0x88760002u),
  DDERR_INVALIDOBJECT = HRESULT(0x88760003u),
  DDERR_OUTOFMEMORY = HRESULT(0x88760004u),
  DDERR_OUTOFVIDEOMEMORY = HRESULT(0x88760005u),
  DDERR_SURFACELOST = HRESULT(0x88760006u),
  DDERR_SURFACEBUSY = HRESULT(0x88760007u),
  DDERR_NOTFOUND = HRESULT(0x88760008u),
  DDERR_NOEXCLUSIVEMODE = HRESULT(0x88760009u),
  DDERR_UNSUPPORTEDMODE = HRESULT(0x8876000Au),
  DDERR_PRIMARYSURFACEALREADYEXISTS = HRESULT(0x8876000Bu),
  DDERR_NOTFLIPPABLE = HRESULT(0x8876000Cu),
  DDERR_NOTLOCKED = HRESULT(0x8876000Du),
  DDERR_NODIRECTDRAWHW = HRESULT(0x8876000Eu),
  DDERR_NOPALETTEATTACHED = HRESULT(0x8876000Fu),
  DDERR_WASSTILLDRAWING = HRESULT(0x88760010u),
};

// Cooperative levels.
enum : DWORD {
  DDSCL_FULLSCREEN = 0x0001,
  DDSCL_NOWINDOWCHANGES = 0x0004,
  DDSCL_NORMAL = 0x0008,
  DDSCL_EXCLUSIVE = 0x0010,
  DDSCL_ALLOWMODEX = 0x0040,
};

// Surface description fields present.
enum : DWORD {
  DDSD_CAPS = 0x0001,
  DDSD_HEIGHT = 0x0002,
  DDSD_WIDTH = 0x0004,
  DDSD_PITCH = 0x0008,
  DDSD_BACKBUFFERCOUNT = 0x0020,
  DDSD_LPSURFACE = 0x0800,
  DDSD_PIXELFORMAT = 0x1000,
};

// Surface capabilities.
enum : DWORD {
  DDSCAPS_BACKBUFFER = 0x0004,
  DDSCAPS_COMPLEX = 0x0008,
  DDSCAPS_FLIP = 0x0010,
  DDSCAPS_FRONTBUFFER = 0x0020,
  DDSCAPS_OFFSCREENPLAIN = 0x0040,
  DDSCAPS_PRIMARYSURFACE = 0x0200,
  DDSCAPS_SYSTEMMEMORY = 0x0800,
  DDSCAPS_TEXTURE = 0x1000,
  DDSCAPS_3DDEVICE = 0x2000,
  DDSCAPS_VIDEOMEMORY = 0x4000,
};

enum : DWORD { DDLOCK_WAIT = 0x0001 };
enum : DWORD { DDFLIP_WAIT = 0x0001 };
enum : DWORD { DDBLT_COLORFILL = 0x0400, DDBLT_WAIT = 0x01000000 };
enum : DWORD { DDBLTFAST_NOCOLORKEY = 0x0000, DDBLTFAST_WAIT = 0x0010 };
enum : DWORD { DDPCAPS_8BIT = 0x0004, DDPCAPS_ALLOW256 = 0x0040 };
enum : DWORD { DDCAPS_BANKSWITCHED = 0x0008, DDCAPS_NOHARDWARE = 0x02000000 };
enum : DWORD { DDPF_PALETTEINDEXED8 = 0x0020, DDPF_RGB = 0x0040 };
enum : DWORD { DDWAITVB_BLOCKBEGIN = 0x0001 };

// Palette entry flags.
enum : u8 { PC_EXPLICIT = 0x02, PC_NOCOLLAPSE = 0x04 };

struct PALETTEENTRY {
  u8 peRed, peGreen, peBlue, peFlags;
};

struct DDSCAPS {
  DWORD dwCaps;
};

struct DDCAPS {
  DWORD dwSize;
  DWORD dwCaps;
  DWORD dwVidMemTotal;
  DWORD dwVidMemFree;
};

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask, dwGBitMask, dwBBitMask;
};

struct DDSURFACEDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;
  DWORD dwBackBufferCount;
  void* lpSurface;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
};

struct DDBLTFX {
  DWORD dwSize;
  DWORD dwFillColor;
};

struct IDirectDraw;
struct IDirectDrawSurface;

struct IDirectDrawPalette {
  u32 refs;
  DWORD caps;
  PALETTEENTRY entries[256];

  HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries);
  HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries);
  ULONG AddRef();
  ULONG Release();
};

struct IDirectDrawClipper {
  u32 refs;
  HWND window;

  HRESULT SetHWnd(DWORD flags, HWND window);
  ULONG Release();
};

struct IDirectDrawSurface {
  u32 refs;
  DWORD caps;
  int width;
  int height;
  int bits;  // 8 or 16
  int pitch;
  std::vector<u8> pixels;
  bool lost;
  bool locked;
  IDirectDrawSurface* back;   // the primary's attached back buffer
  IDirectDrawSurface* front;  // the back buffer's primary
  IDirectDrawPalette* palette;
  IDirectDrawClipper* clipper;

  HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event);
  HRESULT Unlock(void* rect);
  HRESULT Flip(IDirectDrawSurface* target, DWORD flags);
  HRESULT Blt(RECT* dest, IDirectDrawSurface* source, RECT* source_rect, DWORD flags, DDBLTFX* fx);
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* source_rect, DWORD flags);
  HRESULT IsLost();
  HRESULT Restore();
  HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out);
  HRESULT GetSurfaceDesc(DDSURFACEDESC* desc);
  HRESULT SetPalette(IDirectDrawPalette* palette);
  HRESULT SetClipper(IDirectDrawClipper* clipper);
  ULONG AddRef();
  ULONG Release();
};

struct IDirectDraw {
  u32 refs;
  HWND window;
  DWORD cooperation;
  int mode_width, mode_height, mode_bits;
  bool mode_set;

  HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation);
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits);
  HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer);
  HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, void* outer);
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, void* outer);
  HRESULT GetVerticalBlankStatus(BOOL* in_blank);
  HRESULT WaitForVerticalBlank(DWORD flags, void* event);
  HRESULT FlipToGDISurface();
  ULONG Release();
};

using LPDDENUMCALLBACKA = BOOL (*)(GUID* guid, char* description, char* name, void* context);

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, void* outer);
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context);

// What tests look at: frames presented, the live objects and the colours the
// host was last shown.
struct DirectDrawState {
  u64 frames_presented;
  IDirectDrawSurface* primary;  // the live primary, if any
  int live_objects;             // display objects, surfaces, palettes, clippers
  u64 flips_to_gdi;
};
extern DirectDrawState ddraw_state;

void ddraw_reset();
// The RGB colours (768 bytes) an 8-bit primary shows through its palette: the
// palette's colours, with explicit entries taken from the system's palette.
void ddraw_primary_colours(const IDirectDrawSurface* primary, u8* rgb);
