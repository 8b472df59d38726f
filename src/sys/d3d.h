// The stand-in for the 3D-hardware interface in its execute-buffer form: the
// 3D interface of a display object with its devices to choose from, a device
// made on a 16-bit surface, viewports, execute buffers of transformed and
// lit vertices with their triangle, line and state instructions, materials
// and textures made from texture surfaces. Executing a buffer draws into the
// device's surface with our own rasteriser (sys/d3d_raster.h). Only the
// calls, flags, states and result codes the game uses exist; the numbers are
// this stand-in's own.
#pragma once

#include <vector>

#include "sys/ddraw.h"
#include "sys/win32.h"

using D3DVALUE = f32;
using D3DCOLOR = u32;  // 0xAARRGGBB
using D3DCOLORMODEL = u32;
using D3DTEXTUREHANDLE = u32;
using D3DMATERIALHANDLE = u32;

// Result codes.
enum : HRESULT {
  D3D_OK = 0,
  D3DERR_BADMAJORVERSION = HRESULT(0x887602BCu),
  D3DERR_BADMINORVERSION = HRESULT(0x887602BDu),
  D3DERR_EXECUTE_CLIPPED_FAILED = HRESULT(0x887602BEu),
  D3DERR_EXECUTE_CREATE_FAILED = HRESULT(0x887602BFu),
  D3DERR_EXECUTE_DESTROY_FAILED = HRESULT(0x887602C0u),
  D3DERR_EXECUTE_FAILED = HRESULT(0x887602C1u),
  D3DERR_EXECUTE_LOCK_FAILED = HRESULT(0x887602C2u),
  D3DERR_EXECUTE_LOCKED = HRESULT(0x887602C3u),
  D3DERR_EXECUTE_NOT_LOCKED = HRESULT(0x887602C4u),
  D3DERR_EXECUTE_UNLOCK_FAILED = HRESULT(0x887602C5u),
  D3DERR_LIGHT_SET_FAILED = HRESULT(0x887602C6u),
  D3DERR_MATERIAL_CREATE_FAILED = HRESULT(0x887602C7u),
  D3DERR_MATERIAL_DESTROY_FAILED = HRESULT(0x887602C8u),
  D3DERR_MATERIAL_GETDATA_FAILED = HRESULT(0x887602C9u),
  D3DERR_MATERIAL_SETDATA_FAILED = HRESULT(0x887602CAu),
  D3DERR_MATRIX_CREATE_FAILED = HRESULT(0x887602CBu),
  D3DERR_MATRIX_DESTROY_FAILED = HRESULT(0x887602CCu),
  D3DERR_MATRIX_GETDATA_FAILED = HRESULT(0x887602CDu),
  D3DERR_MATRIX_SETDATA_FAILED = HRESULT(0x887602CEu),
  D3DERR_SCENE_BEGIN_FAILED = HRESULT(0x887602CFu),
  D3DERR_SCENE_END_FAILED = HRESULT(0x887602D0u),
  D3DERR_SCENE_IN_SCENE = HRESULT(0x887602D1u),
  D3DERR_SCENE_NOT_IN_SCENE = HRESULT(0x887602D2u),
  D3DERR_SETVIEWPORTDATA_FAILED = HRESULT(0x887602D3u),
  D3DERR_TEXTURE_CREATE_FAILED = HRESULT(0x887602D4u),
  D3DERR_TEXTURE_DESTROY_FAILED = HRESULT(0x887602D5u),
  D3DERR_TEXTURE_GETSURF_FAILED = HRESULT(0x887602D6u),
  D3DERR_TEXTURE_LOAD_FAILED = HRESULT(0x887602D7u),
  D3DERR_TEXTURE_LOCK_FAILED = HRESULT(0x887602D8u),
  D3DERR_TEXTURE_LOCKED = HRESULT(0x887602D9u),
  D3DERR_TEXTURE_NO_SUPPORT = HRESULT(0x887602DAu),
  D3DERR_TEXTURE_NOT_LOCKED = HRESULT(0x887602DBu),
  D3DERR_TEXTURE_SWAP_FAILED = HRESULT(0x887602DCu),
  D3DERR_TEXTURE_UNLOCK_FAILED = HRESULT(0x887602DDu),
};

// Enumeration callbacks' answers.
enum : HRESULT { D3DENUMRET_CANCEL = 0, D3DENUMRET_OK = 1 };

