/*
 * Drives keyboard, mouse and joystick through DirectInput, with one shared device record that
 * input_init must fill before anything is read. Keyboard and mouse are made there, while the
 * joystick waits for the first joystick query. Each frame's keyboard and mouse read first claims
 * its device as acquired, then withdraws the claim if the read fails, which hands that input to
 * the window procedure until a later read succeeds. Keys from either source meet in key_event,
 * which folds them into one numbering.
 */
#include "platform/input.h"

#include "platform/force_feedback.h"
#include "platform/window.h"
#include "shell/run/error_log.h"

KeyTable key_table{};
InputDevices input_devices{};

// Indexed without the top bit: 0x9C is stored at 0x1C and gives 0x60, which is 96. Codes not
// listed share 127, so their keys cannot be told apart. Results stay below 128, the number of bits
// in each key set.
const std::array<u8, 128> extended_key_map = [] {
  std::array<u8, 128> map{};
  map.fill(0x7F);
  const u8 pairs[][2] = {{0x9C, 0x60}, {0x9D, 0x61}, {0xB5, 0x63}, {0xB7, 0x64}, {0xB8, 0x65}, {0xC7, 0x66},
                         {0xC8, 0x67}, {0xC9, 0x68}, {0xCB, 0x69}, {0xCD, 0x6A}, {0xCF, 0x6B}, {0xD0, 0x6C},
                         {0xD1, 0x6D}, {0xD2, 0x6E}, {0xD3, 0x6F}, {0xEF, 0x70}};
  for (const auto& p : pairs) map[p[0] & 0x7F] = p[1];
  return map;
}();

namespace {

InputDevices& D = input_devices;

// The buffer holds twice what one frame reads, so events beyond 64 stay queued for the next frame.
constexpr DWORD kKeyEvents = 128;    // the keyboard's buffer
constexpr DWORD kKeyRead = 64;       // events read a frame
constexpr int kAcquireAttempts = 4;  // reads retried after acquiring again
constexpr LONG kAxisRange = 1000;
constexpr f32 kDeadZone = 0.2f;

// Takes the pointer by reference and nulls it, so releasing the same device twice does nothing the
// second time.
template <typename Device>
void release(Device*& device) {
  if (!device) return;
  device->Unacquire();
  device->Release();
  device = nullptr;
}

// Accepts every success code, not just DI_OK: Acquire returns S_FALSE when the device is already
// acquired.
bool ok(HRESULT r) { return r >= 0; }

// Reads a device, acquiring it again while it reports its input lost or
// not acquired, as long as acquiring succeeds and a few times at most.
template <typename Read>
HRESULT read_acquired(IDirectInputDevice* device, Read read) {
  HRESULT r = read();
  for (int attempt = 0; (r == DIERR_INPUTLOST || r == DIERR_NOTACQUIRED) && attempt < kAcquireAttempts; ++attempt) {
    // The caller gets the read's error here, not Acquire's. With four retries, a device is read at
    // most five times in a call.
    if (!ok(device->Acquire())) return r;
    r = read();
  }
  return r;
}

// Returns a device ready to read, or null with the half-made device released. Format and buffer
// size come before Acquire because DirectInput refuses to change them on an acquired device. A
// buffer of 0 leaves the device to be read by state only.
IDirectInputDevice* make_device(const GUID& guid, DWORD level, const DIDATAFORMAT& format, DWORD buffer) {
  IDirectInputDevice* d = nullptr;
  if (D.direct_input->CreateDevice(guid, &d, nullptr) != DI_OK) return nullptr;
  bool made = d->SetCooperativeLevel(D.window, level) == DI_OK && d->SetDataFormat(&format) == DI_OK;
  if (made && buffer) {
    DIPROPDWORD p{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, buffer};
    made = d->SetProperty(DIPROP_BUFFERSIZE, &p.diph) == DI_OK;
  }
  if (made) made = ok(d->Acquire());
  if (!made) release(d);
  return d;
}

BOOL keep_first_joystick(const DIDEVICEINSTANCEA* instance, void*) {
  // The enumeration is never stopped, so this test is what keeps the first usable joystick and
  // passes over later ones.
  if (D.joystick) return DIENUM_CONTINUE;
  IDirectInputDevice* first = nullptr;
  if (D.direct_input->CreateDevice(instance->guidInstance, &first, nullptr) != DI_OK) return DIENUM_CONTINUE;
  void* second = nullptr;
  HRESULT r = first->QueryInterface(IID_IDirectInputDevice2, &second);
  // A successful QueryInterface holds its own reference, so the first interface is dropped whether
  // or not the query worked.
  first->Release();
  if (r != DI_OK) return DIENUM_CONTINUE;
  auto* joystick = static_cast<IDirectInputDevice2*>(second);
  if (joystick->SetDataFormat(&c_dfDIJoystick) != DI_OK ||
      joystick->SetCooperativeLevel(D.window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) != DI_OK) {
    joystick->Release();
    return DIENUM_CONTINUE;
  }
  D.joystick = joystick;
  return DIENUM_CONTINUE;
}

// Slots fill in the order the axes are enumerated: a stick reporting X, Y and Rz gets offsets 0, 4
// and 20 in slots 0 to 2.
BOOL record_axis(const DIDEVICEOBJECTINSTANCEA* object, void*) {
  const GUID* axes[] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
  if (D.joystick_axes >= JOYSTICK_AXES) return DIENUM_CONTINUE;
  for (const GUID* g : axes) {
    if (!(object->guidType == *g)) continue;
    D.axis_slots[D.joystick_axes++] = i32(object->dwOfs);
    break;
  }
  return DIENUM_CONTINUE;
}

// Leaves joystick_needs_init at 0, so a forgotten joystick is not searched for again until
// input_init runs.
void forget_joystick() {
  release(D.joystick);
  D.joystick_buttons = D.joystick_axes = D.joystick_ff = 0;
}

}  // namespace

