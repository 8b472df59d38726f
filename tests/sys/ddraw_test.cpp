/*
 * Tests the DirectDraw layer on the headless host, which records the frames, colours and window
 * mode it is given. The fixture makes only a window and a DirectDraw object, and each test chooses
 * its own cooperative level, often through a helper that builds an 8-bit flipping chain. Tests
 * then write to surfaces by lock, blit or fill and look at what the host was shown, or at the
 * surfaces' own pixels. Faults come in two kinds: those that make a set-up call fail or change the
 * machine, and those armed to strike after a number of shown frames.
 */
#include "sys/ddraw.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <vector>

#include "support/headless_fixture.h"

namespace {

LRESULT plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

class DirectDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_headless();
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = "W";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "W", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
  }
  // The surfaces may be null, because some tests never make them or release them early and clear
  // the pointer. The live object count must end at zero, so anything else a test creates is its
  // own to release.
  void TearDown() override {
    if (back) back->Release();
    if (primary) primary->Release();
    if (dd) dd->Release();
    EXPECT_EQ(ddraw_state.live_objects, 0);
  }
  // Returns the result of the first surface step that fails, so that fault tests can compare it.
  // If finding the back buffer fails, `primary` is already set and still has to be released by the
  // caller or by TearDown.
  HRESULT full_screen_chain() {
    EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 8), DD_OK);
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    HRESULT r = dd->CreateSurface(&d, &primary, nullptr);
    if (r != DD_OK) return r;
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    return primary->GetAttachedSurface(&caps, &back);
  }
  // Null rectangles fill the whole surface. A failed ASSERT here leaves only this helper; the
  // calling test records the failure and carries on.
  void fill(IDirectDrawSurface* s, u32 colour) {
    DDBLTFX fx{sizeof(DDBLTFX), colour};
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }
  HWND window = nullptr;
  IDirectDraw* dd = nullptr;
  IDirectDrawSurface* primary = nullptr;
  IDirectDrawSurface* back = nullptr;
};

}  // namespace

TEST_F(DirectDraw, FlipShowsTheBackBufferAndSwapsPages) {
  ASSERT_EQ(full_screen_chain(), DD_OK);
  fill(back, 7);
  EXPECT_EQ(headless.frames_shown, 0u);  // drawing into the back buffer shows nothing
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(headless.frames_shown, 1u);
  EXPECT_EQ(headless.last_pixels[0], 7);
  EXPECT_EQ(headless.last_width, 640);
  DDSURFACEDESC d{};
  ASSERT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  // The pointers keep their roles while the pages change places, so `back` now reaches the page
  // that was on screen before and was never drawn to.
  EXPECT_EQ(static_cast<u8*>(d.lpSurface)[0], 0);  // the old front page
  EXPECT_EQ(d.lPitch, 640);
  // The back buffer is still locked at this point, and a chain with a locked page cannot flip.
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  back->Unlock(nullptr);
}

// The cooperative level tells the host how the display is shown: the whole
// screen while it is held exclusively, a window under normal cooperation.
TEST_F(DirectDraw, TheCooperativeLevelTellsTheHostFullScreenOrWindow) {
  EXPECT_FALSE(headless.full_screen);
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_NOWINDOWCHANGES), DD_OK);
  EXPECT_TRUE(headless.full_screen);
  // Exclusive cooperation is only valid together with the full-screen flag.
  EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
  EXPECT_TRUE(headless.full_screen) << "a refused level changes nothing";
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  EXPECT_FALSE(headless.full_screen);
}

TEST_F(DirectDraw, AWindowedPrimaryIsShownWhenAWriteEnds) {
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  // Changing the mode needs the exclusive level, so the display stays in its starting mode for the
  // rest of the test.
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 8), DDERR_NOEXCLUSIVEMODE);
  DDSURFACEDESC d{};
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  d.dwFlags |= DDSD_BACKBUFFERCOUNT;
  d.dwBackBufferCount = 1;
  EXPECT_EQ(dd->CreateSurface(&d, &primary, nullptr), DDERR_INVALIDPARAMS);  // no flipping in a window
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
  DDSURFACEDESC lock{};
  ASSERT_EQ(primary->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
  // Column 20 of row 60. The index counts on a display 640 bytes wide with one byte for each
  // pixel.
  static_cast<u8*>(lock.lpSurface)[60 * 640 + 20] = 9;
  EXPECT_EQ(headless.frames_shown, 0u);
  primary->Unlock(nullptr);
  EXPECT_EQ(headless.frames_shown, 1u);
  EXPECT_EQ(headless.last_pixels[60 * 640 + 20], 9);
  // With no flip in a window, each finished write is a frame: the unlock was the first and this
  // fill is the second.
  fill(primary, 0);
  EXPECT_EQ(headless.frames_shown, 2u);
}

