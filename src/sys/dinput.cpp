// Input object and the keyboard, mouse and joystick devices over the host's
// raw input.
#include "sys/dinput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sys/ddraw.h"
#include "sys/win32_state.h"

// Turns the host's raw input into keyboard, mouse and joystick devices that are acquired and then
// read. IDirectInput makes the devices and records them in the fixed table of dinput_state,
// through which a loss of input reaches them. A device needs a data format before Acquire, and its
// format, cooperative level and properties can change only while it is not acquired. Reads pass
// through readable, which pumps the host and reports lost input before data is copied out of
// host_input. That host state is shared, so mouse motion read through one device is used up for
// another.
const GUID GUID_SysKeyboard{0x5A554C01, 0, 0, {'k', 'e', 'y', 's'}};
const GUID GUID_SysMouse{0x5A554C02, 0, 0, {'m', 'o', 'u', 's', 'e'}};
const GUID GUID_Joystick{0x5A554C03, 0, 0, {'j', 'o', 'y'}};
const GUID IID_IDirectInputDevice2{0x5A554C04, 0, 0, {'d', 'e', 'v', '2'}};
const GUID GUID_XAxis{0x5A554C10, 0, 0, {'x'}};
const GUID GUID_YAxis{0x5A554C11, 0, 0, {'y'}};
const GUID GUID_ZAxis{0x5A554C12, 0, 0, {'z'}};
const GUID GUID_RxAxis{0x5A554C13, 0, 0, {'r', 'x'}};
const GUID GUID_RyAxis{0x5A554C14, 0, 0, {'r', 'y'}};
const GUID GUID_RzAxis{0x5A554C15, 0, 0, {'r', 'z'}};

// The kind ties a format to one device type in SetDataFormat, and the size is the exact byte count
// GetDeviceState demands of its caller.
const DIDATAFORMAT c_dfDIKeyboard{DIDEVTYPE_KEYBOARD, 256};
const DIDATAFORMAT c_dfDIMouse{DIDEVTYPE_MOUSE, sizeof(DIMOUSESTATE)};
const DIDATAFORMAT c_dfDIJoystick{DIDEVTYPE_JOYSTICK, sizeof(DIJOYSTATE)};

DirectInputState dinput_state{};

namespace {

// GetDeviceData takes key sequence numbers modulo this value, so it has to agree with how the host
// fills host_input.key_events.
constexpr int kKeyRing = 256;  // key events the host keeps
// The position in this table is also the index into range_min, range_max and host_input.joy_axes,
// and four times it is the axis offset in DIJOYSTATE. The order must stay the same in all of them.
const GUID* const kAxisGuids[HOST_JOYSTICK_AXES] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,
                                                     &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
const char* const kAxisNames[HOST_JOYSTICK_AXES] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation",
                                                    "Z Rotation"};

// Does nothing unless the device is an exclusive mouse, so callers need not test the type.
// SetCooperativeLevel refuses to change the flags while acquired, so the release sees the same
// flags as the capture did.
void set_capture(IDirectInputDevice* d, bool on) {
  if (d->type == DIDEVTYPE_MOUSE && (d->cooperation & DISCL_EXCLUSIVE)) host_mouse_capture(on);
}

// Capture is let go only if the device was acquired, so a second call does not reach the host.
void drop_acquisition(IDirectInputDevice* d) {
  if (d->acquired) set_capture(d, false);
  d->acquired = false;
}

// Brings in waiting input and the input-lost fault, then says whether the
// device may be read.
HRESULT readable(IDirectInputDevice* d) {
  host_input_pump();
  // The fault marks every acquired device, not just this one. It comes before the test of lost so
  // that this same read already reports it.
  if (host_frame_fault_fires(SysFrameFault::input_lost, ddraw_state.frames_presented)) dinput_input_lost();
  if (d->type == DIDEVTYPE_JOYSTICK && d->acquired) {
    HostJoystick joystick;
    if (!host_joystick_describe(joystick)) d->lost = true;  // unplugged
  }
  // The lost flag stays set, so later reads keep failing with DIERR_INPUTLOST until Acquire or
  // Unacquire clears it. Dropping the acquisition lets the next Acquire go through instead of
  // answering DI_NOEFFECT.
  if (d->lost) {
    drop_acquisition(d);
    return DIERR_INPUTLOST;
  }
  return d->acquired ? DI_OK : DIERR_NOTACQUIRED;
}

