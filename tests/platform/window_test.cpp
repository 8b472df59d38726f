/*
 * These tests start and stop the platform layer against simulated Windows and DirectDraw state,
 * and check what it leaves in the shared globals. The command line given to platform_init picks
 * full screen or a window, and the outcome is read from platform_window, display and shell. Faults
 * are armed with host_fault_set before platform_init so that a chosen step fails. Input takes a
 * longer path: a message or host event is queued first, and its effect is checked after
 * pump_messages has run.
 */
#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "sys/dik.h"

TEST_F(PlatformTest, StartsFullScreenWithFlippingPagesClearedAndTheCursorHidden) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  ASSERT_NE(platform_window.window, nullptr);
  EXPECT_STREQ(platform_window.window->title, "ZUL");
  EXPECT_EQ(platform_window.window->style, DWORD(WS_POPUP | WS_VISIBLE));
  EXPECT_EQ(platform_window.window->ex_style, DWORD(WS_EX_TOPMOST));
  EXPECT_EQ(platform_window.active, 1);
  EXPECT_EQ(display.page_flipping, 1);
  // With page flipping, drawing goes to the back surface and no clipper is made; the windowed test
  // below expects the opposite pair.
  EXPECT_EQ(display.target, display.back);
  EXPECT_EQ(display.clipper, nullptr);
  EXPECT_NE(display.palette, nullptr);
  EXPECT_EQ(display_caps.video_memory, 4u * 1024 * 1024);
  EXPECT_EQ(shell.flip_enabled, 1);
  EXPECT_EQ(headless.frames_shown, 1u);  // the clear flips once
  // Windows shows the cursor while its display count is 0 or more, so -1 is the first hidden
  // value. Shutdown must bring it back to 0.
  EXPECT_EQ(win32.cursor_count, -1);
  EXPECT_EQ(win32.cursor_pos.x, 320);
  EXPECT_EQ(win32.cursor_pos.y, 200);
  platform_shutdown();
  EXPECT_EQ(ddraw_state.flips_to_gdi, 1u);
  EXPECT_EQ(win32.cursor_count, 0);
  EXPECT_EQ(win32.live_fonts, 0);
}