TEST_F(DirectDraw, ALostPrimaryRefusesWorkUntilRestored) {
  ASSERT_EQ(full_screen_chain(), DD_OK);
  // The number counts shown frames from here: the first flip passes and the second triggers the
  // loss.
  host_frame_fault_arm(SysFrameFault::surface_lost, 2);
  fill(back, 3);
  primary->Flip(nullptr, 0);
  EXPECT_EQ(primary->IsLost(), DD_OK);
  primary->Flip(nullptr, 0);  // the second frame loses the surfaces
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
  DDSURFACEDESC d{};
  // The loss covers the whole chain, not just the primary, and later flips are refused as well.
  EXPECT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACELOST);
  // Restoring the primary brings back its attached back buffer too, which is why `back` can be
  // locked below without a Restore of its own.
  EXPECT_EQ(primary->Restore(), DD_OK);
  EXPECT_EQ(primary->IsLost(), DD_OK);
  EXPECT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(static_cast<u8*>(d.lpSurface)[0], 0);  // restored pages hold nothing
  back->Unlock(nullptr);
}

TEST_F(DirectDraw, ALockFaultFailsOneLock) {
  ASSERT_EQ(full_screen_chain(), DD_OK);
  // Armed for one shown frame, so the fault sleeps until the flip below. It then fails a single
  // lock and is spent, and the next try succeeds.
  host_frame_fault_arm(SysFrameFault::lock_fails, 1);
  DDSURFACEDESC d{};
  ASSERT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);  // not yet: no frame shown
  back->Unlock(nullptr);
  primary->Flip(nullptr, 0);
  EXPECT_NE(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  back->Unlock(nullptr);
}

TEST_F(DirectDraw, CreationFaultsFailTheirCalls) {
  struct Case {
    SysFault fault;
    HRESULT expected;
  } cases[] = {{SysFault::flip_chain, DDERR_OUTOFVIDEOMEMORY},
               {SysFault::video_memory, DDERR_OUTOFVIDEOMEMORY},
               {SysFault::create_surface, DDERR_OUTOFMEMORY},
               {SysFault::attach, DDERR_NOTFOUND}};
  for (const Case& c : cases) {
    // Faults add up, so the previous case's fault has to go before the next is set, or it could
    // decide the result instead.
    host_faults_clear();
    host_fault_set(c.fault);
    EXPECT_EQ(full_screen_chain(), c.expected) << int(c.fault);
    // In the attach case the primary was made before the failure and must be released here.
    // Clearing the pointer keeps the next round and TearDown from releasing it again.
    if (primary) primary->Release();
    primary = nullptr;
  }
  host_faults_clear();
  // This fault concerns new objects only; the fixture's own DirectDraw object was made before it
  // was set.
  host_fault_set(SysFault::ddraw_create);
  IDirectDraw* other = nullptr;
  EXPECT_NE(DirectDrawCreate(nullptr, &other, nullptr), DD_OK);
  EXPECT_EQ(other, nullptr);
}

