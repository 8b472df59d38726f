// Input scripts of play tests, written as a player's key presses, and the
// run of a program from the title menu into a level of the sample data with
// the debug keys T (level select and warps), read back as its state trace.
#pragma once

#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "golden_frames.h"
#include "sample_run.h"
#include "support/png_read.h"
#include "trace_read.h"

class PlayScript {
 public:
  // A key held from `frame` for `frames` frames.
  PlayScript& hold(int frame, const std::string& key, int frames) {
    events_.insert({frame, key + " down"});
    events_.insert({frame + frames, key + " up"});
    return *this;
  }
  PlayScript& tap(int frame, const std::string& key) { return hold(frame, key, 2); }
  // Letters and digits typed one every two frames, e.g. "t5" for the warp
  // to point 5. A letter typed twice in a row waits two frames longer: the
  // keyboard counts a key as down for the whole frame in which it is let
  // go, so a second press needs a frame of its own without the key.
  PlayScript& type(int frame, const std::string& text) {
    char last = 0;
    for (char c : text) {
      if (c == last) frame += 2;
      tap(frame, std::string(1, char(std::toupper(static_cast<unsigned char>(c)))));
      frame += 2;
      last = c;
    }
    return *this;
  }
  std::string text() const {
    std::string s;
    for (const auto& [frame, event] : events_) s += std::to_string(frame) + " key " + event + "\n";
    return s;
  }

 private:
  std::multimap<int, std::string> events_;
};

// The frame from which a level started from the title menu takes the
// player's keys (it has loaded and waited for the keys to be let go).
constexpr int PLAY_FROM = 110;

// The title menu's level keys with the debug keys T: "4" LEVEL3, "7" LEVEL6,
// "8" LEVEL7, "9" LEVEL8 of the sample data.
inline PlayScript start_level(char key) {
  PlayScript s;
  s.tap(5, "SPACE");  // past the start-up sequence
  s.tap(60, std::string(1, key));
  return s;
}

// LEVEL7 from its start: a quarter turn right (south) and a walk onto the
// snowboard that waits there, mounted about 60 frames after `from`.
inline PlayScript& walk_onto_the_snowboard(PlayScript& s, int from) {
  return s.hold(from, "RIGHT", 20).hold(from + 26, "UP", 45);
}

struct PlayRun {
  RunResult result;
  Trace trace;  // every frame
  Trace level;  // the frames of the traverse level
};

// `program` (swgame or d3dgame) on the data in `data` for `frames` frames
// with the script and the further settings of `env` (no frames are
// captured unless they ask for it).
inline PlayRun play(const std::string& program, const std::filesystem::path& data, const PlayScript& script,
                    int frames, std::vector<std::string> env = {}) {
  write_script(data, script.text());
  PlayRun run;
  std::filesystem::remove(data / "trace.txt");
  for (const char* e : {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt"}) env.push_back(e);
  env.push_back("ZUL_FRAMES=" + std::to_string(frames));
  run.result = run_program(std::string(ZUL_BUILD_DIR) + "/" + program, data, {"-keysT"}, env);
  run.trace = read_trace(data / "trace.txt");
  run.level = trace_of_mode(run.trace, "traverse");
  return run;
}

// A play test of the program its parameter names, on its own copy of the
// sample data: `run` plays a script and expects a clean exit.
class ProgramPlay : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  PlayRun run(const PlayScript& script, int frames) {
    PlayRun r = play(GetParam(), data_, script, frames);
    EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
    return r;
  }
};

// The same, every frame captured: `frame` reads one back.
class FramedPlay : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  PlayRun run(const PlayScript& script, int frames) {
    PlayRun r = play(GetParam(), data_, script, frames, {"ZUL_SHOTS=shots"});
    EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
    return r;
  }
  PngImage frame(long long n) {
    PngImage img = png_read_file(shot(data_, int(n)).string());
    EXPECT_TRUE(img.ok) << n << ": " << img.error;
    return img;
  }
};

// The traverse frames from `from` to `to` (frame numbers, both included).
inline Trace frames_between(const Trace& trace, long long from, long long to) {
  Trace out;
  for (const TraceFrame& f : trace)
    if (f.frame() >= from && f.frame() <= to) out.push_back(f);
  return out;
}

// The values a key takes over the frames, each run of equal values once,
// e.g. the arenas the hero passes through.
inline std::vector<std::string> runs_of(const Trace& trace, const std::string& key) {
  std::vector<std::string> out;
  for (const TraceFrame& f : trace)
    if (out.empty() || out.back() != f.text(key)) out.push_back(f.text(key));
  return out;
}

// The lines of a development log (debug.err) that tell of something the
// data lacks ("... not found") or of a script gone wrong ("Gosub
// underflow ...").
inline std::string faults_logged(const std::filesystem::path& log) {
  std::istringstream in(read_text(log));
  std::string out, line;
  while (std::getline(in, line))
    if (line.find("not found") != std::string::npos || line.find("underflow") != std::string::npos)
      out += line + "\n";
  return out;
}

// A few lines of the trace around a frame, for failure messages.
inline std::string trace_near(const Trace& trace, long long frame, int around = 3) {
  std::string s;
  for (const TraceFrame& f : trace) {
    if (f.frame() < frame - around || f.frame() > frame + around) continue;
    for (const auto& [k, v] : f.values) s += k + "=" + v + " ";
    s += "\n";
  }
  return s;
}