TEST_F(PlatformTest, DebugAtTheHeadOfTheCommandLineSelectsAWindow) {
  // The first five letters are compared without regard to case and nothing need follow them, so
  // "DEBUGxyz -s" matches while "debu" is too short. A null line counts as full screen.
  struct Case {
    const char* line;
    bool windowed;
  } cases[] = {{"debug", true}, {"DEBUGxyz -s", true}, {"Debug", true}, {"debu", false},
               {"xdebug", false}, {"", false}, {nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(command_line_windowed(c.line), c.windowed) << (c.line ? c.line : "null");
  ASSERT_EQ(platform_init(nullptr, nullptr, "DEBUG", 0), 1);
  EXPECT_EQ(platform_window.WindowedMode, 1);
  EXPECT_EQ(platform_window.window->style, DWORD(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
  EXPECT_EQ(display.page_flipping, 0);
  EXPECT_EQ(display.target, display.primary);
  EXPECT_NE(display.clipper, nullptr);
  EXPECT_EQ(shell.flip_enabled, 0);
}

TEST_F(PlatformTest, EachFailingStepIsLoggedByName) {
  // A failure inside the DirectDraw setup logs two lines, first the step and then init_dd; the two
  // window steps log just their own.
  struct Case {
    SysFault fault;
    const char* logged;
  } cases[] = {
      {SysFault::register_class, "init_application failed\n"},
      {SysFault::create_window, "init_instance failed\n"},
      {SysFault::ddraw_create, "DirectDrawCreate failed\ninit_dd failed\n"},
      {SysFault::cooperative, "SetCoop1 failed\ninit_dd failed\n"},
      {SysFault::display_mode, "SetDisplayMode failed\ninit_dd failed\n"},
      {SysFault::attach, "GetAttached failed\ninit_dd failed\n"},
  };
  for (const Case& c : cases) {
    platform_shutdown();
    reset_headless();
    // The whole log text is compared, so lines left from the previous case would make this one
    // fail.
    error_log_reset();
    host_fault_set(c.fault);
    EXPECT_EQ(platform_init(nullptr, nullptr, "", 0), 0);
    EXPECT_EQ(log_text(), c.logged);
  }
}

TEST_F(PlatformTest, SurfaceCreationFallsBackStepByStep) {
  // Each fault takes away one more choice: without a flip chain the primary surface still sits in
  // video memory, without video memory it is made elsewhere, and when no surface can be made the
  // start fails.
  host_fault_set(SysFault::flip_chain);
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  EXPECT_EQ(display.page_flipping, 0);
  EXPECT_EQ(display.primary->caps & DDSCAPS_VIDEOMEMORY, DWORD(DDSCAPS_VIDEOMEMORY));
  EXPECT_EQ(shell.flip_enabled, 0);
  platform_shutdown();
  reset_headless();
  host_fault_set(SysFault::video_memory);
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  EXPECT_EQ(display.primary->caps & DDSCAPS_VIDEOMEMORY, 0u);
  platform_shutdown();
  reset_headless();
  error_log_reset();
  host_fault_set(SysFault::create_surface);
  EXPECT_EQ(platform_init(nullptr, nullptr, "", 0), 0);
  EXPECT_EQ(log_text(), "CreateSurface failed: 88760004\ninit_dd failed\n");
}

TEST_F(PlatformTest, OnePumpHandlesAtMostSeventeenMessages) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  // The first pump takes 17 of the 20 and leaves 3, so a flood of messages cannot hold up the
  // caller for long.
  for (int i = 0; i < 20; ++i) PostMessageA(platform_window.window, WM_USER, 0, 0);
  pump_messages();
  EXPECT_EQ(win32_queue_length(), 3);
  pump_messages();
  EXPECT_EQ(win32_queue_length(), 0);
}

TEST_F(PlatformTest, TheCloseButtonSetsTheQuitFlag) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  HostEvent e{};
  e.kind = HostEventKind::quit;
  host_input_apply(e);
  pump_messages();
  EXPECT_EQ(shell.quit_requested, 1);
}

TEST_F(PlatformTest, TheProcedureCollectsMouseMotionWhileTheDeviceDoesNotOwnIt) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  HostEvent e{};
  e.kind = HostEventKind::mouse;
  e.dx = 7;
  e.dy = -2;
  e.buttons = 5;  // left and middle
  host_input_apply(e);
  host_input_apply(e);
  pump_messages();
  // Motion adds up over the two events, 2 x 7 and 2 x -2, while the buttons hold the latest state.
  // Putting the cursor back in the middle must not count as motion, or the sums would be off.
  EXPECT_EQ(platform_window.mouse_dx, 14);
  EXPECT_EQ(platform_window.mouse_dy, -4);
  EXPECT_EQ(platform_window.mouse_buttons, 5u);
  EXPECT_EQ(win32.cursor_pos.x, 320);  // put back in the middle each time
  // From here the same event must leave the sum at 14, otherwise motion would be counted both by
  // the device and by the window.
  input_devices.mouse_acquired = 1;
  host_input_apply(e);
  pump_messages();
  EXPECT_EQ(platform_window.mouse_dx, 14);
}

TEST_F(PlatformTest, ProcedureResults) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  HWND w = platform_window.window;
  struct Case {
    UINT message;
    WPARAM wparam;
    LRESULT result;
  } cases[] = {{WM_PAINT, 0, 1},      {WM_ERASEBKGND, 0, 1}, {WM_SETCURSOR, 0, 1}, {WM_SYSCOMMAND, 0, 0},
               {WM_ACTIVATE, 0, 0},   {WM_ACTIVATEAPP, 0, 0}, {WM_KEYDOWN, 0, 0},  {WM_LBUTTONDBLCLK, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(WndProc(w, c.message, c.wparam, 0), c.result) << c.message;
  EXPECT_EQ(platform_window.active, 0);  // WM_ACTIVATEAPP with 0
  // The table left the window inactive, so this shows that gaining focus alone makes it active
  // again.
  WndProc(w, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(platform_window.active, 1);
}

TEST_F(PlatformTest, CursorHideRestsAtMinusOne) {
  // The count has to drop four steps from 3, one from 0 and none from -1, so repeated hiding never
  // pushes it lower.
  for (int start : {3, 0, -1}) {
    win32.cursor_count = start;
    cursor_hide();
    EXPECT_EQ(win32.cursor_count, -1) << start;
  }
}