void input_init(HINSTANCE instance, HWND window) {
  // Overwrites the device pointers without releasing them, so input_shutdown has to come before a
  // second call.
  D = InputDevices{};
  D.window = window;
  D.joystick_needs_init = 1;
  // 0 is the valid offset of the X axis, so unset slots need -1.
  for (i32& slot : D.axis_slots) slot = -1;
  HRESULT r = DirectInputCreateA(instance, DIRECTINPUT_VERSION, &D.direct_input, nullptr);
  if (r != DI_OK) {
    error_logf("Cannot initialise directinput 0x%X", unsigned(r));
    D.direct_input = nullptr;
    return;
  }
  // A window on the desktop keeps the system's pointer.
  if (!platform_window.WindowedMode) {
    D.mouse = make_device(GUID_SysMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND, c_dfDIMouse, 0);
    if (D.mouse) D.mouse_acquired = 1;
    else error_log("Cannot initialise mouse from directinput");
  }
  D.keyboard = make_device(GUID_SysKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, c_dfDIKeyboard, kKeyEvents);
  if (D.keyboard) D.keyboard_acquired = 1;
  else error_log("Cannot initialise keyboard from directinput");
}

void input_shutdown() {
  if (D.joystick) {
    // Comes first because force feedback needs the joystick still present; the input object goes
    // last, after the devices made from it.
    ExitForceFeedback();
    forget_joystick();
  }
  release(D.mouse);
  release(D.keyboard);
  if (D.direct_input) D.direct_input->Release();
  D.direct_input = nullptr;
  D.keyboard_acquired = D.mouse_acquired = 0;
}

// The extended flag and the high bit lead to the same entry: 0x1C with the flag and 0x9C without
// it both give 96.
int key_number(int code, int extended) {
  code &= 0xFF;
  return (extended || code >= 0x80) ? extended_key_map[code & 0x7F] : code;
}

void key_event(int down, int key, int extended) {
  const int n = key_number(key, extended);
  const u32 bit = 1u << (n % 32);
  if (down) {
    // Key 96 is bit 0 of word 3. Release leaves this set alone, so a key tapped between two reads
    // of the table is still seen.
    key_table.down[n / 32] |= bit;
    key_table.held[n / 32] |= bit;
  } else {
    key_table.held[n / 32] &= ~bit;
  }
}

void keyboard_read() {
  if (!D.keyboard) return;
  D.keyboard_acquired = 1;
  DIDEVICEOBJECTDATA events[kKeyRead];
  DWORD count = 0;
  HRESULT r = read_acquired(D.keyboard, [&] {
    // GetDeviceData overwrites count with the number of events returned, so each retry must
    // restore the capacity.
    count = kKeyRead;
    return D.keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0);
  });
  // An overflow still delivers events, though some were lost, so it is handled as a successful
  // read.
  if (r != DI_OK && r != DI_BUFFEROVERFLOW) {
    // The window procedure feeds the table until the device is back.
    D.keyboard_acquired = 0;
    return;
  }
  for (DWORD i = 0; i < count; ++i) key_event(events[i].dwData & 0x80, int(events[i].dwOfs), 0);
}

