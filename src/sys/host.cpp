// Choice of the host, the raw-input collection and fault injection.
#include "sys/host.h"

#include <errno.h>  // program_invocation_short_name

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "sys/dik.h"
#include "sys/win32_state.h"

HostInput host_input{};
// A zero in at_frame would mean "armed for frame 0" and fire at the first check, so each entry
// starts at -1.
HostFaults host_faults = [] {
  HostFaults f{};
  for (auto& a : f.at_frame) a = -1;
  return f;
}();

namespace {
const Host* current_host = &headless_host;
// Becomes true only when host_select_and_start succeeds; a host put in place by host_use alone is
// not stopped by host_stop.
bool host_started = false;
bool no_sound_told = false;  // the run was told it has no sound
}  // namespace

const Host& host() { return *current_host; }

// The old host is stopped before the pointer moves, because host_stop reaches it through
// current_host. Only the address of h is kept, so h must outlive its use; nothing is started here.
void host_use(const Host& h) {
  host_stop();
  current_host = &h;
  no_sound_told = false;
}

// Only the exact text "headless" picks the headless host. After a failed start the chosen host
// stays in use, but host_started is false, so its stop is not called.
bool host_select_and_start() {
  const char* name = std::getenv("ZUL_HOST");
  const Host& h = (name && std::string_view(name) == "headless") ? headless_host : sdl_host;
  host_use(h);
  host_started = current_host->start();
  return host_started;
}

void host_stop() {
  if (host_started) current_host->stop();
  host_started = false;
}

u32 host_clock_ms() { return current_host->clock_ms(); }
void host_sleep_ms(u32 ms) { current_host->sleep_ms(ms); }
void host_cursor_visible(bool visible) { current_host->cursor_visible(visible); }
// The fault is tested first, so the host's audio_open is not reached while no_sound is in force.
// The message is printed once until host_use chooses a host again.
bool host_audio_open(const AudioFormat& format) {
  if (!host_fault(SysFault::no_sound) && current_host->audio_open(format)) return true;
  if (!no_sound_told)
    std::fprintf(stderr, "%s: no sound device; the game runs without sound\n", program_invocation_short_name);
  no_sound_told = true;
  return false;
}
void host_audio_close() { current_host->audio_close(); }
void host_mouse_capture(bool captured) { current_host->mouse_capture(captured); }
// Cleared before the call, so a host that finds no joystick leaves no stale values behind.
bool host_joystick_describe(HostJoystick& out) {
  out = HostJoystick{};
  return current_host->joystick_describe(out);
}
void host_display_full_screen(bool full_screen) { current_host->display_full_screen(full_screen); }

// The smaller of the two ratios decides: room of 1920x1080 gives min(3, 2) = 2, so 1280x960. Room
// below 640x480 divides to 0, which the max raises to 1.
HostWindowSize host_window_size(int room_width, int room_height) {
  const int scale = std::max(1, std::min(room_width / 640, room_height / 480));
  return HostWindowSize{640 * scale, 480 * scale};
}

// --- raw input ------------------------------------------------------------------

void host_input_reset() { host_input = HostInput{}; }

// Updates the state the input devices read and passes key, mouse and quit events on to the window
// side, so both see the same input in the same order.
void host_input_apply(const HostEvent& e) {
  HostInput& in = host_input;
  switch (e.kind) {
    case HostEventKind::key: {
      if (e.dik == DIK_PAUSE) {
        // The Pause key reaches the keyboard device as Ctrl with Num Lock.
        HostEvent part = e;
        // The recursion goes one level deep, since neither part is DIK_PAUSE. The Pause entry in
        // keys is therefore not set here.
        for (u8 dik : {u8(DIK_LCONTROL), u8(DIK_NUMLOCK)}) {
          part.dik = dik;
          host_input_apply(part);
        }
        break;
      }
      // Stopping here keeps repeats out of both the ring and the window's input; a release of a
      // key not held is dropped too.
      if (in.keys[e.dik] == u8(e.down)) break;  // no change (an auto-repeat)
      in.keys[e.dik] = e.down;
      // Both counters run on without being reduced, so their difference is the number of unread
      // events. With key_written 300 and key_read 44 the ring is full: event 44 is given up, and
      // the new event takes its slot, 300 % 256 = 44. Unsigned wrap does no harm, as 256 divides
      // 2^32.
      if (in.key_written - in.key_read == 256) {
        ++in.key_read;
        ++in.key_dropped;
      }
      in.key_events[in.key_written % 256] = HostInput::KeyEvent{e.dik, e.down, in.key_written};
      ++in.key_written;
      win32_key_input(e.dik, e.down);
      break;
    }
    case HostEventKind::mouse:
      // Motion adds up until a device reads it, while the buttons are a state and simply replace
      // the last one.
      in.mouse_dx += e.dx;
      in.mouse_dy += e.dy;
      in.mouse_dz += e.dz;
      in.mouse_buttons = e.buttons;
      win32_mouse_input(e.dx, e.dy, e.buttons);
      break;
    case HostEventKind::joystick:
      for (int i = 0; i < HOST_JOYSTICK_AXES; ++i) in.joy_axes[i] = e.axes[i];
      in.joy_buttons = e.buttons;
      break;
    case HostEventKind::quit:
      win32_close_input();
      break;
  }
}

void host_input_pump() {
  HostEvent e;
  while (current_host->next_event(e)) host_input_apply(e);
}

// --- faults ---------------------------------------------------------------------

