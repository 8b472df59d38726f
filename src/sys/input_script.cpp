/*
 * Turns the text of an input script into events ordered by frame. The parser cuts the text into
 * lines, drops comments and blanks, splits the rest into words and has parse_line check them and
 * fill one event. A malformed line becomes an error message and parsing goes on, so it costs only
 * itself. The words are views into the caller's text, used only while parsing.
 */
#include "sys/input_script.h"

#include <algorithm>
#include <charconv>

#include "sys/dik.h"

namespace {

// A carriage return counts as a blank, so CR LF line ends leave nothing on the last word.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The conversion must use up the whole word: "12x" fails, as does a value too large for T.
template <typename T>
bool number(std::string_view word, T& out) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size();
}

// Reads one line into an event; the error text when it cannot.
const char* parse_line(const std::vector<std::string_view>& w, ScriptEvent& out) {
  // Needs at least one word; the caller skips empty lines.
  if (!number(w[0], out.frame)) return "the frame number is not a number";
  if (w.size() < 2) return "no event";
  HostEvent& e = out.event;
  e = HostEvent{};
  std::string_view kind = w[1];
  if (kind == "key") {
    if (w.size() != 4) return "key takes a name and down or up";
    int dik = dik_from_name(w[2]);
    if (dik <= 0) return "unknown key name";
    if (w[3] != "down" && w[3] != "up") return "key takes down or up";
    e.kind = HostEventKind::key;
    e.dik = u8(dik);
    e.down = w[3] == "down";
    return nullptr;
  }
  if (kind == "mouse") {
    if (w.size() != 5 && w.size() != 6) return "mouse takes DX DY BUTTONS and an optional wheel DZ";
    e.kind = HostEventKind::mouse;
    if (!number(w[2], e.dx) || !number(w[3], e.dy) || !number(w[4], e.buttons)) return "mouse values are not numbers";
    if (w.size() == 6 && !number(w[5], e.dz)) return "mouse values are not numbers";
    return nullptr;
  }
  if (kind == "joy") {
    // A last word "ff": the joystick reports force feedback.
    out.force_feedback = w.back() == "ff";
    const size_t words = out.force_feedback ? w.size() - 1 : w.size();
    // The frame, "joy" and BUTTONS are not axes: "10 joy 0 0 0 1 ff" has six words without ff, so
    // three axes. With under three words this wraps round, but the words < 6 test then rejects the
    // line.
    const size_t axes = words - 3;
    if (words < 6 || axes > HOST_JOYSTICK_AXES) return "joy takes three to six axes, BUTTONS and an optional ff";
    e.kind = HostEventKind::joystick;
    out.axis_count = int(axes);
    for (size_t i = 0; i < axes; ++i) {
      if (!number(w[2 + i], e.axes[i])) return "joy values are not numbers";
      if (e.axes[i] < -32768 || e.axes[i] > 32767) return "joy axes lie outside -32768..32767";
    }
    if (!number(w[words - 1], e.buttons)) return "joy values are not numbers";
    return nullptr;
  }
  if (kind == "quit") {
    if (w.size() != 2) return "quit takes nothing";
    e.kind = HostEventKind::quit;
    return nullptr;
  }
  return "unknown event";
}

}  // namespace

InputScript input_script_parse(std::string_view text) {
  InputScript script;
  int line_number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank lines are skipped, so messages match the text.
    ++line_number;
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    auto words = words_of(line);
    if (words.empty()) continue;
    ScriptEvent event{};
    if (const char* error = parse_line(words, event)) {
      script.errors.push_back("line " + std::to_string(line_number) + ": " + error);
      continue;
    }
    script.events.push_back(event);
  }
  // Lines may come in any frame order; stability keeps a key's down before its up within one
  // frame.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return script;
}
