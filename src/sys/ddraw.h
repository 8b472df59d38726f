// The stand-in for the display-hardware interface: display drivers to choose
// from, a display object that sets the display mode, surfaces whose pixels
// live in memory (8-bit palette indices, or 16-bit colour in the display's
// 5-6-5 or 5-5-5 format or a texture format of its own), a flipping primary
// with one back buffer, colour fills and copies, colour keys, lost surfaces
// and their restoring, palette objects, the clipper of windowed mode and the
// texture memory that texture surfaces take. Whatever the primary shows is
// handed to the host when it is flipped (or, without a back buffer, when a
// write to it ends). Only the calls, flags and result codes the game uses
// exist; the numbers are this stand-in's own.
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
  DDERR_ALREADYINITIALIZED = HRESULT(0x88760011u),
  DDERR_CURRENTLYNOTAVAIL = HRESULT(0x88760012u),
  DDERR_INVALIDSURFACETYPE = HRESULT(0x88760013u),
  DDERR_NO3D = HRESULT(0x88760014u),
  DDERR_EXCEPTION = HRESULT(0x88760015u),
  DDERR_BLTFASTCANTCLIP = HRESULT(0x88760016u),
  DDERR_CANNOTATTACHSURFACE = HRESULT(0x88760017u),
  DDERR_CANNOTDETACHSURFACE = HRESULT(0x88760018u),
  DDERR_CANTCREATEDC = HRESULT(0x88760019u),
  DDERR_CANTDUPLICATE = HRESULT(0x8876001Au),
  DDERR_CANTLOCKSURFACE = HRESULT(0x8876001Bu),
  DDERR_CANTPAGELOCK = HRESULT(0x8876001Cu),
  DDERR_CANTPAGEUNLOCK = HRESULT(0x8876001Du),
  DDERR_CLIPPERISUSINGHWND = HRESULT(0x8876001Eu),
  DDERR_COLORKEYNOTSET = HRESULT(0x8876001Fu),
  DDERR_DCALREADYCREATED = HRESULT(0x88760020u),
  DDERR_DIRECTDRAWALREADYCREATED = HRESULT(0x88760021u),
  DDERR_EXCLUSIVEMODEALREADYSET = HRESULT(0x88760022u),
  DDERR_HEIGHTALIGN = HRESULT(0x88760023u),
  DDERR_HWNDALREADYSET = HRESULT(0x88760024u),
  DDERR_HWNDSUBCLASSED = HRESULT(0x88760025u),
  DDERR_IMPLICITLYCREATED = HRESULT(0x88760026u),
  DDERR_INCOMPATIBLEPRIMARY = HRESULT(0x88760027u),
  DDERR_INVALIDCAPS = HRESULT(0x88760028u),
  DDERR_INVALIDCLIPLIST = HRESULT(0x88760029u),
  DDERR_INVALIDDIRECTDRAWGUID = HRESULT(0x8876002Au),
  DDERR_INVALIDMODE = HRESULT(0x8876002Bu),
  DDERR_INVALIDPIXELFORMAT = HRESULT(0x8876002Cu),
  DDERR_INVALIDPOSITION = HRESULT(0x8876002Du),
  DDERR_INVALIDRECT = HRESULT(0x8876002Eu),
  DDERR_LOCKEDSURFACES = HRESULT(0x8876002Fu),
  DDERR_NOALPHAHW = HRESULT(0x88760030u),
  DDERR_NOBLTHW = HRESULT(0x88760031u),
  DDERR_NOCLIPLIST = HRESULT(0x88760032u),
  DDERR_NOCLIPPERATTACHED = HRESULT(0x88760033u),
  DDERR_NOCOLORCONVHW = HRESULT(0x88760034u),
  DDERR_NOCOLORKEY = HRESULT(0x88760035u),
  DDERR_NOCOLORKEYHW = HRESULT(0x88760036u),
  DDERR_NOCOOPERATIVELEVELSET = HRESULT(0x88760037u),
  DDERR_NODC = HRESULT(0x88760038u),
  DDERR_NODDROPSHW = HRESULT(0x88760039u),
  DDERR_NODIRECTDRAWSUPPORT = HRESULT(0x8876003Au),
  DDERR_NOEMULATION = HRESULT(0x8876003Bu),
  DDERR_NOFLIPHW = HRESULT(0x8876003Cu),
  DDERR_NOGDI = HRESULT(0x8876003Du),
  DDERR_NOHWND = HRESULT(0x8876003Eu),
  DDERR_NOMIPMAPHW = HRESULT(0x8876003Fu),
  DDERR_NOMIRRORHW = HRESULT(0x88760040u),
  DDERR_NOOVERLAYDEST = HRESULT(0x88760041u),
  DDERR_NOOVERLAYHW = HRESULT(0x88760042u),
  DDERR_NOPALETTEHW = HRESULT(0x88760043u),
  DDERR_NORASTEROPHW = HRESULT(0x88760044u),
  DDERR_NOROTATIONHW = HRESULT(0x88760045u),
  DDERR_NOSTRETCHHW = HRESULT(0x88760046u),
  DDERR_NOT4BITCOLOR = HRESULT(0x88760047u),
  DDERR_NOT4BITCOLORINDEX = HRESULT(0x88760048u),
  DDERR_NOT8BITCOLOR = HRESULT(0x88760049u),
  DDERR_NOTAOVERLAYSURFACE = HRESULT(0x8876004Au),
  DDERR_NOTEXTUREHW = HRESULT(0x8876004Bu),
  DDERR_NOTINITIALIZED = HRESULT(0x8876004Cu),
  DDERR_NOTPAGELOCKED = HRESULT(0x8876004Du),
  DDERR_NOTPALETTIZED = HRESULT(0x8876004Eu),
  DDERR_NOVSYNCHW = HRESULT(0x8876004Fu),
  DDERR_NOZBUFFERHW = HRESULT(0x88760050u),
  DDERR_NOZOVERLAYHW = HRESULT(0x88760051u),
  DDERR_OUTOFCAPS = HRESULT(0x88760052u),
  DDERR_OVERLAYCANTCLIP = HRESULT(0x88760053u),
  DDERR_OVERLAYCOLORKEYONLYONEACTIVE = HRESULT(0x88760054u),
  DDERR_OVERLAYNOTVISIBLE = HRESULT(0x88760055u),
  DDERR_PALETTEBUSY = HRESULT(0x88760056u),
  DDERR_REGIONTOOSMALL = HRESULT(0x88760057u),
  DDERR_SURFACEALREADYATTACHED = HRESULT(0x88760058u),
  DDERR_SURFACEALREADYDEPENDENT = HRESULT(0x88760059u),
  DDERR_SURFACEISOBSCURED = HRESULT(0x8876005Au),
  DDERR_SURFACENOTATTACHED = HRESULT(0x8876005Bu),
  DDERR_TOOBIGHEIGHT = HRESULT(0x8876005Cu),
  DDERR_TOOBIGSIZE = HRESULT(0x8876005Du),
  DDERR_TOOBIGWIDTH = HRESULT(0x8876005Eu),
  DDERR_UNSUPPORTED = HRESULT(0x8876005Fu),
  DDERR_UNSUPPORTEDFORMAT = HRESULT(0x88760060u),
  DDERR_UNSUPPORTEDMASK = HRESULT(0x88760061u),
  DDERR_VERTICALBLANKINPROGRESS = HRESULT(0x88760062u),
  DDERR_WRONGMODE = HRESULT(0x88760063u),
  DDERR_XALIGN = HRESULT(0x88760064u),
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
  DDSCAPS_ALLOCONLOAD = 0x04000000,
};

