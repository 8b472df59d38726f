// The stand-in for the input-device interface: an input object that makes
// the system keyboard, the system mouse and the attached joystick into
// devices. A device gets a cooperative level and a data format, is acquired
// and then read: the keyboard as buffered key events (key number and a down
// bit) or as a 256-byte state, the mouse as relative motion and buttons, the
// joystick as six axes scaled to their ranges and 32 buttons. All of it comes
// from the host's raw input (sys/host.h). Only the calls, flags and result
// codes the game uses exist; the numbers are this stand-in's own.
#pragma once

#include "sys/host.h"
#include "sys/win32.h"

using ULONG = u32;

using REFGUID = const GUID&;

// Result codes. The successes that are not DI_OK share one value, as they
// do in the interface the game was written for.
enum : HRESULT {
  DI_OK = 0,
  DI_NOEFFECT = 1,
  DI_BUFFEROVERFLOW = 1,
  DI_POLLEDDEVICE = 2,
  DIERR_GENERIC = HRESULT(0x88770001u),
  DIERR_INVALIDPARAM = HRESULT(0x88770002u),
  DIERR_NOTINITIALIZED = HRESULT(0x88770003u),
  DIERR_DEVICENOTREG = HRESULT(0x88770004u),
  DIERR_INPUTLOST = HRESULT(0x88770005u),
  DIERR_NOTACQUIRED = HRESULT(0x88770006u),
  DIERR_ACQUIRED = HRESULT(0x88770007u),
  DIERR_OTHERAPPHASPRIO = HRESULT(0x88770008u),
  DIERR_NOTBUFFERED = HRESULT(0x88770009u),
  DIERR_OLDDIRECTINPUTVERSION = HRESULT(0x8877000Au),
  DIERR_NOINTERFACE = HRESULT(0x8877000Bu),
};

constexpr DWORD DIRECTINPUT_VERSION = 0x0500;

// Devices and interfaces.
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID GUID_Joystick;  // the instance of the attached joystick
extern const GUID IID_IDirectInputDevice2;
// Axis kinds of a device object.
extern const GUID GUID_XAxis, GUID_YAxis, GUID_ZAxis, GUID_RxAxis, GUID_RyAxis, GUID_RzAxis;

// Device types and enumeration.
enum : DWORD { DIDEVTYPE_MOUSE = 2, DIDEVTYPE_KEYBOARD = 3, DIDEVTYPE_JOYSTICK = 4 };
enum : DWORD { DIEDFL_ALLDEVICES = 0, DIEDFL_ATTACHEDONLY = 1 };
enum : BOOL { DIENUM_STOP = 0, DIENUM_CONTINUE = 1 };

// Cooperative levels.
enum : DWORD { DISCL_EXCLUSIVE = 1, DISCL_NONEXCLUSIVE = 2, DISCL_FOREGROUND = 4, DISCL_BACKGROUND = 8 };

// Device capabilities.
enum : DWORD { DIDC_ATTACHED = 0x0001, DIDC_FORCEFEEDBACK = 0x0100 };

// Object types for EnumObjects.
enum : DWORD {
  DIDFT_ALL = 0,
  DIDFT_RELAXIS = 0x0001,
  DIDFT_ABSAXIS = 0x0002,
  DIDFT_AXIS = 0x0003,
  DIDFT_BUTTON = 0x000C,
};

// Properties and how they name their object.
enum class DIPROPID : u8 { BUFFERSIZE = 1, RANGE = 4 };
constexpr DIPROPID DIPROP_BUFFERSIZE = DIPROPID::BUFFERSIZE;
constexpr DIPROPID DIPROP_RANGE = DIPROPID::RANGE;
enum : DWORD { DIPH_DEVICE = 0, DIPH_BYOFFSET = 1 };

struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
};
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};
struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};

// Data formats: the three the game sets, told apart by their kind.
struct DIDATAFORMAT {
  DWORD kind;     // a DIDEVTYPE_ value
  DWORD dwDataSize;  // bytes of GetDeviceState
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick;

struct DIDEVICEOBJECTDATA {
  DWORD dwOfs;   // the key number
  DWORD dwData;  // bit 7: down
  DWORD dwTimeStamp;
  DWORD dwSequence;
};

struct DIMOUSESTATE {
  LONG lX, lY, lZ;
  u8 rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16);

struct DIJOYSTATE {
  LONG lX, lY, lZ, lRx, lRy, lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  u8 rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);
// Offsets of the axes in the joystick state.
enum : DWORD { DIJOFS_X = 0, DIJOFS_Y = 4, DIJOFS_Z = 8, DIJOFS_RX = 12, DIJOFS_RY = 16, DIJOFS_RZ = 20 };
constexpr DWORD DIJOFS_BUTTON(int n) { return 48 + DWORD(n); }

struct DIDEVCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
};

struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  char tszInstanceName[260];
  char tszProductName[260];
};

struct DIDEVICEOBJECTINSTANCEA {
  DWORD dwSize;
  GUID guidType;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
  char tszName[260];
};

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* instance, void* ref);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* object, void* ref);

struct IDirectInput;

// A device; the second interface of a device is the device itself.
struct IDirectInputDevice {
  u32 refs;
  IDirectInput* owner;
  DWORD type;  // a DIDEVTYPE_ value
  HWND window;
  DWORD cooperation;
  const DIDATAFORMAT* format;
  DWORD buffer_size;  // buffered events kept (keyboard)
  bool acquired;
  bool lost;  // input was lost while acquired: reads say so until it is acquired again
  u32 key_read;  // sequence of the next key event to read
  LONG range_min[6], range_max[6];  // joystick axes

  HRESULT QueryInterface(const GUID& iid, void** out);
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  HRESULT SetDataFormat(const DIDATAFORMAT* format);
  HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header);
  HRESULT Acquire();
  HRESULT Unacquire();
  HRESULT GetDeviceData(DWORD object_size, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags);
  HRESULT GetDeviceState(DWORD size, void* data);
  HRESULT Poll();
  HRESULT GetCapabilities(DIDEVCAPS* caps);
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* ref, DWORD flags);
  ULONG AddRef();
  ULONG Release();
};
using IDirectInputDevice2 = IDirectInputDevice;

struct IDirectInput {
  u32 refs;

  HRESULT CreateDevice(REFGUID guid, IDirectInputDevice** out, void* outer);
  HRESULT EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKA callback, void* ref, DWORD flags);
  ULONG Release();
};

HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInput** out, void* outer);

// What tests look at.
struct DirectInputState {
  int live_objects;  // input objects and devices
  IDirectInputDevice* devices[8];  // the live devices
};
extern DirectInputState dinput_state;

void dinput_reset();
// Every acquired device loses its input (the window lost the foreground):
// its reads report it until the device is acquired again.
void dinput_input_lost();
