// The developer's keys in a level, as a developer uses them: the program
// in development mode (zul_development), level 3 of the sample data (the
// key 4 of the title menu with the debug keys T), the view, movement and
// debug key groups switched on by their code words ("viewkeys",
// "movekeys", "debugkeys"), and the hero left standing in the courtyard.
// Each key is read back from what it changes: the state trace (the
// camera's zoom and pitch, the hero's height, the drawing switches), the
// frames (the aliens hidden, the wire boxes, the backdrop's modes, the
// developer's lines over the view) and the log the statistics go to.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "play_script.h"

namespace {

// Frames captured every SHOT_EVERY; the moments below are multiples of it.
constexpr int SHOT_EVERY = 5;
constexpr int ALIENS_OFF = 175, BOXES_ON = 185, BOXES_OFF = 200, STATS = 215;
constexpr int BACKDROP_FILL = 220, BACKDROP_NONE = 230, BACKDROP_PICTURE = 240;
constexpr int ZOOM_IN = 250, ZOOM_OUT = 262, CAMERA_UP = 275, CAMERA_DOWN = 287, TILT = 300;
constexpr int SORT = 320, SPLIT = 330, FLY = 340, RISE = 345, SINK = 365, LAND = 385, FRAMES = 410;

// The hero stands in the middle of the view, his idle animation moving:
// the frames are compared beside him, in the view below the developer's
// lines (the view's top is at 60).
constexpr int HERO_LEFT = 185, HERO_RIGHT = 345, VIEW_TOP = 90;
// The sky between the courtyard's pillars, seen from where he stands.
constexpr int SKY[4] = {240, 90, 400, 130};
// A Page Up or Page Down held for n frames moves the flying hero in n + 1
// steps of a frame's flight, 66.7 units a second.
constexpr double FLY_STEP = 66.6667 / 30.0;

class DeveloperKeys : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  PngImage frame(int n) {
    PngImage img = png_read_file(shot(data_, n).string());
    EXPECT_TRUE(img.ok) << n << ": " << img.error;
    return img;
  }
};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// Shift held around one press of `key`.
void shifted(PlayScript& s, int at, const std::string& key, int frames = 2) {
  s.hold(at - 1, "LSHIFT", frames + 2).hold(at, key, frames);
}

// The pixels of the view beside the hero that differ between two frames.
int changed_beside_hero(const PngImage& a, const PngImage& b) {
  int n = 0;
  for (int y = VIEW_TOP; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if ((x < HERO_LEFT || x > HERO_RIGHT) && rgb(a, x, y) != rgb(b, x, y)) ++n;
  return n;
}

// The colours in a rectangle of the frame.
int colours_in(const PngImage& img, int x0, int y0, int x1, int y1) {
  std::vector<std::array<u8, 3>> seen;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (std::find(seen.begin(), seen.end(), rgb(img, x, y)) == seen.end()) seen.push_back(rgb(img, x, y));
  return int(seen.size());
}

// Pixels of the soldiers' yellow.
int yellow(const PngImage& img) {
  int n = 0;
  for (int y = VIEW_TOP; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const auto [r, g, b] = rgb(img, x, y);
      n += r > 150 && g > 120 && b < 80;
    }
  return n;
}

// Pixels of the developer's lines' green at the top of the view.
int developer_lines(const PngImage& img) {
  int n = 0;
  for (int y = 60; y < VIEW_TOP; ++y)
    for (int x = 0; x < img.width; ++x) {
      const auto [r, g, b] = rgb(img, x, y);
      n += g > 200 && r < 150 && b < 150;
    }
  return n;
}

}  // namespace