enum : DWORD { DDLOCK_WAIT = 0x0001 };
enum : DWORD { DDCKEY_SRCBLT = 0x0008 };
enum : DWORD { DDFLIP_WAIT = 0x0001 };
enum : DWORD { DDBLT_COLORFILL = 0x0400, DDBLT_WAIT = 0x01000000 };
enum : DWORD { DDBLTFAST_NOCOLORKEY = 0x0000, DDBLTFAST_WAIT = 0x0010 };
enum : DWORD { DDPCAPS_8BIT = 0x0004, DDPCAPS_ALLOW256 = 0x0040 };
enum : DWORD { DDCAPS_BANKSWITCHED = 0x0008, DDCAPS_NOHARDWARE = 0x02000000 };
enum : DWORD { DDPF_ALPHAPIXELS = 0x0001, DDPF_PALETTEINDEXED8 = 0x0020, DDPF_RGB = 0x0040 };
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
  DWORD dwRGBAlphaBitMask;
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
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
struct IDirect3DTexture;
struct IDirect3DDevice;

// Interfaces that QueryInterface hands out besides the object's own.
extern const GUID IID_IDirectDraw2;
extern const GUID IID_IDirect3D;
extern const GUID IID_IDirect3DTexture;

struct IDirectDrawPalette {
  u32 refs;
  DWORD caps;
  PALETTEENTRY entries[256];
  u32 version;  // rises with every SetEntries: a texture drawn through it sees the new colours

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
  DDPIXELFORMAT format;
  std::vector<u8> pixels;
  bool lost;
  bool locked;
  IDirectDrawSurface* back;   // the primary's attached back buffer
  IDirectDrawSurface* front;  // the back buffer's primary
  IDirectDrawPalette* palette;
  IDirectDrawClipper* clipper;
  bool has_colour_key;
  DWORD colour_key;       // the source colour key: a pixel value of the surface
  DWORD texture_bytes;    // texture memory this surface holds
  IDirect3DTexture* texture;  // its texture interface while one lives (it holds the surface)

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
  HRESULT GetPixelFormat(DDPIXELFORMAT* format);
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
  // IID_IDirect3DTexture on a texture surface; a Direct3D device's
  // identifier on a 16-bit surface made for 3D rendering.
  HRESULT QueryInterface(const GUID& iid, void** out);
  ULONG AddRef();
  ULONG Release();
};