// A host axis (-32768..32767) on the device's range for that axis.
LONG scale_axis(const IDirectInputDevice* d, int axis, i32 raw) {
  // The product of a 16-bit position and a wide range can exceed 32 bits, hence i64. On a range of
  // -1000..1000, raw 0 becomes position 32768, 32768 * 2000 / 65535 is 1000, and the result is 0;
  // raw 32767 gives 1000 and raw -32768 gives -1000.
  const i64 lo = d->range_min[axis], hi = d->range_max[axis];
  const i64 at = std::clamp<i64>(raw, -32768, 32767) + 32768;
  return LONG(lo + at * (hi - lo) / 65535);
}

// Cuts a name that is too long but still terminates it, and turns a null name into an empty one.
void copy_name(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src ? src : ""); }

}  // namespace

// Only the bookkeeping is cleared: devices still held by a caller are not deleted, but
// dinput_input_lost no longer finds them.
void dinput_reset() { dinput_state = DirectInputState{}; }

// Only sets the mark. Each device gives up its acquisition and mouse capture in readable, at its
// own next read.
void dinput_input_lost() {
  for (IDirectInputDevice* d : dinput_state.devices)
    if (d && d->acquired) d->lost = true;
}

// --- the input object --------------------------------------------------------

HRESULT DirectInputCreateA(HINSTANCE, DWORD version, IDirectInput** out, void*) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  // Older versions are accepted; only a caller that asks for more than DIRECTINPUT_VERSION is
  // turned away.
  if (version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (host_fault(SysFault::dinput_create)) return DIERR_NOTINITIALIZED;
  *out = new IDirectInput{1};
  ++dinput_state.live_objects;
  return DI_OK;
}

HRESULT IDirectInput::CreateDevice(REFGUID guid, IDirectInputDevice** out, void*) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  DWORD type;
  HostJoystick joystick;
  // The joystick is looked up only when its GUID is asked for, and without one attached the GUID
  // counts as not registered.
  if (guid == GUID_SysKeyboard) type = DIDEVTYPE_KEYBOARD;
  else if (guid == GUID_SysMouse) type = DIDEVTYPE_MOUSE;
  else if (guid == GUID_Joystick && host_joystick_describe(joystick)) type = DIDEVTYPE_JOYSTICK;
  else return DIERR_DEVICENOTREG;
  // A null entry is a free slot, which Release of a device makes again. With all eight taken,
  // creation fails before anything is allocated.
  IDirectInputDevice** slot = std::find(std::begin(dinput_state.devices), std::end(dinput_state.devices), nullptr);
  if (slot == std::end(dinput_state.devices)) return DIERR_GENERIC;
  auto* d = new IDirectInputDevice{};
  d->refs = 1;
  d->owner = this;
  d->type = type;
  // The lower bounds are already zero from the value initialisation, so an axis covers 0..65535
  // until SetProperty sets another range.
  for (int i = 0; i < HOST_JOYSTICK_AXES; ++i) d->range_max[i] = 65535;
  *slot = d;
  ++dinput_state.live_objects;
  *out = d;
  return DI_OK;
}

HRESULT IDirectInput::EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKA callback, void* ref, DWORD) {
  if (!callback) return DIERR_INVALIDPARAM;
  struct Candidate {
    DWORD type;
    const GUID* guid;
    const char* name;
  };
  HostJoystick joystick;
  const bool has_joystick = host_joystick_describe(joystick);
  const Candidate all[] = {{DIDEVTYPE_KEYBOARD, &GUID_SysKeyboard, "Keyboard"},
                           {DIDEVTYPE_MOUSE, &GUID_SysMouse, "Mouse"},
                           {DIDEVTYPE_JOYSTICK, &GUID_Joystick, joystick.name}};
  for (const Candidate& c : all) {
    // Type 0 asks for all devices. The joystick entry is in the table even when none is attached,
    // so the next test must skip it before its name is used.
    if (type != 0 && type != c.type) continue;
    if (c.type == DIDEVTYPE_JOYSTICK && !has_joystick) continue;
    DIDEVICEINSTANCEA instance{};
    instance.dwSize = sizeof instance;
    instance.guidInstance = *c.guid;
    instance.guidProduct = *c.guid;
    instance.dwDevType = c.type;
    copy_name(instance.tszInstanceName, sizeof instance.tszInstanceName, c.name);
    copy_name(instance.tszProductName, sizeof instance.tszProductName, c.name);
    if (callback(&instance, ref) == DIENUM_STOP) break;
  }
  return DI_OK;
}

