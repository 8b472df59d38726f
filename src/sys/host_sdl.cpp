// The SDL host: the 640x480 display shown scaled with its aspect kept and
// black bars, either over the whole screen at the desktop's resolution (when
// the game takes the display exclusively, full screen) or in a resizable
// window the largest whole multiple of 640x480 that fits the desktop; the
// real keyboard (SDL scan codes turned into the keyboard device's key
// numbers), the mouse (relative motion while the game holds it), the first
// game controller or joystick, audio output that pulls its frames from the
// mixer, and the close button.
#include <SDL.h>
#include <dlfcn.h>
#include <errno.h>  // program_invocation_short_name

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <cstring>

#include "sys/dik.h"
#include "sys/host.h"
#include "sys/mixer.h"

namespace {

enum class Shown : u8 { not_yet, windowed, full_screen };

struct SdlState {
  SDL_Window* window;
  Shown shown;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  int texture_w, texture_h;
  u32 buttons;
  SDL_AudioDeviceID audio;
  AudioFormat audio_format;
  SDL_GameController* controller;  // the first game controller, or
  SDL_Joystick* joystick;          // the first joystick that is none
  SDL_JoystickID joystick_id;
};
SdlState sdl{};

u32 button_bit(u8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    case SDL_BUTTON_X1: return 8;  // the fourth button a mouse device reports
    default: return 0;
  }
}

// --- joystick -----------------------------------------------------------------

// A game controller's axes in the order X, Y, Z, Rx, Ry, Rz: the left stick,
// the left trigger, the right stick, the right trigger.
constexpr SDL_GameControllerAxis kControllerAxes[HOST_JOYSTICK_AXES] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,  SDL_CONTROLLER_AXIS_TRIGGERLEFT,
    SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};
// Its buttons 0..9 (the game reads ten).
constexpr SDL_GameControllerButton kControllerButtons[] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};
constexpr int kControllerButtonCount = int(sizeof kControllerButtons / sizeof kControllerButtons[0]);

void joystick_close() {
  if (sdl.controller) SDL_GameControllerClose(sdl.controller);
  else if (sdl.joystick) SDL_JoystickClose(sdl.joystick);
  sdl.controller = nullptr;
  sdl.joystick = nullptr;
}

// Opens the first device when none is open.
void joystick_open() {
  if (sdl.joystick) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) {
      sdl.controller = SDL_GameControllerOpen(i);
      sdl.joystick = sdl.controller ? SDL_GameControllerGetJoystick(sdl.controller) : nullptr;
    } else {
      sdl.joystick = SDL_JoystickOpen(i);
    }
    if (sdl.joystick) {
      sdl.joystick_id = SDL_JoystickInstanceID(sdl.joystick);
      return;
    }
  }
}

// The device's present state as one event.
void joystick_state(HostEvent& out) {
  out = HostEvent{};
  out.kind = HostEventKind::joystick;
  for (int i = 0; i < HOST_JOYSTICK_AXES; ++i) {
    if (sdl.controller) out.axes[i] = SDL_GameControllerGetAxis(sdl.controller, kControllerAxes[i]);
    else if (i < SDL_JoystickNumAxes(sdl.joystick)) out.axes[i] = SDL_JoystickGetAxis(sdl.joystick, i);
  }
  if (sdl.controller) {
    for (int b = 0; b < kControllerButtonCount; ++b)
      if (SDL_GameControllerGetButton(sdl.controller, kControllerButtons[b])) out.buttons |= 1u << b;
  } else {
    int count = std::min(SDL_JoystickNumButtons(sdl.joystick), 32);
    for (int b = 0; b < count; ++b)
      if (SDL_JoystickGetButton(sdl.joystick, b)) out.buttons |= 1u << b;
  }
}

bool sdl_joystick(HostJoystick& out) {
  joystick_open();
  if (!sdl.joystick) return false;
  const char* name = sdl.controller ? SDL_GameControllerName(sdl.controller) : SDL_JoystickName(sdl.joystick);
  std::snprintf(out.name, sizeof out.name, "%s", name ? name : "Joystick");
  out.axes = sdl.controller ? HOST_JOYSTICK_AXES : std::clamp(SDL_JoystickNumAxes(sdl.joystick), 0, HOST_JOYSTICK_AXES);
  out.buttons = sdl.controller ? kControllerButtonCount : std::clamp(SDL_JoystickNumButtons(sdl.joystick), 0, 32);
  out.force_feedback = false;
  return true;
}

// --- audio -------------------------------------------------------------------------

// Without a sound card ALSA's library writes a dozen error lines of its own
// to standard error while SDL looks for the default device. They are dropped
// while the output opens (the game says in one line that it runs without
// sound); afterwards ALSA reports as it always does. The library is the one
// SDL uses: a process holds one copy of it.
void alsa_quiet_handler(const char*, int, const char*, int, const char*, ...) {}