struct IDirectDraw {
  u32 refs;
  HWND window;
  DWORD cooperation;
  int mode_width, mode_height, mode_bits;
  bool mode_set;
  int driver;  // index in the driver list; -1 for the primary display driver

  HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation);
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits);
  HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer);
  HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, void* outer);
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, void* outer);
  HRESULT GetVerticalBlankStatus(BOOL* in_blank);
  HRESULT WaitForVerticalBlank(DWORD flags, void* event);
  HRESULT FlipToGDISurface();
  // Total and free bytes of the memory of that kind (DDSCAPS_TEXTURE).
  HRESULT GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free);
  // IID_IDirectDraw2 gives this object again; IID_IDirect3D its 3D interface.
  HRESULT QueryInterface(const GUID& iid, void** out);
  ULONG AddRef();
  ULONG Release();
};

// The second version of the display object's interface has the same calls.
using IDirectDraw2 = IDirectDraw;

using LPDDENUMCALLBACKA = BOOL (*)(GUID* guid, char* description, char* name, void* context);

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, void* outer);
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context);

// A display driver the machine has besides the primary display driver (a
// second display adapter), as the enumeration lists it.
struct DirectDrawDriver {
  GUID guid;
  char description[64];
  char name[32];
  bool no_hardware;  // its capabilities say DDCAPS_NOHARDWARE
};

// The machine the stand-in plays: tests change it after ddraw_reset. The
// faults display_555 and second_display give it a 5-5-5 display and a 3D
// add-in board as well.
struct DirectDrawConfig {
  bool rgb555;  // 16-bit display pages are 5-5-5 (else 5-6-5)
  DirectDrawDriver drivers[4];
  int driver_count;
  DWORD texture_memory;  // bytes of video memory for textures
};
extern DirectDrawConfig ddraw_config;

// What tests look at: frames presented, the live objects and the colours the
// host was last shown.
struct DirectDrawState {
  u64 frames_presented;
  IDirectDrawSurface* primary;  // the live primary, if any
  int live_objects;             // display objects, surfaces, palettes, clippers, 3D objects
  u64 flips_to_gdi;
  DWORD texture_memory_used;
  // Told of every frame that reaches the screen, with its number (0 for
  // the first), before the count moves on.
  void (*present_listener)(u64 frame);
};
extern DirectDrawState ddraw_state;

// A fresh stand-in: no objects, the default machine.
void ddraw_reset();
// The pixel format of 16-bit display pages.
DDPIXELFORMAT ddraw_display_format16();
// A primary without a back buffer shows what was just drawn into it.
void ddraw_surface_drawn(IDirectDrawSurface* surface);
// The RGB colours (768 bytes) an 8-bit primary shows through its palette: the
// palette's colours, with explicit entries taken from the system's palette.
void ddraw_primary_colours(const IDirectDrawSurface* primary, u8* rgb);
