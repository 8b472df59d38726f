// Reading the state trace a program writes with ZUL_TRACE=FILE: one frame a
// line of key=value pairs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

struct TraceFrame {
  std::map<std::string, std::string> values;

  bool has(const std::string& key) const { return values.count(key) != 0; }
  const std::string& text(const std::string& key) const {
    static const std::string none;
    auto it = values.find(key);
    return it == values.end() ? none : it->second;
  }
  double num(const std::string& key) const { return std::strtod(text(key).c_str(), nullptr); }
  long long integer(const std::string& key) const { return std::strtoll(text(key).c_str(), nullptr, 10); }
  long long frame() const { return integer("frame"); }
  const std::string& mode() const { return text("mode"); }
};

using Trace = std::vector<TraceFrame>;

// An alien as its trace key gives it: "x,y,z,heading,health,blown".
struct AlienSeen {
  double x, y, z, heading;
  long long health;
  unsigned blown;  // the mask of the model parts blown off it
};

inline std::optional<AlienSeen> alien_in(const TraceFrame& f, const std::string& key) {
  if (!f.has(key)) return std::nullopt;
  AlienSeen a{};
  if (std::sscanf(f.text(key).c_str(), "%lf,%lf,%lf,%lf,%lld,%x", &a.x, &a.y, &a.z, &a.heading, &a.health, &a.blown) != 6)
    return std::nullopt;
  return a;
}

// One line of the trace.
inline TraceFrame trace_line(const std::string& line) {
  TraceFrame f;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    const size_t eq = word.find('=');
    if (eq != std::string::npos) f.values[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return f;
}

inline Trace read_trace(const std::filesystem::path& file) {
  Trace trace;
  std::istringstream in(read_text(file));
  std::string line;
  while (std::getline(in, line)) trace.push_back(trace_line(line));
  return trace;
}

// The frames of one mode, in order.
inline Trace trace_of_mode(const Trace& trace, const std::string& mode) {
  Trace out;
  for (const TraceFrame& f : trace)
    if (f.mode() == mode) out.push_back(f);
  return out;
}

// The line of a frame number, or an empty line.
inline TraceFrame trace_at(const Trace& trace, long long frame) {
  for (const TraceFrame& f : trace)
    if (f.frame() == frame) return f;
  return {};
}
