/*
 * Checks the window, message, input, cursor and drawing-object calls against the headless host.
 * Input enters through host_input_apply, waits in the message queue, and is taken out by drain,
 * which dispatches it to record_proc; that procedure notes it in the shared list seen and passes
 * it to DefWindowProcA. The list returned by drain thus shows what was queued, while seen shows
 * what reached the window, including messages sent to it directly.
 */
#include "sys/win32.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/headless_fixture.h"
#include "sys/dik.h"

namespace {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// Shared by the whole file, because a window procedure gets no pointer to the test. SetUp clears
// it, so tests don't see each other's messages.
std::vector<Seen> seen;

// Records before calling the default procedure, so a message sent from within it, such as
// WM_DESTROY during WM_CLOSE, lands after its cause.
LRESULT record_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  seen.push_back({w, m, wp, lp});
  return DefWindowProcA(w, m, wp, lp);
}

class Win32 : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_headless();
    seen.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = record_proc;
    wc.lpszClassName = "ZUL";
    // A class name can be registered only once, so this succeeds in each test only because
    // reset_headless forgets the classes of the one before.
    ASSERT_NE(RegisterClassA(&wc), 0);
    window = CreateWindowExA(WS_EX_TOPMOST, "ZUL", "ZUL", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Keyboard messages go to the window with the focus.
    SetFocus(window);
    // Drops whatever creation and focus sent to the procedure, so that tests can count messages
    // from zero.
    seen.clear();
  }
  // Dispatches everything waiting; returns the messages in order.
  std::vector<UINT> drain() {
    MSG msg;
    std::vector<UINT> order;
    // The null window filter also lets WM_QUIT through, which belongs to no window. PeekMessageA
    // reports it like any other message, so the loop notes it and goes on until nothing waits.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      order.push_back(msg.message);
      DispatchMessageA(&msg);
    }
    return order;
  }
  HWND window = nullptr;
};

}  // namespace

TEST_F(Win32, ClassNamesAreUniqueAndUnknownClassesMakeNoWindow) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = record_proc;
  wc.lpszClassName = "zul";  // class names compare case-blind
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(CreateWindowExA(0, "OTHER", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Win32, PostedMessagesComeInOrderAndQuitComesLast) {
  // Quit is posted first on purpose: it must be held back until the posted messages are gone, and
  // then be delivered just once.
  PostQuitMessage(3);
  PostMessageA(window, WM_USER + 1, 0, 0);
  PostMessageA(window, WM_USER + 2, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, UINT(WM_USER + 1));  // not removed: still first
  EXPECT_EQ(drain(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT}));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Win32, KeysBecomeKeyMessagesWithScanCodeAndExtendedBit) {
  // The rows depend on each other, as keys stay down between them. F4 is a system key while the
  // left Alt is held, but its release comes after Alt's and is a plain WM_KEYUP. For extended keys
  // the DIK code is the scan code with bit 7 set: DIK_UP is 0xC8, so scan 0x48 and the extended
  // bit.
  struct Case {
    u8 dik;
    bool down;
    UINT message;
    u32 scan;
    bool extended;
  } cases[] = {
      {DIK_A, true, WM_KEYDOWN, 0x1E, false},     {DIK_A, false, WM_KEYUP, 0x1E, false},
      {DIK_UP, true, WM_KEYDOWN, 0x48, true},     {DIK_RCONTROL, true, WM_KEYDOWN, 0x1D, true},
      {DIK_LMENU, true, WM_SYSKEYDOWN, 0x38, false}, {DIK_F4, true, WM_SYSKEYDOWN, 0x3E, false},
      {DIK_LMENU, false, WM_SYSKEYUP, 0x38, false},  {DIK_F4, false, WM_KEYUP, 0x3E, false},
  };
  for (const Case& c : cases) {
    HostEvent e{};
    e.kind = HostEventKind::key;
    e.dik = c.dik;
    e.down = c.down;
    host_input_apply(e);
    seen.clear();
    drain();
    ASSERT_EQ(seen.size(), 1u) << int(c.dik);
    EXPECT_EQ(seen[0].message, c.message) << int(c.dik);
    // The key message's lparam holds the scan code in bits 16 to 23 and the extended flag in bit
    // 24.
    EXPECT_EQ((u32(seen[0].lparam) >> 16) & 0xFF, c.scan);
    EXPECT_EQ(((u32(seen[0].lparam) >> 24) & 1) != 0, c.extended);
    EXPECT_EQ(host_input.keys[c.dik], u8(c.down));
  }
}

