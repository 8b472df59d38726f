/*
 * Holds the live table of calls that the overlay screens go through, and a constant table of the
 * game's routines that it starts from and that a reset copies back.
 */
#include "shell/screens/overlay_services.h"

#include "level/fall/fall3d.h"
#include "level/events/finish.h"
#include "level/stream/stream.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "shell/menus/front_end.h"
#include "shell/input/pointer.h"
#include "shell/screens/stats_screens.h"

namespace {

// Matched to the fields by position, so the order must follow the struct.
const OverlayServices game_services = {
    present_frame, display_clear, mouse_update, SndPauseAll, SndResumeAll, SndStopAll, frontend_leave,
    options_enter, fall3d_shutdown, traverse_free, stream_free, stats_free, FinishAbort,   sniper_view_restore,
};

}  // namespace

OverlayServices overlay_services = game_services;

void overlay_services_reset() { overlay_services = game_services; }
