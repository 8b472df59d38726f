// The host: the narrow layer below the platform stand-in that owns the real
// (or virtual) machine: the clock, the window the display is shown in, raw
// input and, later, audio output. Two hosts exist: the headless host (tests,
// scripted runs) and the SDL host (a real window). One is chosen at start-up
// and everything above reaches it only through the record below, so no code
// outside src/sys/ knows which one runs.
#pragma once

#include "shell/types.h"

// One raw input event, in the units the stand-in's devices use.
enum class HostEventKind : u8 {
  key,       // dik (bit 7: extended key), down
  mouse,     // relative motion dx, dy, wheel dz, buttons held (bit 0 left, 1 right, 2 middle, 3 side)
  joystick,  // axes X, Y, Z, Rx, Ry, Rz (-32768..32767), buttons held (bit k: button k)
  quit,      // the window's close button
};

constexpr int HOST_JOYSTICK_AXES = 6;

struct HostEvent {
  HostEventKind kind;
  u8 dik;
  bool down;
  i32 dx, dy, dz;
  i32 axes[HOST_JOYSTICK_AXES];
  u32 buttons;
};

// The first joystick or game controller attached.
struct HostJoystick {
  char name[64];
  int axes;     // 0..6, in the order X, Y, Z, Rx, Ry, Rz
  int buttons;  // 0..32
  bool force_feedback;
};

// The format of the audio output: frames a second, bits a sample (8:
// unsigned, 16: signed little-endian) and channels (1, or 2 interleaved
// left first).
struct AudioFormat {
  u32 rate;
  u16 bits;
  u16 channels;
};

// A presented frame: the pixels of the display's front page and, for 8-bit
// pages, the 256 RGB colours they index.
struct HostFrame {
  const u8* pixels;
  int width;
  int height;
  int pitch;       // bytes
  int bits;        // 8 (palette indices) or 16 (5-6-5 RGB, or 5-5-5 with rgb555)
  const u8* rgb;   // 768 bytes, 8-bit pages only
  bool rgb555;
};

// The red, green and blue (8 bits each) of a 16-bit pixel of a frame.
inline void host_pixel16_rgb(u32 v, bool rgb555, u8 out[3]) {
  if (rgb555) {
    out[0] = u8(((v >> 10) & 31) * 255 / 31);
    out[1] = u8(((v >> 5) & 31) * 255 / 31);
  } else {
    out[0] = u8(((v >> 11) & 31) * 255 / 31);
    out[1] = u8(((v >> 5) & 63) * 255 / 63);
  }
  out[2] = u8((v & 31) * 255 / 31);
}

// Faults a test can inject into the stand-in.
enum class SysFault : u8 {
  register_class,   // the window class cannot be registered
  create_window,    // the window cannot be created
  ddraw_create,     // DirectDrawCreate fails
  get_caps,         // GetCaps fails
  cooperative,      // SetCooperativeLevel fails
  display_mode,     // SetDisplayMode fails
  flip_chain,       // a primary with a back buffer cannot be made
  video_memory,     // no surface fits in video memory
  system_memory,    // no surface fits in system memory
  create_surface,   // no surface can be made at all
  attach,           // GetAttachedSurface fails
  create_palette,   // CreatePalette fails
  not_palettised,   // the display reports no palette
  no_sound,         // there is no sound device
  sound_busy,       // the sound device is held by another program
  sound_buffer,     // no sound buffer can be made
  sound_duplicate,  // sound buffers cannot be duplicated
  sound_play,       // sound buffers refuse to play
  dinput_create,    // the input object cannot be made
  input_acquire,    // input devices cannot be acquired
  no_library,       // no library can be loaded at run time
  no_3d_hardware,   // the machine has no hardware 3D device (only software emulation)
  // The display and the 3D card of other machines: what they lack, and the
  // set-up steps that fail on them.
  no_ddraw2,              // the display object has no second interface (an old runtime)
  display_555,            // the display's 16-bit mode is 5-5-5 (not 5-6-5)
  second_display,         // a 3D add-in board is a second display driver beside the primary one
  no_direct3d,            // the display object has no 3D interface
  enum_devices,           // the 3D devices cannot be listed
  create_device,          // the 3D device cannot be made
  enum_texture_formats,   // the 3D device's texture formats cannot be listed
  create_viewport,        // no viewport can be made
  add_viewport,           // the viewport cannot be given to the device
  set_viewport,           // the viewport's parameters are refused
  create_execute_buffer,  // no execute buffer can be made
  create_material,        // no material can be made
  no_8bit_textures,       // the 3D card takes no palettised textures
  no_565_textures,        // the 3D card takes no 5-6-5 textures
  no_1555_textures,       // the 3D card takes no 1-5-5-5 textures
  square_textures,        // the 3D card takes square textures only
  no_alpha_blend,         // the 3D card cannot alpha blend (it stipples instead)
  alpha_gouraud_only,     // the 3D card alpha blends only Gouraud-shaded faces
  vidmem_static,          // the free texture memory reads the same whatever is made
  vidmem_query,           // the free texture memory cannot be read
  count,
};