TEST_F(Win32, MouseMotionMovesTheCursorAndButtonsSendTheirMessages) {
  SetCursorPos(320, 200);
  HostEvent e{};
  e.kind = HostEventKind::mouse;
  e.dx = 5;
  e.dy = -3;
  e.buttons = 1;
  host_input_apply(e);
  e.dx = e.dy = 0;
  // The field holds the state of all buttons, not a change. Going from 1 to 4 therefore releases
  // the left button and presses the middle one, in that order, and with no motion there is no
  // second WM_MOUSEMOVE.
  e.buttons = 4;
  host_input_apply(e);
  drain();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].message, UINT(WM_MOUSEMOVE));
  EXPECT_EQ(GET_X_LPARAM(seen[0].lparam), 325);
  EXPECT_EQ(GET_Y_LPARAM(seen[0].lparam), 197);
  // The move comes before the button message but already carries the new button state.
  EXPECT_EQ(seen[0].wparam, WPARAM(MK_LBUTTON));
  EXPECT_EQ(seen[1].message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(seen[2].message, UINT(WM_LBUTTONUP));
  EXPECT_EQ(seen[3].message, UINT(WM_MBUTTONDOWN));
  EXPECT_EQ(seen[3].wparam, WPARAM(MK_MBUTTON));
  // Motion adds up over events (5 + 0), while the buttons hold the latest state.
  EXPECT_EQ(host_input.mouse_dx, 5);
  EXPECT_EQ(host_input.mouse_buttons, 4u);
}

TEST_F(Win32, CloseDestroysTheWindowThroughTheDefaultProcedure) {
  HostEvent e{};
  e.kind = HostEventKind::quit;
  host_input_apply(e);
  drain();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, UINT(WM_CLOSE));
  EXPECT_EQ(seen[1].message, UINT(WM_DESTROY));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Win32, ACloseIsNeverLostToAFullQueue) {
  HostEvent key{};
  key.kind = HostEventKind::key;
  key.dik = DIK_A;
  // Twice as many key events as the queue holds, alternating down and up; the length stays at its
  // limit.
  for (int i = 0; i < 2 * WIN32_QUEUE_SIZE; ++i) {
    key.down = !key.down;
    host_input_apply(key);
  }
  EXPECT_EQ(win32_queue_length(), WIN32_QUEUE_SIZE);
  HostEvent close{};
  close.kind = HostEventKind::quit;
  host_input_apply(close);
  std::vector<UINT> order = drain();
  ASSERT_EQ(order.size(), size_t(WIN32_QUEUE_SIZE));  // the oldest key message made room
  // WM_DESTROY is missing from this list because it is sent straight to the procedure while
  // WM_CLOSE is dispatched, so only seen ends with it.
  EXPECT_EQ(order.back(), UINT(WM_CLOSE));
  EXPECT_EQ(seen.back().message, UINT(WM_DESTROY));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Win32, ShowCursorCountsAndTellsTheHost) {
  // The call returns the new count, which starts at 0. The cursor shows only while the count is 0
  // or more, so two hides need two shows.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(headless.cursor_visible);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(headless.cursor_visible);
}

TEST_F(Win32, DeviceContextsAndFontsAreCountedBack) {
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
  // The fault acts on a device context that is already open: the same dc now denies having a
  // palette.
  host_fault_set(SysFault::not_palettised);
  EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(win32.live_dcs, 0);
  HFONT f = CreateFontA(24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Face");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(win32.live_fonts, 1);
  EXPECT_TRUE(DeleteObject(f));
  EXPECT_EQ(win32.live_fonts, 0);
}