// Colour models.
enum : D3DCOLORMODEL { D3DCOLOR_MONO = 1, D3DCOLOR_RGB = 2 };

// Render bit depths of a device.
enum : DWORD { DDBD_8 = 0x0800, DDBD_16 = 0x0400, DDBD_32 = 0x0100 };

// Which fields of a device description are valid. A hardware device's
// description has some; the emulation description of a hardware device has
// none, and so does the hardware description of a software device.
enum : DWORD {
  D3DDD_COLORMODEL = 0x0001,
  D3DDD_DEVCAPS = 0x0002,
  D3DDD_LINECAPS = 0x0010,
  D3DDD_TRICAPS = 0x0020,
  D3DDD_DEVICERENDERBITDEPTH = 0x0080,
  D3DDD_MAXBUFFERSIZE = 0x0200,
};

// Capabilities of a device's primitives.
enum : DWORD { D3DPRASTERCAPS_SUBPIXEL = 0x0020 };
enum : DWORD {
  D3DPSHADECAPS_COLORGOURAUDRGB = 0x0008,
  D3DPSHADECAPS_ALPHAFLATBLEND = 0x1000,
  D3DPSHADECAPS_ALPHAFLATSTIPPLED = 0x2000,
  D3DPSHADECAPS_ALPHAGOURAUDBLEND = 0x4000,
};
enum : DWORD {
  D3DPTEXTURECAPS_PERSPECTIVE = 0x0001,
  D3DPTEXTURECAPS_POW2 = 0x0002,
  D3DPTEXTURECAPS_ALPHA = 0x0004,
  D3DPTEXTURECAPS_TRANSPARENCY = 0x0008,
  D3DPTEXTURECAPS_SQUAREONLY = 0x0020,
};
enum : DWORD { D3DPTFILTERCAPS_NEAREST = 0x0001, D3DPTFILTERCAPS_LINEAR = 0x0002 };
enum : DWORD { D3DPTBLENDCAPS_MODULATE = 0x0008, D3DPTBLENDCAPS_MODULATEALPHA = 0x0010 };

struct D3DPRIMCAPS {
  DWORD dwSize;
  DWORD dwRasterCaps;
  DWORD dwShadeCaps;
  DWORD dwTextureCaps;
  DWORD dwTextureFilterCaps;
  DWORD dwTextureBlendCaps;
};

struct D3DDEVICEDESC {
  DWORD dwSize;
  DWORD dwFlags;  // D3DDD_: the fields that are valid
  D3DCOLORMODEL dcmColorModel;
  D3DPRIMCAPS dpcLineCaps;
  D3DPRIMCAPS dpcTriCaps;
  DWORD dwDeviceRenderBitDepth;
  DWORD dwMaxBufferSize;  // 0: no limit of its own
};

using LPD3DENUMDEVICESCALLBACK = HRESULT (*)(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                                             D3DDEVICEDESC* emulation, void* context);
using LPD3DENUMTEXTUREFORMATSCALLBACK = HRESULT (*)(DDSURFACEDESC* desc, void* context);

// A transformed and lit vertex: screen position, depth, 1/w, diffuse and
// specular colour, texture position. 32 bytes.
struct D3DTLVERTEX {
  D3DVALUE sx, sy, sz, rhw;
  D3DCOLOR color, specular;
  D3DVALUE tu, tv;
};

// Instructions of an execute buffer: a 4-byte header (opcode, size of one
// element, element count) followed by its elements.
enum : u8 {
  D3DOP_POINT = 1,
  D3DOP_LINE = 2,
  D3DOP_TRIANGLE = 3,
  D3DOP_STATELIGHT = 7,
  D3DOP_STATERENDER = 8,
  D3DOP_PROCESSVERTICES = 9,
  D3DOP_EXIT = 11,
};

struct D3DINSTRUCTION {
  u8 bOpcode;
  u8 bSize;
  u16 wCount;
};

struct D3DTRIANGLE {
  u16 v1, v2, v3;
  u16 wFlags;
};
enum : u16 { D3DTRIFLAG_START = 0, D3DTRIFLAG_EVEN = 0x1F };

struct D3DLINE {
  u16 v1, v2;
};

// A render or light state and its value.
struct D3DSTATE {
  DWORD dwState;
  DWORD dwArg;
};

