/*
 * Feeds key, mouse and joystick events into a headless host and checks what the DirectInput
 * objects report for them. Most tests build an InputFixture, make a device from it, acquire the
 * device, inject events and read them back as buffered records or as a state snapshot. Host input,
 * faults and the device list are global, so each fixture starts with a reset. Data format,
 * cooperative level and buffer size are set before Acquire, and input that arrives before Acquire
 * is not reported as an event or as motion.
 */
#include "sys/dinput.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/headless_fixture.h"
#include "sys/dik.h"

namespace {

// Owns the DirectInput object and cleans up the devices a test makes, so tests use the returned
// pointers without releasing them. The script goes to the reset because its joy lines decide
// whether a joystick is attached.
struct InputFixture {
  HWND window = nullptr;
  IDirectInput* di = nullptr;

  explicit InputFixture(std::string_view script = {}) {
    reset_headless({}, script);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "I";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "I", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    // The devices here are made with DISCL_FOREGROUND, and Acquire refuses those while another
    // window has the focus.
    SetFocus(window);
    EXPECT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
  }
  ~InputFixture() {
    // Drops one reference for each device still listed, passing over null entries. A test that
    // takes a further reference must give it back itself.
    for (IDirectInputDevice* d : dinput_state.devices)
      if (d) d->Release();
    if (di) di->Release();
  }

  // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. A
  // failed creation gives null; a failed level or format is recorded, yet the device is still
  // returned.
  IDirectInputDevice* device(const GUID& guid, const DIDATAFORMAT& format, DWORD level) {
    IDirectInputDevice* d = nullptr;
    EXPECT_EQ(di->CreateDevice(guid, &d, nullptr), DI_OK);
    if (!d) return nullptr;
    EXPECT_EQ(d->SetCooperativeLevel(window, level), DI_OK);
    EXPECT_EQ(d->SetDataFormat(&format), DI_OK);
    return d;
  }
  // The buffer size has to be set here, since SetProperty answers DIERR_ACQUIRED once the device
  // is acquired.
  IDirectInputDevice* keyboard(DWORD buffer) {
    IDirectInputDevice* d = device(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    // Object 0 with DIPH_DEVICE addresses the device as a whole, not one key.
    DIPROPDWORD p{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, buffer};
    EXPECT_EQ(d->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
    return d;
  }
};

void key(u8 dik, bool down) {
  HostEvent e{};
  e.kind = HostEventKind::key;
  e.dik = dik;
  e.down = down;
  host_input_apply(e);
}

// n goes in as the room in records and comes back as the number delivered, to which the vector is
// then cut. The flags of 0 remove the records from the device buffer, so a second call sees only
// what is left. The result travels separately because an overflow still delivers events.
std::vector<DIDEVICEOBJECTDATA> read_keys(IDirectInputDevice* d, HRESULT& result, DWORD room = 64) {
  std::vector<DIDEVICEOBJECTDATA> data(room);
  DWORD n = room;
  result = d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data.data(), &n, 0);
  data.resize(n);
  return data;
}

}  // namespace

TEST(DirectInputKeyboard, BufferedEventsSinceAcquireInOrder) {
  InputFixture f;
  IDirectInputDevice* kb = f.keyboard(128);
  key(DIK_A, true);  // before Acquire: not reported
  HRESULT r;
  read_keys(kb, r);
  EXPECT_EQ(r, DIERR_NOTACQUIRED);
  ASSERT_EQ(kb->Acquire(), DI_OK);
  key(DIK_UP, true);
  // A went down before Acquire, so its release is a real change and gives an event although its
  // press was not reported.
  key(DIK_A, false);
  key(DIK_UP, true);  // a repeat is no event
  auto events = read_keys(kb, r);
  EXPECT_EQ(r, DI_OK);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].dwOfs, DWORD(DIK_UP));
  // Bit 0x80 of dwData is set for a press and clear for a release.
  EXPECT_EQ(events[0].dwData & 0x80, 0x80u);
  EXPECT_EQ(events[1].dwOfs, DWORD(DIK_A));
  EXPECT_EQ(events[1].dwData & 0x80, 0u);
  EXPECT_TRUE(read_keys(kb, r).empty());
  // A small room takes the rest on the next read.
  for (u8 k : {DIK_B, DIK_C, DIK_D}) key(k, true);
  // Three events are waiting and there is room for two: B and C are taken, and D stays for the
  // next read.
  EXPECT_EQ(read_keys(kb, r, 2).size(), 2u);
  events = read_keys(kb, r);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].dwOfs, DWORD(DIK_D));
  // The state shows the keys held.
  u8 state[256];
  // One byte per key. UP is still held, as it was pressed and not released. The size must match
  // the data format exactly, so 255 is refused below.
  ASSERT_EQ(kb->GetDeviceState(256, state), DI_OK);
  EXPECT_EQ(state[DIK_UP], 0x80);
  EXPECT_EQ(state[DIK_A], 0);
  EXPECT_EQ(kb->GetDeviceState(255, state), DIERR_INVALIDPARAM);
}