// Frame-timed faults: each fires once, when the given number of frames has
// been presented.
enum class SysFrameFault : u8 {
  surface_lost,        // the primary surface (and its back buffer) is lost
  lock_fails,          // the next Lock of any surface fails
  execute_lock_fails,  // the next Lock of an execute buffer fails (the 3D card is busy)
  input_lost,          // every acquired input device loses its input
  count,
};

struct Host {
  const char* name;
  // Opens the window (or nothing); false when the host cannot run here, after
  // printing one line that says why.
  bool (*start)();
  void (*stop)();
  // The millisecond clock and the wait.
  u32 (*clock_ms)();
  void (*sleep_ms)(u32 ms);
  // Moves waiting raw input into `out`; false when nothing is waiting.
  bool (*next_event)(HostEvent& out);
  // Shows a presented frame.
  void (*show_frame)(const HostFrame& frame);
  // Shows the front page again because only its colours changed (palette
  // fades and flashes). Not a new frame: nothing is counted or captured.
  void (*refresh_frame)(const HostFrame& frame);
  // The game hides or shows the pointer over its window.
  void (*cursor_visible)(bool visible);
  // Audio output. audio_open opens the output at a format (or moves an open
  // one to it); false when there is no sound device. From then on the host
  // takes mixed frames from the mixer (sys/mixer.h) as fast as they play.
  // Every change to what the mixer reads happens between audio_lock and
  // audio_unlock.
  bool (*audio_open)(const AudioFormat& format);
  void (*audio_close)();
  void (*audio_lock)();
  void (*audio_unlock)();
  // The game holds the mouse: relative motion only, the pointer kept inside
  // the window.
  void (*mouse_capture)(bool captured);
  // The first joystick; false when none is attached.
  bool (*joystick_describe)(HostJoystick& out);
  // How the display is shown: the whole screen (the display object holds it
  // exclusively, full screen) or a window on the desktop (normal
  // cooperation). Said before the display's first frame; a frame shown
  // before anything was said is shown in a window.
  void (*display_full_screen)(bool full_screen);
};

extern const Host headless_host;
extern const Host sdl_host;

// The host in use (the headless one until host_select says otherwise).
const Host& host();
// Chooses the host from ZUL_HOST ("headless"; anything else or unset: SDL)
// and starts it. False when it cannot run; the reason was printed.
bool host_select_and_start();
void host_use(const Host& h);
void host_stop();

// Shorthands through the host in use. host_audio_open fails while the
// no_sound fault is in force, and the first time it fails in a run it says
// on standard error that the game runs without sound.
u32 host_clock_ms();
void host_sleep_ms(u32 ms);
void host_cursor_visible(bool visible);
bool host_audio_open(const AudioFormat& format);
void host_audio_close();
void host_mouse_capture(bool captured);
bool host_joystick_describe(HostJoystick& out);
void host_display_full_screen(bool full_screen);

// The size of the window the display is shown in when it is not full
// screen, for the room the desktop has for it: the largest whole multiple of
// 640x480 that fits, never less than 640x480 itself.
struct HostWindowSize {
  int width, height;
};
HostWindowSize host_window_size(int room_width, int room_height);

// Holds the audio output off for the life of the record.
struct HostAudioLock {
  HostAudioLock() { host().audio_lock(); }
  ~HostAudioLock() { host().audio_unlock(); }
  HostAudioLock(const HostAudioLock&) = delete;
  HostAudioLock& operator=(const HostAudioLock&) = delete;
};

// Raw input collected from the host, as the input devices of the stand-in see
// it. The window messages are made from the same events.
struct HostInput {
  u8 keys[256];     // keys held, by DIK number
  i32 mouse_dx, mouse_dy, mouse_dz;  // motion not yet read by a device
  u32 mouse_buttons;
  i32 joy_axes[HOST_JOYSTICK_AXES];  // -32768..32767
  u32 joy_buttons;
  // Key events in order, for a buffered keyboard device: a ring that keeps
  // the newest events and counts the ones it had to drop.
  struct KeyEvent {
    u8 dik;
    bool down;
    u32 sequence;
  };
  KeyEvent key_events[256];
  u32 key_read;     // sequence of the next event to read
  u32 key_written;  // sequence of the next event to write
  u32 key_dropped;
};

extern HostInput host_input;

// Drains the host's waiting events into host_input and the window's queue.
void host_input_pump();
// Takes one raw event as if the host had delivered it.
void host_input_apply(const HostEvent& event);
void host_input_reset();

// Fault injection: set, test and clear. A fault from the list is in force
// until cleared; a frame fault fires once at its frame.
struct HostFaults {
  bool on[size_t(SysFault::count)];
  i64 at_frame[size_t(SysFrameFault::count)];  // -1: not armed
};
extern HostFaults host_faults;

void host_fault_set(SysFault fault, bool on = true);
bool host_fault(SysFault fault);
void host_frame_fault_arm(SysFrameFault fault, i64 frame);
// True once, when the fault is armed for a frame at or before `frames`.
bool host_frame_fault_fires(SysFrameFault fault, u64 frames);
void host_faults_clear();
// Reads a fault list: names separated by commas, frame faults as name@frame
// ("ddraw_create,surface_lost@5"). Unknown names are reported on standard
// error and skipped. Returns false when something was skipped.
bool host_faults_parse(const char* text);