struct D3DPROCESSVERTICES {
  DWORD dwFlags;
  u16 wStart;
  u16 wDest;
  DWORD dwCount;
  DWORD dwReserved;
};
enum : DWORD { D3DPROCESSVERTICES_COPY = 2 };

// Render states and their values.
enum : DWORD {
  D3DRENDERSTATE_TEXTUREHANDLE = 1,
  D3DRENDERSTATE_ANTIALIAS = 2,
  D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
  D3DRENDERSTATE_ZENABLE = 7,
  D3DRENDERSTATE_FILLMODE = 8,
  D3DRENDERSTATE_SHADEMODE = 9,
  D3DRENDERSTATE_LINEPATTERN = 10,
  D3DRENDERSTATE_ZWRITEENABLE = 14,
  D3DRENDERSTATE_TEXTUREMAG = 17,
  D3DRENDERSTATE_TEXTUREMIN = 18,
  D3DRENDERSTATE_SRCBLEND = 19,
  D3DRENDERSTATE_DESTBLEND = 20,
  D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
  D3DRENDERSTATE_CULLMODE = 22,
  D3DRENDERSTATE_DITHERENABLE = 26,
  D3DRENDERSTATE_BLENDENABLE = 27,
  D3DRENDERSTATE_SUBPIXEL = 31,
  D3DRENDERSTATE_SUBPIXELX = 32,
  D3DRENDERSTATE_STIPPLEDALPHA = 33,
  D3DRENDERSTATE_STIPPLEENABLE = 39,
  D3DRENDERSTATE_SPECULARENABLE = 29,
  D3DRENDERSTATE_COUNT = 40,
};
enum : DWORD { D3DFILL_SOLID = 3 };
enum : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum : DWORD { D3DCULL_NONE = 1 };
enum : DWORD { D3DFILTER_NEAREST = 1, D3DFILTER_LINEAR = 2 };
enum : DWORD { D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6 };
enum : DWORD { D3DTBLEND_MODULATE = 2, D3DTBLEND_MODULATEALPHA = 4 };
enum : DWORD { D3DLIGHTSTATE_MATERIAL = 1 };

enum : DWORD { D3DDEB_BUFSIZE = 0x0001 };
enum : DWORD { D3DEXECUTE_CLIPPED = 1, D3DEXECUTE_UNCLIPPED = 2 };

struct D3DEXECUTEBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwCaps;
  DWORD dwBufferSize;
  void* lpData;
};

struct D3DEXECUTEDATA {
  DWORD dwSize;
  DWORD dwVertexOffset;
  DWORD dwVertexCount;
  DWORD dwInstructionOffset;
  DWORD dwInstructionLength;
  DWORD dwHVertexOffset;
};

struct D3DVIEWPORT {
  DWORD dwSize;
  DWORD dwX, dwY;
  DWORD dwWidth, dwHeight;
  D3DVALUE dvScaleX, dvScaleY;
  D3DVALUE dvMaxX, dvMaxY;
  D3DVALUE dvMinZ, dvMaxZ;
};

struct D3DCOLORVALUE {
  D3DVALUE r, g, b, a;
};

struct D3DMATERIAL {
  DWORD dwSize;
  D3DCOLORVALUE diffuse, ambient, specular, emissive;
  D3DVALUE power;
  D3DTEXTUREHANDLE hTexture;
  DWORD dwRampSize;
};

struct IDirect3D;
struct IDirect3DDevice;
struct IDirect3DViewport;

struct IDirect3DExecuteBuffer {
  u32 refs;
  IDirect3DDevice* device;
  std::vector<u8> data;
  bool locked;
  D3DEXECUTEDATA execute_data;

  HRESULT Lock(D3DEXECUTEBUFFERDESC* desc);
  HRESULT Unlock();
  HRESULT SetExecuteData(D3DEXECUTEDATA* data);
  ULONG Release();
};

struct IDirect3DViewport {
  u32 refs;
  D3DVIEWPORT viewport;
  bool viewport_set;
  IDirect3DDevice* device;  // the device it was added to

  HRESULT SetViewport(D3DVIEWPORT* viewport);
  ULONG Release();
};

struct IDirect3DMaterial {
  u32 refs;
  D3DMATERIAL material;
  D3DMATERIALHANDLE handle;

  HRESULT SetMaterial(D3DMATERIAL* material);
  HRESULT GetHandle(IDirect3DDevice* device, D3DMATERIALHANDLE* handle);
  ULONG Release();
};