void alsa_errors_quiet(bool quiet) {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  static const auto set_handler =
      library ? reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")) : nullptr;
  if (set_handler) set_handler(quiet ? alsa_quiet_handler : nullptr);
}

void audio_callback(void*, Uint8* stream, int length) {
  const AudioFormat& f = sdl.audio_format;
  const int frame = f.bits / 8 * f.channels;
  mixer_mix(stream, u32(length / frame), f);
}

void sdl_audio_close() {
  if (sdl.audio) SDL_CloseAudioDevice(sdl.audio);
  sdl.audio = 0;
}

bool sdl_audio_open(const AudioFormat& format) {
  if (sdl.audio && sdl.audio_format.rate == format.rate && sdl.audio_format.bits == format.bits &&
      sdl.audio_format.channels == format.channels)
    return true;
  sdl_audio_close();
  alsa_errors_quiet(true);
  const bool ready = SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_AudioSpec want{};
  want.freq = int(format.rate);
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = u8(format.channels);
  want.samples = 512;
  want.callback = audio_callback;
  sdl.audio_format = format;
  // No changes allowed: SDL converts to what the device plays.
  SDL_AudioSpec have{};
  sdl.audio = ready ? SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0) : 0;
  alsa_errors_quiet(false);
  if (!sdl.audio) {
    // Nothing to play on: the audio driver is not kept running for nothing.
    if (ready) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(sdl.audio, 0);
  return true;
}

void sdl_audio_lock() {
  if (sdl.audio) SDL_LockAudioDevice(sdl.audio);
}

void sdl_audio_unlock() {
  if (sdl.audio) SDL_UnlockAudioDevice(sdl.audio);
}

void sdl_mouse_capture(bool captured) {
  if (sdl.window) SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

// SDL falls back to a window-less video driver when no display server can
// be reached; a player would see nothing, so that counts as no display
// unless it was asked for by name.
bool sdl_driver_shows_nothing() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  std::string_view name(driver);
  if (name != "offscreen" && name != "dummy") return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return !asked || name != asked;
}

// No display server named in the environment and no driver asked for.
bool sdl_no_display_named() {
  return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER");
}

// --- the display --------------------------------------------------------------

// The room the desktop of the window's display has for a window: its usable
// area (without panels), less the window's frame once the window manager has
// drawn one.
void window_room(int& width, int& height) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(sdl.window));
  SDL_Rect usable{};
  SDL_DisplayMode desktop{};
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    width = usable.w;
    height = usable.h;
  } else if (SDL_GetDesktopDisplayMode(display, &desktop) == 0) {
    width = desktop.w;
    height = desktop.h;
  } else {
    width = height = 0;
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(sdl.window, &top, &left, &bottom, &right) == 0) {
    width -= left + right;
    height -= top + bottom;
  }
}

