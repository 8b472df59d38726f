// d3dgame on machines other than the stand-in's default one: 3D cards that
// take other texture formats or only square textures, that sit on a board
// of their own or misreport their texture memory; a display of 5-5-5
// pixels or without page flipping; frames lost to the display or the card;
// a machine short of memory; and machines on which a step of the display's
// or the 3D device's set-up fails. Each plays a short stretch of the sample data (the
// gallery of level 4, warp 7, from the title's debug keys) and the picture
// is compared with the default machine's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "play_script.h"
#include "sample_run.h"
#include "sys/d3d_raster.h"

namespace fs = std::filesystem;

namespace {

// A machine: faults and traits of the stand-in (ZUL_FAULTS), d3dgame's
// option word in its configuration (none when negative) and the width of
// the 3D device's loops (ZUL_RASTER, the widest when empty).
struct Machine {
  Machine(std::string f = "", long long o = -1, std::string r = "") : faults(f), options(o), raster(r) {}
  std::string faults;
  long long options;
  std::string raster;
};

struct MachineRun {
  RunResult result;
  Trace trace;
  std::string log;  // debug.err
  fs::path data;

  PngImage frame(int n) const {
    PngImage img = png_read_file(shot(data, n).string());
    EXPECT_TRUE(img.ok) << data.filename() << " frame " << n << ": " << img.error;
    return img;
  }
};

// Into the gallery: the hero stands facing east down it, its textured
// walls, floor and screens ahead and the sky above; he has arrived by
// frame 140.
constexpr int IN_GALLERY = 160;

PlayScript gallery() {
  PlayScript s = start_level('5');
  s.type(PLAY_FROM, "t7");
  return s;
}

struct Box {
  int x0, y0, x1, y1;  // captured-frame pixels, ends excluded
};
constexpr Box WHOLE{0, 0, 640, 480};
constexpr Box VIEW{20, 60, 620, 420};
constexpr Box LEFT_WALL{40, 200, 100, 260};  // of the gallery at IN_GALLERY
constexpr Box SKY{200, 66, 440, 90};

int differing(const PngImage& a, const PngImage& b, Box box = WHOLE) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) n += rgb(a, x, y) != rgb(b, x, y);
  return n;
}

// The largest difference of one colour channel between two frames.
int largest_gap(const PngImage& a, const PngImage& b, Box box = WHOLE) {
  int gap = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const auto p = rgb(a, x, y), q = rgb(b, x, y);
      for (int c = 0; c < 3; ++c) gap = std::max(gap, std::abs(int(p[size_t(c)]) - int(q[size_t(c)])));
    }
  return gap;
}

// The mean of every channel of every pixel of the view, 0 to 255.
double view_mean(const PngImage& img) {
  double sum = 0.0;
  for (int y = VIEW.y0; y < VIEW.y1; ++y)
    for (int x = VIEW.x0; x < VIEW.x1; ++x)
      for (const u8 c : rgb(img, x, y)) sum += c;
  return sum / (3.0 * (VIEW.x1 - VIEW.x0) * (VIEW.y1 - VIEW.y0));
}

int colours(const PngImage& img, Box box) {
  std::set<std::array<u8, 3>> seen;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) seen.insert(rgb(img, x, y));
  return int(seen.size());
}

int green_levels(const PngImage& img, Box box) {
  std::set<u8> seen;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) seen.insert(rgb(img, x, y)[1]);
  return int(seen.size());
}

class D3dMachines : public SampleRun<::testing::Test> {
 protected:
  // d3dgame on machine `m` with the script, on a fresh copy of the sample
  // data, for `frames` frames; every `every`th frame captured.
  MachineRun play_on(const std::string& name, const Machine& m, const PlayScript& script, int frames, int every = 10) {
    MachineRun r;
    r.data = dir_ / name;
    fs::copy(data_, r.data, fs::copy_options::recursive);
    if (m.options >= 0) std::ofstream(r.data / "ZUL.CFG", std::ios::app) << "D3DOptions = " << m.options << "\n";
    write_script(r.data, script.text());
    std::vector<std::string> env = {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots",
                                    "ZUL_SHOT_EVERY=" + std::to_string(every), "ZUL_FRAMES=" + std::to_string(frames)};
    if (!m.faults.empty()) env.push_back("ZUL_FAULTS=" + m.faults);
    if (!m.raster.empty()) env.push_back("ZUL_RASTER=" + m.raster);
    r.result = run_program(d3dgame_path(), r.data, {"-keysT", "-dev"}, env);
    EXPECT_EQ(r.result.exit_code, 0) << name << ": " << r.result.err;
    r.trace = read_trace(r.data / "trace.txt");
    r.log = read_text(r.data / "debug.err");
    return r;
  }