ULONG IDirectInput::Release() {
  if (--refs != 0) return refs;
  delete this;
  --dinput_state.live_objects;
  return 0;
}

// --- devices ---------------------------------------------------------------------

HRESULT IDirectInputDevice::QueryInterface(const GUID& iid, void** out) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  // Both interfaces are the same object, so the caller gets this pointer with one more reference
  // and owes a Release for it.
  if (!(iid == IID_IDirectInputDevice2)) return DIERR_NOINTERFACE;
  AddRef();
  *out = this;
  return DI_OK;
}

HRESULT IDirectInputDevice::SetCooperativeLevel(HWND w, DWORD flags) {
  // Each pair must have exactly one flag set. Flags 5 split into access 1 and focus 4 and pass;
  // flags 7 give access 3, which matches neither value and is refused.
  const DWORD access = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
  const DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
  if (!IsWindow(w) || (access != DISCL_EXCLUSIVE && access != DISCL_NONEXCLUSIVE) ||
      (focus != DISCL_FOREGROUND && focus != DISCL_BACKGROUND))
    return DIERR_INVALIDPARAM;
  if (acquired) return DIERR_ACQUIRED;
  window = w;
  cooperation = flags;
  return DI_OK;
}

HRESULT IDirectInputDevice::SetDataFormat(const DIDATAFORMAT* f) {
  if (acquired) return DIERR_ACQUIRED;
  if (!f || f->kind != type) return DIERR_INVALIDPARAM;
  // The pointer is kept, not a copy, so the format must outlive the device, as the c_dfDI
  // constants do.
  format = f;
  return DI_OK;
}