TEST(DirectInputKeyboard, OverflowKeepsTheNewestEvents) {
  InputFixture f;
  IDirectInputDevice* kb = f.keyboard(4);
  ASSERT_EQ(kb->Acquire(), DI_OK);
  // The codes from Q to P are consecutive, 0x10 to 0x19. With a buffer of four, the first six
  // events are dropped and U, I, O and P remain.
  for (u8 k = DIK_Q; k <= DIK_P; ++k) key(k, true);  // ten events
  HRESULT r;
  auto events = read_keys(kb, r);
  EXPECT_EQ(r, DI_BUFFEROVERFLOW);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].dwOfs, DWORD(DIK_U));
  EXPECT_EQ(events[3].dwOfs, DWORD(DIK_P));
}

TEST(DirectInputKeyboard, LostInputAndAcquireRules) {
  InputFixture f;
  IDirectInputDevice* kb = f.keyboard(16);
  ASSERT_EQ(kb->Acquire(), DI_OK);
  EXPECT_EQ(kb->Acquire(), DI_NOEFFECT);
  dinput_input_lost();
  HRESULT r;
  read_keys(kb, r);
  EXPECT_EQ(r, DIERR_INPUTLOST);
  read_keys(kb, r);
  EXPECT_EQ(r, DIERR_INPUTLOST) << "until acquired again";
  EXPECT_EQ(kb->Acquire(), DI_OK);
  // The frame fault loses input at its frame.
  host_frame_fault_arm(SysFrameFault::input_lost, 0);
  // No frame has been presented yet, so a fault armed for frame 0 is already due at this read.
  read_keys(kb, r);
  EXPECT_EQ(r, DIERR_INPUTLOST);
  // A foreground device needs the focus; a fault refuses every acquisition.
  HWND other = CreateWindowExA(0, "I", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  SetFocus(other);
  // The loss above left the device unacquired, so this is a true attempt and does not end in
  // DI_NOEFFECT.
  EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
  // With the focus back, the next refusal can come only from the fault.
  SetFocus(f.window);
  host_fault_set(SysFault::input_acquire);
  EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
  host_fault_set(SysFault::input_acquire, false);
  EXPECT_EQ(kb->Acquire(), DI_OK);
  DIPROPDWORD p{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 8};
  EXPECT_EQ(kb->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DIERR_ACQUIRED);
  EXPECT_EQ(kb->SetDataFormat(&c_dfDIMouse), DIERR_ACQUIRED);
  // While acquired, even a format of the wrong device gives DIERR_ACQUIRED. Once released, the
  // same call gets as far as the format check and fails with DIERR_INVALIDPARAM.
  kb->Unacquire();
  EXPECT_EQ(kb->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
}

TEST(DirectInputKeyboard, PauseArrivesAsCtrlWithNumLock) {
  InputFixture f;
  IDirectInputDevice* kb = f.keyboard(16);
  ASSERT_EQ(kb->Acquire(), DI_OK);
  key(DIK_PAUSE, true);
  key(DIK_PAUSE, false);
  HRESULT r;
  auto events = read_keys(kb, r);
  ASSERT_EQ(events.size(), 4u);
  // One host event for Pause becomes two records, Ctrl first, on the press and again on the
  // release, so two host events give four.
  const DWORD expected[4][2] = {{DIK_LCONTROL, 0x80}, {DIK_NUMLOCK, 0x80}, {DIK_LCONTROL, 0}, {DIK_NUMLOCK, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].dwOfs, expected[i][0]);
    EXPECT_EQ(events[i].dwData, expected[i][1]);
  }
}

TEST(DirectInputMouse, RelativeMotionAndButtonsAndTheHostCapture) {
  InputFixture f;
  IDirectInputDevice* mouse = f.device(GUID_SysMouse, c_dfDIMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  HostEvent e{};
  e.kind = HostEventKind::mouse;
  e.dx = 50;  // before Acquire: not reported
  host_input_apply(e);
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  EXPECT_TRUE(headless.mouse_captured);
  e.dx = 3;
  e.dy = -4;
  e.dz = 120;
  e.buttons = 5;
  host_input_apply(e);
  // The event is reused, so dy stays -4 and the buttons stay 5. The sums are 3 + 2 = 5 for X, -4 -
  // 4 = -8 for Y and 120 + 0 for the wheel. Buttons 5 is bits 0 and 2.
  e.dx = 2;
  e.dz = 0;
  host_input_apply(e);
  DIMOUSESTATE s{};
  ASSERT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
  EXPECT_EQ(s.lX, 5);
  EXPECT_EQ(s.lY, -8);
  EXPECT_EQ(s.lZ, 120);
  EXPECT_EQ(s.rgbButtons[0], 0x80);
  EXPECT_EQ(s.rgbButtons[1], 0);
  EXPECT_EQ(s.rgbButtons[2], 0x80);
  ASSERT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
  EXPECT_EQ(s.lX, 0);  // motion is read once
  mouse->Unacquire();
  EXPECT_FALSE(headless.mouse_captured);
}

TEST(DirectInputJoystick, OnlyAScriptThatMovesOneAttachesIt) {
  InputFixture none;
  IDirectInputDevice* d = nullptr;
  EXPECT_EQ(none.di->CreateDevice(GUID_Joystick, &d, nullptr), DIERR_DEVICENOTREG);
  int found = 0;
  // The callback has to be a lambda without captures to convert to a function pointer, so the
  // counter travels through the context argument.
  none.di->EnumDevices(DIDEVTYPE_JOYSTICK, [](const DIDEVICEINSTANCEA*, void* n) {
    ++*static_cast<int*>(n);
    return BOOL(DIENUM_CONTINUE);
  }, &found, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(found, 0);

  // The joy line belongs to frame 5, yet the joystick is there from the start. Its last number is
  // the button mask, which leaves four axes.
  InputFixture f("5 joy 0 0 0 0 3\n");
  std::string name;
  f.di->EnumDevices(DIDEVTYPE_JOYSTICK, [](const DIDEVICEINSTANCEA* i, void* n) {
    *static_cast<std::string*>(n) = i->tszProductName;
    return BOOL(DIENUM_CONTINUE);
  }, &name, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(name, "Headless joystick");
  IDirectInputDevice* joy = f.device(GUID_Joystick, c_dfDIJoystick, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  DIDEVCAPS caps{};
  ASSERT_EQ(joy->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwAxes, 4u);
  EXPECT_EQ(caps.dwButtons, 10u);
  EXPECT_EQ(caps.dwFlags & DIDC_FORCEFEEDBACK, 0u);
  std::vector<DWORD> offsets;
  joy->EnumObjects([](const DIDEVICEOBJECTINSTANCEA* o, void* v) {
    static_cast<std::vector<DWORD>*>(v)->push_back(o->dwOfs);
    return BOOL(DIENUM_CONTINUE);
  }, &offsets, DIDFT_ABSAXIS);
  // The axes fill consecutive LONGs of DIJOYSTATE: lX, lY, lZ and lRx.
  EXPECT_EQ(offsets, (std::vector<DWORD>{0, 4, 8, 12}));
}

// A joy line ending in "ff" attaches a joystick that reports force feedback.
TEST(DirectInputJoystick, AScriptLineEndingInFfGivesForceFeedback) {
  // One line with "ff" is enough, even when an earlier joy line has none. Each line has three axes
  // and a button mask.
  InputFixture f("0 joy 0 0 0 0\n9 joy 0 0 0 0 ff\n");
  IDirectInputDevice* joy = f.device(GUID_Joystick, c_dfDIJoystick, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  DIDEVCAPS caps{};
  ASSERT_EQ(joy->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwAxes, 3u);
  EXPECT_NE(caps.dwFlags & DIDC_FORCEFEEDBACK, 0u);
}

TEST(DirectInputJoystick, AxesAreScaledToTheirRangesAndButtonsAreBytes) {
  InputFixture f("0 joy 0 0 0 0\n");
  IDirectInputDevice* joy = f.device(GUID_Joystick, c_dfDIJoystick, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  // Only X and Y get a range of their own; Z keeps the default, so the two scales can be compared.
  for (DWORD offset : {DIJOFS_X, DIJOFS_Y}) {
    DIPROPRANGE r{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET}, -1000, 1000};
    ASSERT_EQ(joy->SetProperty(DIPROP_RANGE, &r.diph), DI_OK);
  }
  // Offset 6 lies inside lY, which covers bytes 4 to 7, so no axis starts there.
  DIPROPRANGE bad{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 6, DIPH_BYOFFSET}, -1000, 1000};
  EXPECT_EQ(joy->SetProperty(DIPROP_RANGE, &bad.diph), DIERR_INVALIDPARAM);
  ASSERT_EQ(joy->Acquire(), DI_OK);
  // The expected values follow raw + 32768 as a share of 65535. Raw 16384 gives 49152, which is z
  // itself on the default range; on the other, 49152 * 2000 / 65535 is about 1500, less 1000 is
  // 500.
  struct Case {
    i32 raw;
    LONG x;       // on -1000..1000
    LONG z;       // on the default 0..65535
  } cases[] = {{-32768, -1000, 0}, {0, 0, 32768}, {32767, 1000, 65535}, {16384, 500, 49152}, {-3277, -100, 29491}};
  for (const Case& c : cases) {
    HostEvent e{};
    e.kind = HostEventKind::joystick;
    e.axes[0] = e.axes[2] = c.raw;
    // Bits 0, 2 and 9, so the last of the ten buttons is covered too.
    e.buttons = 0x205;
    host_input_apply(e);
    DIJOYSTATE s{};
    ASSERT_EQ(joy->Poll(), DI_OK);
    ASSERT_EQ(joy->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(s.lX, c.x) << c.raw;
    EXPECT_EQ(s.lY, 0) << "the axis at rest";
    EXPECT_EQ(s.lZ, c.z) << c.raw;
    EXPECT_EQ(s.lRz, 32768) << "an axis the stick lacks reads centred";
    EXPECT_EQ(s.rgbButtons[0], 0x80);
    EXPECT_EQ(s.rgbButtons[1], 0);
    EXPECT_EQ(s.rgbButtons[9], 0x80);
  }
}

TEST(DirectInput, CreationRefusals) {
  // Creation itself is under test, so no fixture is used, and the live count at the end covers
  // just the objects made here.
  reset_headless();
  IDirectInput* di = nullptr;
  EXPECT_EQ(DirectInputCreateA(nullptr, 0x0700, &di, nullptr), DIERR_OLDDIRECTINPUTVERSION);
  host_fault_set(SysFault::dinput_create);
  EXPECT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DIERR_NOTINITIALIZED);
  EXPECT_EQ(di, nullptr);
  // The fault stays set until cleared and would refuse the next creation as well.
  host_faults_clear();
  ASSERT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
  IDirectInputDevice* d = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &d, nullptr), DI_OK);
  EXPECT_EQ(d->Acquire(), DIERR_INVALIDPARAM) << "no data format";
  void* second = nullptr;
  ASSERT_EQ(d->QueryInterface(IID_IDirectInputDevice2, &second), DI_OK);
  // The second interface is the same object with one more reference, hence the two releases below,
  // returning 1 and then 0.
  EXPECT_EQ(second, d);
  EXPECT_EQ(d->Release(), 1u);
  EXPECT_EQ(d->Release(), 0u);
  di->Release();
  EXPECT_EQ(dinput_state.live_objects, 0);
}