namespace {

// Both enums count from 0, so index alone is ambiguous: register_class and surface_lost are both
// 0. The framed flag tells which enum to cast back to.
struct FaultName {
  const char* name;
  int index;
  bool framed;
};

// Searched by name, so the order of rows is free, but a new fault needs a row before
// host_faults_parse can accept it.
constexpr FaultName kFaultNames[] = {
    {"register_class", int(SysFault::register_class), false},
    {"create_window", int(SysFault::create_window), false},
    {"ddraw_create", int(SysFault::ddraw_create), false},
    {"get_caps", int(SysFault::get_caps), false},
    {"cooperative", int(SysFault::cooperative), false},
    {"display_mode", int(SysFault::display_mode), false},
    {"flip_chain", int(SysFault::flip_chain), false},
    {"video_memory", int(SysFault::video_memory), false},
    {"system_memory", int(SysFault::system_memory), false},
    {"create_surface", int(SysFault::create_surface), false},
    {"attach", int(SysFault::attach), false},
    {"create_palette", int(SysFault::create_palette), false},
    {"not_palettised", int(SysFault::not_palettised), false},
    {"no_sound", int(SysFault::no_sound), false},
    {"sound_busy", int(SysFault::sound_busy), false},
    {"sound_buffer", int(SysFault::sound_buffer), false},
    {"sound_duplicate", int(SysFault::sound_duplicate), false},
    {"sound_play", int(SysFault::sound_play), false},
    {"dinput_create", int(SysFault::dinput_create), false},
    {"input_acquire", int(SysFault::input_acquire), false},
    {"no_library", int(SysFault::no_library), false},
    {"no_3d_hardware", int(SysFault::no_3d_hardware), false},
    {"no_ddraw2", int(SysFault::no_ddraw2), false},
    {"display_555", int(SysFault::display_555), false},
    {"second_display", int(SysFault::second_display), false},
    {"no_direct3d", int(SysFault::no_direct3d), false},
    {"enum_devices", int(SysFault::enum_devices), false},
    {"create_device", int(SysFault::create_device), false},
    {"enum_texture_formats", int(SysFault::enum_texture_formats), false},
    {"create_viewport", int(SysFault::create_viewport), false},
    {"add_viewport", int(SysFault::add_viewport), false},
    {"set_viewport", int(SysFault::set_viewport), false},
    {"create_execute_buffer", int(SysFault::create_execute_buffer), false},
    {"create_material", int(SysFault::create_material), false},
    {"no_8bit_textures", int(SysFault::no_8bit_textures), false},
    {"no_565_textures", int(SysFault::no_565_textures), false},
    {"no_1555_textures", int(SysFault::no_1555_textures), false},
    {"square_textures", int(SysFault::square_textures), false},
    {"no_alpha_blend", int(SysFault::no_alpha_blend), false},
    {"alpha_gouraud_only", int(SysFault::alpha_gouraud_only), false},
    {"vidmem_static", int(SysFault::vidmem_static), false},
    {"vidmem_query", int(SysFault::vidmem_query), false},
    {"surface_lost", int(SysFrameFault::surface_lost), true},
    {"lock_fails", int(SysFrameFault::lock_fails), true},
    {"execute_lock_fails", int(SysFrameFault::execute_lock_fails), true},
    {"input_lost", int(SysFrameFault::input_lost), true},
};

}  // namespace

void host_fault_set(SysFault fault, bool on) { host_faults.on[size_t(fault)] = on; }

bool host_fault(SysFault fault) { return host_faults.on[size_t(fault)]; }

void host_frame_fault_arm(SysFrameFault fault, i64 frame) { host_faults.at_frame[size_t(fault)] = frame; }

// Compares with "at or before", so a skipped frame number does not lose the fault. Armed for 5, it
// stays quiet at 4, fires at 7 and is then disarmed through the reference.
bool host_frame_fault_fires(SysFrameFault fault, u64 frames) {
  i64& at = host_faults.at_frame[size_t(fault)];
  if (at < 0 || u64(at) > frames) return false;
  at = -1;
  return true;
}

void host_faults_clear() {
  host_faults = HostFaults{};
  for (auto& a : host_faults.at_frame) a = -1;
}

// Adds to the faults already set without clearing them first. Null or empty text sets nothing and
// returns true.
bool host_faults_parse(const char* text) {
  bool all_known = true;
  std::string_view rest = text ? text : "";
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    // Without a comma the count is npos, which takes the whole remaining text as the last item.
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    // Empty items, as from a trailing comma, do not count as unknown.
    if (item.empty()) continue;
    size_t at = item.find('@');
    std::string_view name = item.substr(0, at);
    long frame = 0;
    bool frame_ok = true;
    if (at != std::string_view::npos) {
      // strtol needs terminated text, which a view into the middle of the list does not give,
      // hence the copy.
      std::string digits(item.substr(at + 1));
      char* end = nullptr;
      frame = std::strtol(digits.c_str(), &end, 10);
      // The end check refuses trailing characters such as "5x", and the empty check refuses a bare
      // "name@".
      frame_ok = !digits.empty() && end && *end == 0 && frame >= 0;
    }
    const FaultName* found = nullptr;
    for (const FaultName& f : kFaultNames)
      if (name == f.name) found = &f;
    // An '@' must be present exactly when the fault is framed, so "no_sound@3" and a plain
    // "lock_fails" are both skipped.
    if (!found || !frame_ok || (at != std::string_view::npos) != found->framed) {
      std::fprintf(stderr, "ZUL_FAULTS: unknown fault '%.*s' skipped\n", int(item.size()), item.data());
      all_known = false;
      continue;
    }
    if (found->framed) host_frame_fault_arm(SysFrameFault(found->index), frame);
    else host_fault_set(SysFault(found->index), true);
  }
  return all_known;
}