HRESULT IDirectInputDevice::SetProperty(DIPROPID property, const DIPROPHEADER* header) {
  // The header size is checked first because the casts below rely on dwSize and dwHow being where
  // this layout puts them.
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (acquired) return DIERR_ACQUIRED;
  switch (property) {
    case DIPROPID::BUFFERSIZE: {
      if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
      buffer_size = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
      return DI_OK;
    }
    case DIPROPID::RANGE: {
      if (type != DIDEVTYPE_JOYSTICK || header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
      const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
      // An empty or reversed range is refused, so scale_axis can count on a positive width.
      if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
      int first = 0, last = HOST_JOYSTICK_AXES - 1;
      if (header->dwHow == DIPH_BYOFFSET) {
        // An offset picks one axis: 8 is DIJOFS_Z and gives index 2, while 6 is not on an axis
        // boundary and 24 lies past the last axis. DIPH_DEVICE leaves first and last spanning all
        // six.
        if (header->dwObj % 4 != 0 || header->dwObj > DIJOFS_RZ) return DIERR_INVALIDPARAM;
        first = last = int(header->dwObj / 4);
      } else if (header->dwHow != DIPH_DEVICE) {
        return DIERR_INVALIDPARAM;
      }
      for (int i = first; i <= last; ++i) {
        range_min[i] = range->lMin;
        range_max[i] = range->lMax;
      }
      return DI_OK;
    }
  }
  return DIERR_INVALIDPARAM;
}

HRESULT IDirectInputDevice::Acquire() {
  if (!format) return DIERR_INVALIDPARAM;
  if (acquired) return DI_NOEFFECT;
  if (host_fault(SysFault::input_acquire)) return DIERR_OTHERAPPHASPRIO;
  // A foreground device can be acquired only while its own window has the focus; a background
  // device skips this test.
  if ((cooperation & DISCL_FOREGROUND) && win32.focus != window) return DIERR_OTHERAPPHASPRIO;
  HostJoystick joystick;
  if (type == DIDEVTYPE_JOYSTICK && !host_joystick_describe(joystick)) return DIERR_INPUTLOST;
  // Pumping comes before the key cursor and mouse motion are reset below, so input still waiting
  // at the host also counts as older than the acquisition.
  host_input_pump();
  acquired = true;
  lost = false;
  // What happened before the device was acquired is not reported.
  if (type == DIDEVTYPE_KEYBOARD) key_read = host_input.key_written;
  if (type == DIDEVTYPE_MOUSE) host_input.mouse_dx = host_input.mouse_dy = host_input.mouse_dz = 0;
  set_capture(this, true);
  return DI_OK;
}

HRESULT IDirectInputDevice::Unacquire() {
  // Cleared even if the device is no longer acquired, so that a read after this reports
  // DIERR_NOTACQUIRED and not an old loss.
  lost = false;
  if (!acquired) return DI_NOEFFECT;
  drop_acquisition(this);
  return DI_OK;
}

HRESULT IDirectInputDevice::GetDeviceData(DWORD object_size, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD) {
  if (!count || object_size != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
  if (type != DIDEVTYPE_KEYBOARD || buffer_size == 0) return DIERR_NOTBUFFERED;
  if (HRESULT r = readable(this); r != DI_OK) {
    *count = 0;
    return r;
  }
  const HostInput& in = host_input;
  HRESULT result = DI_OK;
  // Events older than the device's buffer, or than the host kept, are lost.
  const u32 kept = std::min<u32>(buffer_size, kKeyRing);
  // With a buffer of 16 and 300 keys written, the oldest event still readable is 284, or later if
  // the host's own key_read is further on. The inner min keeps the subtraction from going below
  // zero when few keys have been written.
  u32 oldest = std::max<u32>(in.key_read, in.key_written - std::min<u32>(in.key_written, kept));
  // The signed difference makes a cursor ahead of oldest negative rather than huge. A cursor at
  // 270 with oldest at 284 skips 14 events, and the caller still gets the rest along with
  // DI_BUFFEROVERFLOW.
  if (i32(oldest - key_read) > 0) {
    key_read = oldest;
    result = DI_BUFFEROVERFLOW;
  }
  // On entry count is the room in data, and on return the number of events taken. A null data
  // still moves the cursor, which throws those events away.
  const DWORD n = std::min<DWORD>(*count, in.key_written - key_read);
  for (DWORD i = 0; i < n; ++i, ++key_read) {
    const HostInput::KeyEvent& e = in.key_events[key_read % kKeyRing];
    if (data) data[i] = DIDEVICEOBJECTDATA{e.dik, e.down ? 0x80u : 0u, 0, e.sequence};
  }
  *count = n;
  return result;
}

HRESULT IDirectInputDevice::GetDeviceState(DWORD size, void* data) {
  if (!data || !format || size != format->dwDataSize) return DIERR_INVALIDPARAM;
  if (HRESULT r = readable(this); r != DI_OK) return r;
  HostInput& in = host_input;
  switch (type) {
    case DIDEVTYPE_KEYBOARD: {
      u8* keys = static_cast<u8*>(data);
      for (int i = 0; i < 256; ++i) keys[i] = in.keys[i] ? 0x80 : 0;
      break;
    }
    case DIDEVTYPE_MOUSE: {
      DIMOUSESTATE s{in.mouse_dx, in.mouse_dy, in.mouse_dz, {}};
      for (int b = 0; b < 4; ++b) s.rgbButtons[b] = (in.mouse_buttons >> b) & 1 ? 0x80 : 0;
      // Motion is relative to the last read, so it starts again from zero once handed out.
      in.mouse_dx = in.mouse_dy = in.mouse_dz = 0;
      std::memcpy(data, &s, sizeof s);
      break;
    }
    case DIDEVTYPE_JOYSTICK: {
      HostJoystick joystick;
      host_joystick_describe(joystick);
      DIJOYSTATE s{};
      // Axes the joystick lacks are fed raw 0 and so rest at the middle of their range.
      LONG* axes[HOST_JOYSTICK_AXES] = {&s.lX, &s.lY, &s.lZ, &s.lRx, &s.lRy, &s.lRz};
      for (int i = 0; i < HOST_JOYSTICK_AXES; ++i)
        *axes[i] = scale_axis(this, i, i < joystick.axes ? in.joy_axes[i] : 0);
      for (DWORD& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
      // The state holds 32 buttons, one for each bit of joy_buttons, so a joystick that reports
      // more is cut off here.
      for (int b = 0; b < std::min(joystick.buttons, 32); ++b) s.rgbButtons[b] = (in.joy_buttons >> b) & 1 ? 0x80 : 0;
      std::memcpy(data, &s, sizeof s);
      break;
    }
  }
  return DI_OK;
}

HRESULT IDirectInputDevice::Poll() {
  if (type != DIDEVTYPE_JOYSTICK) return DI_NOEFFECT;
  return readable(this);
}

HRESULT IDirectInputDevice::GetCapabilities(DIDEVCAPS* caps) {
  if (!caps) return DIERR_INVALIDPARAM;
  *caps = DIDEVCAPS{sizeof(DIDEVCAPS), DIDC_ATTACHED, type, 0, 0, 0};
  if (type == DIDEVTYPE_MOUSE) {
    caps->dwAxes = 3;
    caps->dwButtons = 3;
  } else if (type == DIDEVTYPE_KEYBOARD) {
    caps->dwButtons = 128;
  } else {
    HostJoystick joystick;
    // The structure is already filled in at this point, with no axes or buttons, when the joystick
    // turns out to be unplugged.
    if (!host_joystick_describe(joystick)) return DIERR_INPUTLOST;
    caps->dwAxes = DWORD(joystick.axes);
    caps->dwButtons = DWORD(joystick.buttons);
    if (joystick.force_feedback) caps->dwFlags |= DIDC_FORCEFEEDBACK;
  }
  return DI_OK;
}

HRESULT IDirectInputDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* ref, DWORD flags) {
  if (!callback) return DIERR_INVALIDPARAM;
  if (type != DIDEVTYPE_JOYSTICK) return DI_OK;
  HostJoystick joystick;
  if (!host_joystick_describe(joystick)) return DIERR_INPUTLOST;
  const bool axes = flags == DIDFT_ALL || (flags & DIDFT_ABSAXIS);
  // DIDFT_BUTTON is two bits wide and both must be set, whereas for axes the DIDFT_ABSAXIS bit is
  // enough, so DIDFT_AXIS selects them too.
  const bool buttons = flags == DIDFT_ALL || (flags & DIDFT_BUTTON) == DIDFT_BUTTON;
  for (int i = 0; axes && i < std::min(joystick.axes, int(HOST_JOYSTICK_AXES)); ++i) {
    DIDEVICEOBJECTINSTANCEA o{sizeof o, *kAxisGuids[i], DWORD(4 * i), DIDFT_ABSAXIS, 0, {}};
    copy_name(o.tszName, sizeof o.tszName, kAxisNames[i]);
    if (callback(&o, ref) == DIENUM_STOP) return DI_OK;
  }
  for (int b = 0; buttons && b < joystick.buttons; ++b) {
    DIDEVICEOBJECTINSTANCEA o{sizeof o, GUID{}, DIJOFS_BUTTON(b), DIDFT_BUTTON, 0, {}};
    std::snprintf(o.tszName, sizeof o.tszName, "Button %d", b);
    if (callback(&o, ref) == DIENUM_STOP) return DI_OK;
  }
  return DI_OK;
}

ULONG IDirectInputDevice::AddRef() { return ++refs; }

ULONG IDirectInputDevice::Release() {
  if (--refs != 0) return refs;
  // Letting go of the mouse capture needs the type and flags, so it comes before the delete.
  // Clearing the table entry then frees the slot and keeps dinput_input_lost off a dead pointer.
  drop_acquisition(this);
  std::replace(std::begin(dinput_state.devices), std::end(dinput_state.devices), this,
               static_cast<IDirectInputDevice*>(nullptr));
  delete this;
  --dinput_state.live_objects;
  return 0;
}