  // The default machine in the gallery: the reference the others are
  // compared with.
  MachineRun default_in_gallery(long long options) {
    MachineRun r = play_on("default", {"", options}, gallery(), IN_GALLERY + 1);
    EXPECT_EQ(trace_at(r.trace, IN_GALLERY).text("arena"), "ZGALL1");
    return r;
  }
};

}  // namespace

// Cards that take other texture formats, only square textures, that sit on
// an add-in board of their own beside the display, or whose free texture
// memory cannot be read (or reads the same whatever is loaded, with the
// player's "Texture error detection" on) show the gallery as the default
// card does: 5-6-5 textures exactly, square ones scaled from the same
// texels; 5-5-5 ones within a step of their fewer greens, with black as
// their colour key, and masked by texture alpha (the player's "Masked
// textures") in 4-4-4-4 within a step of its four bits.
TEST_F(D3dMachines, OtherCardsShowTheGalleryAsTheDefaultCardDoes) {
  constexpr long long kTextureAlpha = 4 | 32, kErrorDetection = 8;
  const MachineRun base = default_in_gallery(-1);
  const PngImage expected = base.frame(IN_GALLERY);
  ASSERT_TRUE(expected.ok);
  const struct {
    const char* name;
    Machine machine;
    int gap;  // the largest channel difference allowed
    std::vector<std::string> logged;
    const char* not_logged;
  } cases[] = {
      {"16-bit square textures", {"no_8bit_textures,square_textures"}, 0,
       {"Texture formats follows:-\n565\n555\n1555\n4444\nTexture must be square\n"}, "8bit"},
      {"5-5-5 textures", {"no_8bit_textures,no_565_textures"}, 255 / 31, {"Texture formats follows:-\n555\n"}, "565"},
      {"4-4-4-4 textures masked by alpha", {"no_8bit_textures,no_565_textures,no_1555_textures", kTextureAlpha},
       255 / 15, {"Texture formats follows:-\n555\n4444\nCan use alpha"}, "1555"},
      {"an add-in board", {"second_display"}, 0, {}, nullptr},
      {"texture memory unreadable", {"vidmem_query"}, 0, {"Cannot get free texture memory\nDDERR_UNSUPPORTED\n"},
       nullptr},
      {"texture memory read once, errors detected", {"vidmem_static", kErrorDetection}, 0, {},
       "D3DERR_TEXTURE_LOAD_FAILED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MachineRun r = play_on("machine" + std::to_string(&c - cases), c.machine, gallery(), IN_GALLERY + 1);
    for (const std::string& line : c.logged) EXPECT_NE(r.log.find(line), std::string::npos) << r.log;
    if (c.not_logged) {
      EXPECT_EQ(r.log.find(c.not_logged), std::string::npos) << r.log;
    }
    const PngImage seen = r.frame(IN_GALLERY);
    ASSERT_TRUE(seen.ok);
    EXPECT_LE(largest_gap(seen, expected), c.gap);
    if (c.gap > 0) {
      EXPECT_GT(differing(seen, expected), 0) << "fewer levels show";
    }
  }
}

// The free fall's palette flickers, whitens and dims: a card without
// palettised textures holds the models' texels in converted colours, so its
// textures are made again from each new palette, and the fall looks as on
// the default card throughout.
TEST_F(D3dMachines, OnACardWithoutPalettisedTexturesTheFallTakesEachNewPalette) {
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "F");
  const MachineRun base = play_on("default", {}, s, 301, 20);
  const MachineRun r = play_on("16bit", {"no_8bit_textures"}, s, 301, 20);
  EXPECT_EQ(r.log.find("8bit"), std::string::npos);
  for (int n = 140; n <= 300; n += 40) {
    SCOPED_TRACE(n);
    EXPECT_EQ(trace_at(r.trace, n).mode(), "fall");
    const PngImage expected = base.frame(n), seen = r.frame(n);
    ASSERT_TRUE(expected.ok && seen.ok);
    EXPECT_EQ(differing(seen, expected), 0);
  }
}