void mouse_read(i32& buttons, i32& dx, i32& dy, i32& dz) {
  buttons = dx = dy = dz = 0;
  if (D.mouse) {
    D.mouse_acquired = 1;
    DIMOUSESTATE state{};
    HRESULT r = read_acquired(D.mouse, [&] { return D.mouse->GetDeviceState(sizeof state, &state); });
    if (r == DI_OK) {
      dx = state.lX;
      dy = state.lY;
      dz = state.lZ;
      for (int k = 0; k < 4; ++k)
        if (state.rgbButtons[k] & 0x80) buttons |= 1 << k;
      return;
    }
    // Not readable: the window procedure collects the mouse meanwhile.
    D.mouse_acquired = 0;
  }
  // Also reached when there is no mouse device, as in windowed mode; dz then stays 0. Motion is
  // cleared once taken so it is not counted twice, while the buttons are a state and remain.
  buttons = i32(platform_window.mouse_buttons);
  dx = platform_window.mouse_dx;
  dy = platform_window.mouse_dy;
  platform_window.mouse_dx = platform_window.mouse_dy = 0;
}

void joystick_init() {
  if (!D.joystick_needs_init) return;
  // Cleared before the search, so a missing joystick does not cost an enumeration every frame.
  D.joystick_needs_init = 0;
  if (!D.direct_input) return;
  D.direct_input->EnumDevices(DIDEVTYPE_JOYSTICK, keep_first_joystick, nullptr, DIEDFL_ATTACHEDONLY);
  if (!D.joystick) return;
  // Steps over the six 4-byte axis fields. Ranges are set before Acquire, and a refusal is ignored
  // since a stick may lack some axes.
  for (DWORD offset = DIJOFS_X; offset <= DIJOFS_RZ; offset += 4) {
    DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET}, -kAxisRange, kAxisRange};
    D.joystick->SetProperty(DIPROP_RANGE, &range.diph);
  }
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  if (!ok(D.joystick->Acquire()) || D.joystick->GetCapabilities(&caps) != DI_OK) {
    forget_joystick();
    return;
  }
  D.joystick_buttons = i32(caps.dwButtons);
  D.joystick_ff = (caps.dwFlags & DIDC_FORCEFEEDBACK) ? 1 : 0;
  D.joystick_axes = 0;
  for (i32& slot : D.axis_slots) slot = -1;
  D.joystick->EnumObjects(record_axis, nullptr, DIDFT_ABSAXIS);
}

void joystick_axis(int slot, const DIJOYSTATE& state, f32* out) {
  const LONG axes[JOYSTICK_AXES] = {state.lX, state.lY, state.lZ, state.lRx, state.lRy, state.lRz};
  const i32 offset = D.axis_slots[slot];
  f32 v = 0.0f;
  // The range of 1000 becomes 1.0: a reading of 250 gives 0.25, while 150 gives 0.15 and is
  // flattened to 0.
  if (offset >= 0 && offset % 4 == 0 && offset / 4 < JOYSTICK_AXES) v = f32(axes[offset / 4]) * 0.001f;
  out[slot] = (v < kDeadZone && v > -kDeadZone) ? 0.0f : v;
}

// Only axes in the mask are written, and none when the read fails, so the caller's array keeps its
// earlier values; buttons are 0 in that case.
void joystick_read(u32 axis_mask, f32* axes, u32& buttons) {
  joystick_init();
  buttons = 0;
  if (!D.joystick) return;
  D.joystick->Poll();
  DIJOYSTATE state{};
  HRESULT r = D.joystick->GetDeviceState(sizeof state, &state);
  if (r == DI_OK) {
    for (int k = 0; k < JOYSTICK_AXES; ++k)
      if (axis_mask & (1u << k)) joystick_axis(k, state, axes);
    for (int k = 0; k < 10; ++k)
      if (state.rgbButtons[k] & 0x80) buttons |= 1u << k;
  } else if (r == DIERR_INPUTLOST && !ok(D.joystick->Acquire())) {
    forget_joystick();
  }
}

// May run the joystick search itself; both counts are 0 without a joystick.
void joystick_caps(i32& buttons, i32& axes) {
  joystick_init();
  buttons = D.joystick_buttons;
  axes = D.joystick_axes;
}

int joystick_has_ff() {
  joystick_init();
  return D.joystick && D.joystick_ff ? 1 : 0;
}
