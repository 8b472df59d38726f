// Room shell/screens: screens over and between play: abort, pause, loading bars, messages, statistics and briefing.
//
// What the abort screen, the pause box, the loading bar and the start-up
// benchmark call outside their own state, in one record so that a test can
// watch the calls; the game's routines unless changed. The palette goes
// through palette_services (render/palette_fx.h).
#pragma once

struct OverlayServices {
  void (*present_frame)();
  void (*display_clear)();
  void (*mouse_update)();
  void (*SndPauseAll)();
  void (*SndResumeAll)();
  void (*SndStopAll)();
  void (*frontend_leave)();
  void (*options_enter)(int show_intro);
  // The shut-downs of the parts the abort screen can leave.
  void (*fall3d_shutdown)();
  void (*traverse_free)();
  void (*stream_free)();
  void (*stats_free)();
  // Null while the game has no such routine: nothing is called.
  void (*FinishAbort)();
  void (*sniper_view_restore)();
};

extern OverlayServices overlay_services;
// Back to the game's routines.
void overlay_services_reset();