TEST_F(DirectDraw, ThePaletteColoursTheFrameAndExplicitEntriesShowSystemColours) {
  ASSERT_EQ(full_screen_chain(), DD_OK);
  PALETTEENTRY entries[256] = {};
  entries[1] = {10, 20, 30, 0};
  // Entries that refer to the system's palette: its 20 static colours in
  // 0-9 and 246-255, a grey of their index between.
  const struct {
    u8 ref, r, g, b;
  } system[] = {{0, 0, 0, 0},         {4, 0, 0, 128},       {7, 192, 192, 192}, {9, 166, 202, 240},
                {246, 255, 251, 240}, {248, 128, 128, 128}, {249, 255, 0, 0},   {255, 255, 255, 255},
                {100, 100, 100, 100}};
  // With PC_EXPLICIT the red field is an index into the system palette and the other two mean
  // nothing. The 99s are there to show up if they were taken as colours. For example, entry 3
  // refers to system colour 4 and must come out as 0, 0, 128.
  for (size_t i = 0; i < std::size(system); ++i) entries[2 + i] = {system[i].ref, 99, 99, PC_EXPLICIT};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  ASSERT_EQ(primary->SetPalette(palette), DD_OK);
  PALETTEENTRY later = {40, 50, 60, 0};
  // Entry 255 is the last, so one entry from there fits, while two would reach 257 and are
  // refused. The refused call must also leave the entry alone, which the check of rgb[765]
  // confirms, 765 being 3 x 255.
  EXPECT_EQ(palette->SetEntries(0, 255, 1, &later), DD_OK);
  EXPECT_EQ(palette->SetEntries(0, 255, 2, entries), DDERR_INVALIDPARAMS);
  primary->Flip(nullptr, 0);
  // The host gets three bytes for each entry, so entry n starts at 3 x n and rgb[3] is the red of
  // entry 1.
  const u8* rgb = headless.last_rgb;
  EXPECT_EQ(rgb[3], 10);
  EXPECT_EQ(rgb[5], 30);
  for (size_t i = 0; i < std::size(system); ++i) {
    const u8* c = rgb + 3 * (2 + i);
    EXPECT_EQ((std::array<u8, 3>{c[0], c[1], c[2]}), (std::array<u8, 3>{system[i].r, system[i].g, system[i].b}))
        << int(system[i].ref);
  }
  EXPECT_EQ(rgb[765], 40);
  palette->Release();  // the primary still holds it
  // Only the creator's reference is gone; the primary's own goes with the primary in TearDown,
  // where the live count must reach zero.
  EXPECT_NE(primary->palette, nullptr);
}

namespace {
// The host calls a free function that is given only the frame, so what it sees is kept in these
// globals. A test has to reset the counter before using it.
int refreshes = 0;
u8 refreshed_rgb[768];
void record_refresh(const HostFrame& f) {
  ++refreshes;
  std::copy(f.rgb, f.rgb + 768, refreshed_rgb);
}
}  // namespace

TEST_F(DirectDraw, NewColoursOfTheFrontPageAreShownAtOnceWithoutANewFrame) {
  ASSERT_EQ(full_screen_chain(), DD_OK);
  // A copy of the headless host with one callback replaced, so frames are still counted in
  // `headless` as usual.
  Host watching = headless_host;
  watching.refresh_frame = record_refresh;
  host_use(watching);
  refreshes = 0;
  PALETTEENTRY entries[256] = {};
  IDirectDrawPalette* palette = nullptr;
  IDirectDrawPalette* other = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &other, nullptr), DD_OK);
  ASSERT_EQ(primary->SetPalette(palette), DD_OK);
  PALETTEENTRY red = {200, 0, 0, 0};
  EXPECT_EQ(other->SetEntries(0, 3, 1, &red), DD_OK);  // not on screen
  // Zero also covers the SetPalette above: attaching this palette did not count as a refresh
  // either.
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(palette->SetEntries(0, 3, 1, &red), DD_OK);
  EXPECT_EQ(refreshes, 1);
  // Index 9 is the red of entry 3, the one just changed.
  EXPECT_EQ(refreshed_rgb[9], 200);
  EXPECT_EQ(headless.frames_shown, 0u);  // a palette change is not a frame
  host_use(headless_host);
  other->Release();
  palette->Release();
}

