// Direct3D start-up: the 3D interface of the display object, the choice of
// device, what the device can do, the viewport, the main execute batch, the
// background material, the fixed block of render states, the scene brackets,
// the shut-down, and the names of result codes for the log.
#pragma once

#include "shell/types.h"
#include "sys/d3d.h"

// D3DOptions bits (the option word kept in the configuration file).
enum : u32 {
  D3DOPT_BILINEAR = 1u << 0,
  D3DOPT_SMOOTH_STREAM = 1u << 1,
  D3DOPT_TEXTURE_ALPHA = 1u << 2,   // masked textures by texture alpha (clear: chroma keying)
  D3DOPT_ERROR_DETECT = 1u << 3,    // texture error detection by Direct3D alone
  D3DOPT_STIPPLE = 1u << 4,         // transparency by stippling
  D3DOPT_ALPHA_BLEND = 1u << 5,     // transparency by alpha blending
  D3DOPT_HERO_TEXTURE = 1u << 16,   // the hero drawn as a texture (clear: blitted)
  D3DOPT_SCREEN_FADES = 1u << 17,
  D3DOPT_TEXTURE_SIZE_SHIFT = 30,   // bits 30-31: largest texture side 64 << value
};
// D3DAvailable bits: as D3DOptions where they name a row, and sub-pixel accuracy.
enum : u32 { D3DAVAIL_SUBPIXEL = 1u << 6 };

// One device the enumeration offered that suits the game.
struct D3DDeviceRecord {
  GUID* guid_ptr;  // null when the enumeration gave none
  GUID guid;
  char description[64];
  char name[32];
  D3DDEVICEDESC hardware;
  D3DDEVICEDESC emulation;
};

struct Direct3DObjects {
  IDirect3D* d3d;
  IDirect3DDevice* device;
  IDirect3DViewport* viewport;
  IDirect3DMaterial* background;
  D3DMATERIALHANDLE background_handle;
  u32 frame_count;  // one more at every BeginScene
  D3DDeviceRecord devices[8];
  i32 device_count;
  i32 chosen;    // index of the chosen device, -1 before the choice
  i32 emulated;  // the chosen device is a software one
  u32 D3DOptions;
  u32 D3DAvailable;
  u32 BlendShadeMode;  // 0: flat alpha blending; 8: only Gouraud alpha blending
};

extern Direct3DObjects direct3d;

// 1 on success, 0 on failure.
int d3d_startup();
int d3d_query();
int d3d_devices_enum();
HRESULT d3d_device_enum_cb(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                           D3DDEVICEDESC* emulation, void* context);
int d3d_device_create();
void d3d_device_release();
struct ExecBatch;
void d3d_render_states(ExecBatch& batch);
void begin_scene();
void end_scene();
// Bracket software drawing into the back surface inside an open scene.
void scene_suspend();
void scene_resume();
void d3d_shutdown();
// The identifier of a result code, or "Error not in known error list".
const char* d3d_error_name(HRESULT result);
// error_log of the message, then of the result's name.
void d3d_log_failure(const char* message, HRESULT result);

// Every record of the Direct3D renderer back to its start (tests).
void d3d_state_reset();

// Handing the option word to and from the configuration record.
u32 d3d_options_get();
// Takes the word, sets the largest texture side from its bits 30-31 and
// sends the render states again to a device that is running. With a device
// running, only what it allows is taken: bits 0-2 where D3DAvailable has
// them, bits 3, 16, 17 and 30-31 as given, the transparency method (bits
// 4-5) as the device set it, no other bit.
void d3d_options_set(u32 word);