// Sizes the window for its desktop and centres it there.
void window_fit() {
  int room_w = 0, room_h = 0;
  window_room(room_w, room_h);
  const HostWindowSize size = host_window_size(room_w, room_h);
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl.window, &w, &h);
  if (w == size.width && h == size.height) return;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(sdl.window));
  SDL_SetWindowSize(sdl.window, size.width, size.height);
  SDL_SetWindowPosition(sdl.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void sdl_display_full_screen(bool full_screen) {
  const Shown wanted = full_screen ? Shown::full_screen : Shown::windowed;
  if (!sdl.window || sdl.shown == wanted) return;
  const bool first = sdl.shown == Shown::not_yet;
  sdl.shown = wanted;
  if (full_screen) {
    SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(sdl.window, 0);
    window_fit();
  }
  if (first) {
    SDL_ShowWindow(sdl.window);
    SDL_RaiseWindow(sdl.window);
    SDL_RenderClear(sdl.renderer);
    SDL_RenderPresent(sdl.renderer);
    // The frame is known now: a window that no longer fits with it shrinks.
    if (!full_screen) window_fit();
  }
}

bool sdl_start() {
  // Mouse motion reaches the game as the device reports it, whatever the
  // size the display is shown at.
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
  bool ok = !sdl_no_display_named() && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (!ok && sdl_no_display_named()) SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY is set");
  if (ok && sdl_driver_shows_nothing()) {
    SDL_Quit();
    SDL_SetError("no display server found");
    ok = false;
  }
  if (!ok) {
    std::fprintf(stderr, "%s: no display available (%s); set ZUL_HOST=headless to run without one\n",
                 program_invocation_short_name, SDL_GetError());
    return false;
  }
  sdl = SdlState{};
  // Hidden until the game says how its display is shown.
  sdl.window = SDL_CreateWindow("ZUL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (sdl.window) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!sdl.renderer && sdl.window) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl.window || !sdl.renderer) {
    std::fprintf(stderr, "%s: cannot open a window (%s)\n", program_invocation_short_name, SDL_GetError());
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    SDL_Quit();
    sdl = SdlState{};
    return false;
  }
  // The picture keeps its aspect at any size, with black bars beside it.
  SDL_RenderSetLogicalSize(sdl.renderer, 640, 480);
  SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
  // Joysticks are optional: without the subsystem there is simply none.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  return true;
}

void sdl_stop() {
  sdl_audio_close();
  joystick_close();
  if (sdl.texture) SDL_DestroyTexture(sdl.texture);
  if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
  if (sdl.window) SDL_DestroyWindow(sdl.window);
  sdl = SdlState{};
  SDL_Quit();
}

u32 sdl_clock() { return SDL_GetTicks(); }

void sdl_sleep(u32 ms) { SDL_Delay(ms); }

bool sdl_next_event(HostEvent& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    out = HostEvent{};
    switch (e.type) {
      case SDL_QUIT:
        out.kind = HostEventKind::quit;
        return true;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        u8 dik = dik_from_scancode(int(e.key.keysym.scancode));
        if (dik == 0) break;
        out.kind = HostEventKind::key;
        out.dik = dik;
        out.down = e.type == SDL_KEYDOWN;
        return true;
      }
      case SDL_MOUSEMOTION:
        out.kind = HostEventKind::mouse;
        out.dx = e.motion.xrel;
        out.dy = e.motion.yrel;
        out.buttons = sdl.buttons;
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        u32 bit = button_bit(e.button.button);
        if (!bit) break;
        if (e.type == SDL_MOUSEBUTTONDOWN) sdl.buttons |= bit;
        else sdl.buttons &= ~bit;
        out.kind = HostEventKind::mouse;
        out.buttons = sdl.buttons;
        return true;
      }
      case SDL_MOUSEWHEEL:
        out.kind = HostEventKind::mouse;
        out.dz = e.wheel.y * 120;
        out.buttons = sdl.buttons;
        return true;
      case SDL_CONTROLLERAXISMOTION:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_JOYAXISMOTION:
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP: {
        // Events of the device in use, as its whole state (a controller
        // sends both kinds; its own kind is the one read).
        bool is_controller_event = e.type == SDL_CONTROLLERAXISMOTION || e.type == SDL_CONTROLLERBUTTONDOWN ||
                                   e.type == SDL_CONTROLLERBUTTONUP;
        SDL_JoystickID id = is_controller_event ? e.caxis.which : e.jaxis.which;
        if (!sdl.joystick || id != sdl.joystick_id || is_controller_event != (sdl.controller != nullptr)) break;
        joystick_state(out);
        return true;
      }
      case SDL_JOYDEVICEADDED:
        joystick_open();
        break;
      case SDL_JOYDEVICEREMOVED:
        if (sdl.joystick && e.jdevice.which == sdl.joystick_id) {
          joystick_close();
          out.kind = HostEventKind::joystick;  // at rest
          return true;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

void sdl_show(const HostFrame& frame) {
  if (!sdl.renderer) return;
  if (sdl.shown == Shown::not_yet) sdl_display_full_screen(false);
  if (!sdl.texture || sdl.texture_w != frame.width || sdl.texture_h != frame.height) {
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                    frame.height);
    sdl.texture_w = frame.width;
    sdl.texture_h = frame.height;
    if (!sdl.texture) return;
  }
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(sdl.texture, nullptr, &target, &pitch) != 0) return;
  u32 colours[256];
  if (frame.bits == 8)
    for (int i = 0; i < 256; ++i)
      colours[i] = 0xFF000000u | (u32(frame.rgb[3 * i]) << 16) | (u32(frame.rgb[3 * i + 1]) << 8) | frame.rgb[3 * i + 2];
  for (int y = 0; y < frame.height; ++y) {
    const u8* src = frame.pixels + size_t(y) * size_t(frame.pitch);
    u32* dst = reinterpret_cast<u32*>(static_cast<u8*>(target) + size_t(y) * size_t(pitch));
    if (frame.bits == 8) {
      for (int x = 0; x < frame.width; ++x) dst[x] = colours[src[x]];
    } else {
      for (int x = 0; x < frame.width; ++x) {
        u8 c[3];
        host_pixel16_rgb(u32(src[2 * x]) | (u32(src[2 * x + 1]) << 8), frame.rgb555, c);
        dst[x] = 0xFF000000u | (u32(c[0]) << 16) | (u32(c[1]) << 8) | c[2];
      }
    }
  }
  SDL_UnlockTexture(sdl.texture);
  SDL_RenderClear(sdl.renderer);
  SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
  SDL_RenderPresent(sdl.renderer);
}

void sdl_cursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace

const Host sdl_host = {
    "sdl",          sdl_start,          sdl_stop,         sdl_clock,        sdl_sleep,
    sdl_next_event, sdl_show,           sdl_show,         sdl_cursor,       sdl_audio_open,   sdl_audio_close,
    sdl_audio_lock, sdl_audio_unlock,   sdl_mouse_capture, sdl_joystick,     sdl_display_full_screen,
};