TEST_F(DirectDraw, BltCopiesScaledAndClippedBetweenSurfaces) {
  ASSERT_EQ(full_screen_chain(), DD_OK);
  DDSURFACEDESC d{};
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.dwWidth = 2;
  d.dwHeight = 2;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface* small = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &small, nullptr), DD_OK);
  // Sets the pixels directly, without a lock: the top row is 1, 2 and the bottom row 3, 4.
  small->pixels = {1, 2, 3, 4};
  // Clipping must not change the scale. Columns 636 to 639 stay visible and all come from source
  // column 0, so pixel 639 is 1; squeezing the whole source into the visible half would give 2.
  // Row 5 falls in source row 1, giving 3, and row 8 is just below the rectangle.
  RECT dest{636, 0, 644, 8};  // 4x scale, half of it off the right edge
  ASSERT_EQ(back->Blt(&dest, small, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(back->pixels[636], 1);
  EXPECT_EQ(back->pixels[639], 1);
  EXPECT_EQ(back->pixels[5 * 640 + 639], 3);
  EXPECT_EQ(back->pixels[8 * 640 + 639], 0);
  // BltFast takes a position instead of a rectangle and does not scale, so the four pixels land
  // one to one in the top left corner.
  ASSERT_EQ(back->BltFast(0, 0, small, nullptr, DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(back->pixels[1], 2);
  EXPECT_EQ(back->pixels[640], 3);
  small->Release();
}

TEST(DirectDrawEnumerate, NamesThePrimaryDriver) {
  std::string seen;
  DirectDrawEnumerateA(
      [](GUID* guid, char* description, char*, void* context) -> BOOL {
        // The primary driver is the one listed with a null GUID. Returning TRUE goes on to the
        // next driver, so others may be listed without disturbing the result.
        if (!guid) *static_cast<std::string*>(context) = description;
        return TRUE;
      },
      &seen);
  EXPECT_EQ(seen, "Primary Display Driver");
}

// The display of another machine: pages of 5-5-5 pixels, a 3D add-in board
// listed (and made) beside the primary driver, system memory that holds no
// surface, and texture memory whose free bytes cannot be read or read the
// same whatever is made.
TEST_F(DirectDraw, TheDisplayFaultsGiveAnotherMachinesDisplay) {
  host_fault_set(SysFault::display_555);
  // Green has five bits here; the 5-6-5 mask would be 0x07E0.
  EXPECT_EQ(ddraw_display_format16().dwGBitMask, 0x03E0u);

  host_fault_set(SysFault::second_display);
  std::vector<GUID> guids;
  DirectDrawEnumerateA(
      [](GUID* guid, char*, char*, void* context) -> BOOL {
        // Skips the primary driver's null GUID, so that the list holds just the add-in board.
        if (guid) static_cast<std::vector<GUID>*>(context)->push_back(*guid);
        return TRUE;
      },
      &guids);
  ASSERT_EQ(guids.size(), 1u);
  IDirectDraw* board = nullptr;
  ASSERT_EQ(DirectDrawCreate(&guids[0], &board, nullptr), DD_OK);
  DDCAPS caps{};
  ASSERT_EQ(board->GetCaps(&caps, nullptr), DD_OK);
  EXPECT_FALSE(caps.dwCaps & DDCAPS_NOHARDWARE);
  board->Release();

  host_fault_set(SysFault::system_memory);
  DDSURFACEDESC d{};
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.dwWidth = d.dwHeight = 16;
  d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface* surface = nullptr;
  // System memory is refused while video memory still works, as the next creation shows.
  EXPECT_EQ(dd->CreateSurface(&d, &surface, nullptr), DDERR_OUTOFMEMORY);
  d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
  ASSERT_EQ(dd->CreateSurface(&d, &surface, nullptr), DD_OK);

  DDSCAPS texture{DDSCAPS_TEXTURE};
  DWORD total = 0, free = 0;
  ASSERT_EQ(dd->GetAvailableVidMem(&texture, &total, &free), DD_OK);
  // The texture made above is what takes the free bytes below the total, so it has to stay alive
  // through these queries.
  EXPECT_LT(free, total);
  host_fault_set(SysFault::vidmem_static);
  ASSERT_EQ(dd->GetAvailableVidMem(&texture, &total, &free), DD_OK);
  // The texture still exists, yet the free bytes now read as if nothing had been made.
  EXPECT_EQ(free, total);
  // Set on top of the static reading, this fault wins: the query itself now fails.
  host_fault_set(SysFault::vidmem_query);
  EXPECT_EQ(dd->GetAvailableVidMem(&texture, &total, &free), DDERR_UNSUPPORTED);
  surface->Release();
}