// A texture: the 3D interface of a texture surface. Load copies another
// texture's pixels into its surface and makes them ready for drawing, in
// colour (0xAARRGGBB) with the surface's palette and colour key applied.
struct IDirect3DTexture {
  u32 refs;
  IDirectDrawSurface* surface;
  IDirect3DDevice* device;  // the device its handle belongs to
  D3DTEXTUREHANDLE handle;
  bool loaded;
  std::vector<u32> argb;  // width x height texels
  std::vector<u8> keyed;  // 1 for a texel of the colour key; empty without a key
  // The same texels ready for drawing into either 16-bit format, and which
  // have alpha 0 (alone, or with those of the key); empty when none has.
  std::vector<u16> packed565, packed555;
  std::vector<u8> clear, keyed_or_clear;
  bool binary_alpha;  // every texel's alpha is 0 or 255
  // The palette and its version the texels were decoded with: an 8-bit
  // texture shows the colours its palette holds when it is drawn.
  const IDirectDrawPalette* decoded_palette;
  u32 decoded_version;

  HRESULT GetHandle(IDirect3DDevice* device, D3DTEXTUREHANDLE* handle);
  HRESULT Load(IDirect3DTexture* source);
  HRESULT Unload();
  ULONG AddRef();
  ULONG Release();
};

// The render states the rasteriser reads, as the last state instructions
// left them.
struct D3DRenderStates {
  DWORD value[D3DRENDERSTATE_COUNT];
  D3DMATERIALHANDLE light_material;
};

struct IDirect3DDevice {
  u32 refs;
  IDirect3D* d3d;
  IDirectDrawSurface* target;  // the surface it renders into
  int device_index;            // in the machine's device list
  IDirect3DViewport* viewport;
  bool in_scene;
  D3DRenderStates states;
  std::vector<IDirect3DTexture*> textures;  // by handle - 1; null when gone
  std::vector<D3DTLVERTEX> vertices;        // the processed vertices of an execute
  // What tests look at.
  u64 scenes;
  u64 executes;
  u64 triangles_drawn;
  u64 lines_drawn;

  HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, void* context);
  HRESULT AddViewport(IDirect3DViewport* viewport);
  HRESULT CreateExecuteBuffer(D3DEXECUTEBUFFERDESC* desc, IDirect3DExecuteBuffer** out, void* outer);
  HRESULT Execute(IDirect3DExecuteBuffer* buffer, IDirect3DViewport* viewport, DWORD flags);
  HRESULT BeginScene();
  HRESULT EndScene();
  ULONG Release();
};

struct IDirect3D {
  u32 refs;
  IDirectDraw* dd;

  HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context);
  HRESULT CreateViewport(IDirect3DViewport** out, void* outer);
  HRESULT CreateMaterial(IDirect3DMaterial** out, void* outer);
  ULONG Release();
};

// A 3D device the machine offers: its identifier, texts and descriptions,
// and the texture formats it takes.
struct D3DSysDevice {
  GUID guid;
  char description[64];
  char name[32];
  D3DDEVICEDESC hardware;
  D3DDEVICEDESC emulation;
  DDPIXELFORMAT formats[8];
  int format_count;
};

// The machine the stand-in plays: its 3D devices in enumeration order.
// ddraw_reset gives a software "RGB Emulation" device and one hardware
// device; the no_3d_hardware fault hides every hardware device, and the 3D
// card's faults (no_8bit_textures, square_textures, no_alpha_blend...) take
// abilities and texture formats away from them.
struct D3DSysConfig {
  D3DSysDevice devices[8];
  int device_count;
};
extern D3DSysConfig d3d_config;

// The default machine's two devices, for tests that build their own list.
D3DSysDevice d3d_sys_emulation_device();
D3DSysDevice d3d_sys_hardware_device();
// Texture formats by their usual names.
DDPIXELFORMAT d3d_format_8bit();
DDPIXELFORMAT d3d_format_565();
DDPIXELFORMAT d3d_format_555();
DDPIXELFORMAT d3d_format_1555();
DDPIXELFORMAT d3d_format_4444();

// Called by the display stand-in.
void d3d_reset();
HRESULT d3d_create(IDirectDraw* dd, IDirect3D** out);
HRESULT d3d_texture_of(IDirectDrawSurface* surface, IDirect3DTexture** out);
HRESULT d3d_device_create_on(IDirectDrawSurface* surface, const GUID& guid, IDirect3DDevice** out);