// Bilinear filtering, the player's option, smooths the gallery's textures
// between their texels: a wall shows many more colours than its texels
// have. The backdrop, not a texture, stays as it was.
TEST_F(D3dMachines, FilteringSmoothsTheTextures) {
  const MachineRun base = default_in_gallery(-1);
  const MachineRun r = play_on("filtered", {"", 1}, gallery(), IN_GALLERY + 1);
  const PngImage nearest = base.frame(IN_GALLERY), filtered = r.frame(IN_GALLERY);
  ASSERT_TRUE(nearest.ok && filtered.ok);
  EXPECT_GT(colours(filtered, LEFT_WALL), 2 * colours(nearest, LEFT_WALL));
  EXPECT_EQ(differing(filtered, nearest, SKY), 0) << "the backdrop is not a texture";
}

// The sample's models built of boxes show one texel of their material on
// every face: filtered, they keep its colour. LEVEL7's soldier at the right
// of the corridor ahead, at frame 200 of the level started from the title:
// his dark body and yellow legs.
TEST_F(D3dMachines, FilteringLeavesTheBoxModelsInTheirColours) {
  constexpr int kSeen = 200;
  constexpr Box BODY{445, 225, 485, 280}, LEGS{452, 292, 472, 316};
  PngImage frames[2];
  for (int filtered = 0; filtered < 2; ++filtered) {
    const MachineRun r = play_on(filtered ? "filtered" : "nearest", {"", filtered}, start_level('8'), kSeen + 1, kSeen);
    EXPECT_EQ(trace_at(r.trace, kSeen).text("arena"), "ROOM1");
    frames[filtered] = r.frame(kSeen);
    ASSERT_TRUE(frames[filtered].ok);
  }
  for (const Box& box : {BODY, LEGS}) {
    SCOPED_TRACE(&box == &BODY ? "body" : "legs");
    EXPECT_EQ(colours(frames[0], box), 1) << "one texel's colour";
    EXPECT_LE(largest_gap(frames[1], frames[0], box), 1);
  }
}

// A display whose 16-bit mode is 5-5-5 shows the same picture in 32 levels
// of green instead of 64: filtered textures masked by texture alpha, blended
// over the walls, look as on a 5-6-5 display to within a step of green (and
// its rounding through the blend), and
// the device's loops give the same pixels at every width here. The
// inventory's highlighted slot (an item given by the code "goodies") takes
// its tint in the display's own channels as well.
TEST_F(D3dMachines, AFiveFiveFiveDisplayShowsThePictureInThirtyTwoGreens) {
  constexpr long long kFilteredTextureAlpha = 1 | 4 | 32;
  constexpr int kInventory = IN_GALLERY + 40;
  constexpr Box SLOT{28, 364, 76, 412};  // the first slot of the inventory row, its outline included
  PlayScript script = gallery();
  script.type(IN_GALLERY + 5, "goodies");
  const MachineRun base = play_on("default", {"", kFilteredTextureAlpha}, script, kInventory + 1);
  const PngImage expected = base.frame(IN_GALLERY), expected_slot = base.frame(kInventory);
  ASSERT_TRUE(expected.ok && expected_slot.ok);
  EXPECT_GT(green_levels(expected, VIEW), 32);
  const TraceFrame holding = trace_at(base.trace, kInventory);
  ASSERT_EQ(holding.text("items"), "1") << "the item given";
  ASSERT_EQ(holding.text("item"), "0") << "its slot highlighted";
  std::vector<PngImage> seen;
  for (const char* width : {"plain", "256", "512"}) {
    if ((std::string(width) == "256" && raster_lanes_available() < RasterLanes::avx2) ||
        (std::string(width) == "512" && raster_lanes_available() < RasterLanes::avx512))
      continue;
    SCOPED_TRACE(width);
    const MachineRun r =
        play_on(std::string("555_") + width, {"display_555", kFilteredTextureAlpha, width}, script, kInventory + 1);
    seen.push_back(r.frame(IN_GALLERY));
    ASSERT_TRUE(seen.back().ok);
    EXPECT_EQ(differing(seen.back(), seen.front()), 0) << "the same pixels as the plain loops";
    const PngImage slot = r.frame(kInventory);
    ASSERT_TRUE(slot.ok);
    EXPECT_LE(largest_gap(slot, expected_slot, SLOT), 8) << "the tinted slot within a step of five bits";
  }
  const PngImage& shown = seen.front();
  EXPECT_LE(green_levels(shown, VIEW), 32);
  EXPECT_GT(differing(shown, expected, VIEW), 600 * 360 / 10) << "greens of five bits";
  EXPECT_LE(largest_gap(shown, expected), 16) << "within two steps of a 6-bit green";
}