TEST_P(DeveloperKeys, EachKeyChangesWhatItShows) {
  PlayScript s = start_level('4');
  s.type(112, "viewkeys").type(130, "movekeys").type(148, "debugkeys");
  shifted(s, ALIENS_OFF - 3, "F5");
  s.tap(BOXES_ON, "F9").tap(BOXES_OFF, "F9");
  shifted(s, STATS, "F9");
  for (int at : {BACKDROP_FILL, BACKDROP_NONE, BACKDROP_PICTURE}) s.tap(at, "F6");
  s.hold(ZOOM_IN, "HOME", 10).hold(ZOOM_OUT, "END", 10).hold(CAMERA_UP, "INSERT", 10).hold(CAMERA_DOWN, "DELETE", 10);
  shifted(s, TILT, "INSERT", 5);
  s.tap(SORT, "BACKSLASH");
  shifted(s, SPLIT, "BACKSLASH");
  s.tap(FLY, "F5").hold(RISE, "PRIOR", 15).hold(SINK, "NEXT", 5).tap(LAND, "F5");
  const PlayRun r = play(GetParam(), data_, s, FRAMES,
                         {"zul_development=1", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=" + std::to_string(SHOT_EVERY)});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const TraceFrame ready = trace_at(r.level, ALIENS_OFF - 5);
  ASSERT_EQ(ready.text("arena"), "ROOM1") << trace_near(r.level, ALIENS_OFF);
  ASSERT_EQ(ready.text("switches").substr(0, 3), "VMD");

  // The frame rate line and the hero's position line.
  EXPECT_GT(developer_lines(frame(ALIENS_OFF - 5)), 500);
  // Shift F5: the soldiers, who walked about, are no longer drawn, and
  // nothing beside the hero moves.
  EXPECT_GT(yellow(frame(ALIENS_OFF - 5)), yellow(frame(ALIENS_OFF + 5)) + 300);
  EXPECT_GT(changed_beside_hero(frame(ALIENS_OFF - 10), frame(ALIENS_OFF - 5)), 0);
  EXPECT_EQ(changed_beside_hero(frame(ALIENS_OFF), frame(ALIENS_OFF + 5)), 0);

  // F9: the wire boxes of the hot spots, the fan boxes and the hero, then
  // none again.
  const PngImage plain = frame(BOXES_ON - 5);
  EXPECT_GT(changed_beside_hero(plain, frame(BOXES_ON + 5)), 1000) << "the boxes";
  EXPECT_EQ(changed_beside_hero(plain, frame(BOXES_OFF + 10)), 0) << "no boxes";
  // Shift F9: the arena's statistics go to the log.
  EXPECT_NE(read_text(data_ / "debug.err").find("Stats arena ROOM1"), std::string::npos);

  // F6 cycles the backdrop: a fill (the sky between the pillars is one
  // colour), nothing, and the picture again.
  EXPECT_GT(colours_in(plain, SKY[0], SKY[1], SKY[2], SKY[3]), 3) << "the clouds";
  EXPECT_EQ(colours_in(frame(BACKDROP_FILL + 5), SKY[0], SKY[1], SKY[2], SKY[3]), 1) << "the fill";
  EXPECT_EQ(changed_beside_hero(plain, frame(BACKDROP_PICTURE + 5)), 0) << "the picture again";

  // Home and End zoom in and back out; Insert and Delete raise the camera
  // and lower it again.
  const double zoom = trace_at(r.level, ZOOM_IN - 1).num("zoom"), pitch = trace_at(r.level, CAMERA_UP - 1).num("pitch");
  EXPECT_NEAR(trace_at(r.level, ZOOM_IN + 10).num("zoom"), zoom * 1.63, 0.2);
  EXPECT_NEAR(trace_at(r.level, ZOOM_OUT + 12).num("zoom"), zoom, 0.01);
  EXPECT_GT(trace_at(r.level, CAMERA_UP + 10).num("pitch"), pitch + 5.0);
  EXPECT_NEAR(trace_at(r.level, CAMERA_DOWN + 12).num("pitch"), pitch, 0.01);
  // Shift Insert tilts the view: most of it changes.
  EXPECT_GT(changed_beside_hero(frame(TILT), frame(TILT + 5)), 50000);

  // Backslash and Shift backslash switch the object sort and the part split.
  EXPECT_NE(trace_at(r.level, SORT - 1).text("switches").find('o'), std::string::npos);
  EXPECT_EQ(trace_at(r.level, SORT + 3).text("switches").find('o'), std::string::npos);
  EXPECT_NE(trace_at(r.level, SPLIT - 2).text("switches").find('s'), std::string::npos);
  EXPECT_EQ(trace_at(r.level, SPLIT + 3).text("switches").find('s'), std::string::npos);

  // F5 flies: Page Up raises the hero 66.7 a second, Page Down lowers him,
  // and he hangs where he is left until F5 again lets him fall.
  const TraceFrame risen = trace_at(r.level, RISE + 16), hung = trace_at(r.level, LAND - 1);
  EXPECT_NEAR(risen.num("z"), 16 * FLY_STEP, 0.05) << trace_near(r.level, RISE + 16);
  EXPECT_NEAR(hung.num("z"), risen.num("z") - 6 * FLY_STEP, 0.05);
  EXPECT_EQ(hung.num("z"), trace_at(r.level, SINK + 8).num("z")) << "hanging";
  const TraceFrame falling = trace_at(r.level, LAND + 15);
  EXPECT_EQ(falling.integer("air"), 1);
  EXPECT_LT(falling.num("z"), hung.num("z") - 1.0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DeveloperKeys, ::testing::Values("swgame", "d3dgame"), program_name);