// A display that cannot flip pages draws into the page on show: the player
// sees each frame built up (the sky first, the walls and the hero over it),
// and every frame finished is the default machine's picture.
TEST_F(D3dMachines, WithoutPageFlippingThePictureIsBuiltUpInSight) {
  const MachineRun base = default_in_gallery(-1);
  const PngImage expected = base.frame(IN_GALLERY);
  ASSERT_TRUE(expected.ok);
  // Each frame shows more than one page now: the script's keys come
  // earlier in the game's own frames, and the gallery is reached later in
  // the pages shown.
  constexpr int kFirst = 180, kLast = 200;
  const MachineRun r = play_on("single_page", {"flip_chain"}, gallery(), kLast + 1, 1);
  ASSERT_EQ(trace_at(r.trace, kLast).text("arena"), "ZGALL1");
  int finished = 0, partial = 0;
  for (int n = kFirst; n <= kLast; ++n) {
    const PngImage f = r.frame(n);
    ASSERT_TRUE(f.ok);
    const int off = differing(f, expected);
    finished += off < 640 * 480 / 20;  // the gallery's screens move on
    partial += off > 640 * 480 / 4;
  }
  EXPECT_GT(finished, 0);
  EXPECT_GT(partial, 0);
}

// A frame the machine cannot draw is lost alone: the display's pages lost
// (another program took the screen: the backdrop's copy fails and says so,
// and the pages are restored), or the 3D card too busy to take the frame's
// execute buffer (the arena is missing from that frame). The next frames
// are the default machine's.
TEST_F(D3dMachines, AFrameTheMachineCannotDrawIsLostAlone) {
  constexpr int kLost = 150;
  const MachineRun base = default_in_gallery(-1);
  const PngImage expected_lost = base.frame(kLost), expected_after = base.frame(IN_GALLERY);
  ASSERT_TRUE(expected_lost.ok && expected_after.ok);
  const struct {
    const char* fault;
    const char* logged;
  } cases[] = {
      {"surface_lost", "Error blitting backdrop\nDDERR_SURFACELOST\n"},
      {"execute_lock_fails", "Cannot lock execute buffer\nD3DERR_EXECUTE_LOCK_FAILED\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    const MachineRun r =
        play_on(c.fault, {std::string(c.fault) + "@" + std::to_string(kLost)}, gallery(), IN_GALLERY + 1);
    EXPECT_NE(r.log.find(c.logged), std::string::npos) << r.log;
    const PngImage lost = r.frame(kLost), after = r.frame(IN_GALLERY);
    ASSERT_TRUE(lost.ok && after.ok);
    EXPECT_GT(differing(lost, expected_lost), 640 * 480 / 4);
    EXPECT_EQ(differing(after, expected_after), 0);
  }
}

// Textures that cannot be made leave the faces in their plain colour, and
// the game plays on: on a card whose free texture memory reads the same
// whatever is loaded (without "Texture error detection" every upload counts
// as failed), and on a machine short of system memory (no texture can be
// staged, and the backdrop cannot be made either: the sky stays black).
TEST_F(D3dMachines, TexturesThatCannotBeMadeLeaveTheWallsPlainAndSaySo) {
  const MachineRun base = default_in_gallery(-1);
  const PngImage expected = base.frame(IN_GALLERY);
  ASSERT_TRUE(expected.ok);
  ASSERT_GT(colours(expected, LEFT_WALL), 8) << "textured";
  const struct {
    const char* faults;
    std::vector<std::string> logged;
    bool sky;
  } cases[] = {
      {"vidmem_static", {"D3DERR_TEXTURE_LOAD_FAILED\n"}, true},
      {"system_memory",
       {"Error making bg surfaces\n", "Error creating directdraw surface for texture\nDDERR_OUTOFMEMORY\n"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    const MachineRun r = play_on(c.faults, {c.faults}, gallery(), IN_GALLERY + 1);
    for (const std::string& line : c.logged) EXPECT_NE(r.log.find(line), std::string::npos);
    const TraceFrame at = trace_at(r.trace, IN_GALLERY), there = trace_at(base.trace, IN_GALLERY);
    EXPECT_EQ(at.text("arena"), "ZGALL1");
    EXPECT_EQ(at.text("x"), there.text("x"));
    EXPECT_EQ(at.text("y"), there.text("y"));
    const PngImage seen = r.frame(IN_GALLERY);
    ASSERT_TRUE(seen.ok);
    EXPECT_EQ(colours(seen, LEFT_WALL), 1) << "a plain wall";
    if (c.sky) {
      EXPECT_EQ(differing(seen, expected, SKY), 0);
    } else {
      EXPECT_EQ(colours(seen, SKY), 1) << "no backdrop";
    }
  }
}

// On a machine short of system memory the stream's background surface
// cannot be made either ("Error making bg surface"): the view is cleared
// to colour 16 each frame in its place, and the translucent walls are drawn
// over that alone, never over the walls of the frames before. The picture
// is darker than over the lit background picture, not a smear that grows
// paler frame by frame.
TEST_F(D3dMachines, WithoutItsBackgroundSurfaceTheStreamIsDrawnOverAClearedView) {
  const PlayScript stream = start_level('S');
  const MachineRun base = play_on("default", {}, stream, 281, 40);
  const MachineRun r = play_on("system_memory", {"system_memory"}, stream, 281, 40);
  EXPECT_NE(r.log.find("Error making bg surface\n"), std::string::npos) << r.log;
  for (int n : {200, 280}) {
    ASSERT_EQ(trace_at(r.trace, n).mode(), "stream");
    const PngImage seen = r.frame(n), over_picture = base.frame(n);
    ASSERT_TRUE(seen.ok && over_picture.ok);
    EXPECT_LT(view_mean(seen), view_mean(over_picture)) << "frame " << n;
  }
}

// A step of the display's or the 3D device's set-up that fails ends the
// program before its title with the step's message and the result's name in
// the log, and the failing part named on standard error; a failure the game
// can do without (the display's capabilities, the background material) is
// logged and the title comes.
TEST_F(D3dMachines, ASetUpStepThatFailsIsLoggedByName) {
  const struct {
    const char* fault;
    const char* logged;
    const char* failed;  // the part named on standard error; none when the game starts
  } cases[] = {
      {"ddraw_create", "DirectDrawCreate failed\n", "init_dd failed\n"},
      {"no_ddraw2", "Cannot find DirectDraw2 Interface\n", "init_dd failed\n"},
      {"cooperative", "SetCoop1 failed\n", "init_dd failed\n"},
      {"display_mode", "SetDisplayMode failed\n", "init_dd failed\n"},
      {"create_surface", "CreateSurface failed: 88760004\n", "init_dd failed\n"},
      {"attach", "GetAttached failed\n", "init_dd failed\n"},
      {"no_direct3d", "E_NOINTERFACE\n", "D3D Init failed\n"},
      {"enum_devices", "Error enumerating devices\nDDERR_GENERIC\n", "D3D Init failed\n"},
      {"create_device", "Cannot create D3D device\nDDERR_OUTOFVIDEOMEMORY\n", "D3D Init failed\n"},
      {"enum_texture_formats", "Error enumerating texture formats\nDDERR_GENERIC\n", "D3D Init failed\n"},
      {"create_viewport", "Cannot create viewport\nDDERR_OUTOFMEMORY\n", "D3D Init failed\n"},
      {"add_viewport", "Cannot associate viewport with device\nDDERR_INVALIDOBJECT\n", "D3D Init failed\n"},
      {"set_viewport", "Cannot initialise viewport parameters\nD3DERR_SETVIEWPORTDATA_FAILED\n", "D3D Init failed\n"},
      {"create_execute_buffer", "Cannot create execute buffer\nD3DERR_EXECUTE_CREATE_FAILED\n", "D3D Init failed\n"},
      {"get_caps", "Could not get video device caps\n", nullptr},
      {"create_material", "D3DERR_MATERIAL_CREATE_FAILED\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    fs::remove(data_ / "debug.err");
    fs::remove(data_ / "trace.txt");
    const RunResult r = run_program(d3dgame_path(), data_, {"-dev"},
                                    {std::string("ZUL_FAULTS=") + c.fault, "ZUL_FRAMES=20", "ZUL_TRACE=trace.txt"});
    const std::string log = read_text(data_ / "debug.err");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    const Trace trace = read_trace(data_ / "trace.txt");
    if (c.failed) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, c.failed);
      EXPECT_TRUE(log.ends_with(c.failed)) << log;
      EXPECT_TRUE(trace.empty()) << "nothing shown";
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(trace_at(trace, 19).mode(), "title");
    }
  }
}
