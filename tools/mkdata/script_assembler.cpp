/*
 * Turns script text into the bytes the script commands are read from, line by line, and then
 * settles the addresses. Assembler holds the growing buffer, the labels found so far and a cursor
 * into the current line's tokens. For a command, walk_operands decides which operands follow and
 * calls back into take, which consumes tokens and writes bytes. References to labels are written
 * as zero and noted as fixups, since a label may stand further down; they are patched once the
 * text has been read and the records of the "@" names have been appended. The first error is kept
 * and stops the reading of further lines.
 */
#include "mkdata/script_assembler.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "alien/script/opcodes.h"

namespace mkdata {

namespace {

using Tokens = std::vector<std::string>;

// Splits a line at blanks and commas; a quoted text is one token that keeps
// its opening quote. False on an unclosed quote.
bool tokenize(std::string_view line, Tokens& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char ch = line[i];
    if (ch == ';') break;
    if (std::isspace(u8(ch)) || ch == ',') {
      ++i;
      continue;
    }
    if (ch == '"') {
      // The closing quote is dropped and the opening one kept, so "GUN" becomes a token of four
      // characters and an empty text a lone quote. That mark lets later code tell the text "none"
      // from the bare word none. A semicolon inside quotes does not start a comment.
      const size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      out.emplace_back(line.substr(i, close - i));
      i = close + 1;
      continue;
    }
    size_t j = i;
    while (j < line.size() && !std::isspace(u8(line[j])) && line[j] != ',' && line[j] != ';') ++j;
    out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return true;
}

// The whole token must be a number. Base 0 accepts 0x10 as 16 and also reads a leading zero as
// octal, so 010 is 8. Values too large for 64 bits are clamped, and the callers' range checks then
// refuse them.
bool parse_int(const std::string& t, i64& v) {
  if (t.empty()) return false;
  char* end = nullptr;
  v = std::strtoll(t.c_str(), &end, 0);
  return *end == 0;
}

bool parse_float(const std::string& t, f64& v) {
  if (t.empty()) return false;
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return *end == 0;
}

// A label cannot start with a digit or contain a minus sign, which keeps it apart from numbers.
// "@" is allowed because overlay names pass through here as references; statement refuses it at
// the start of a defined label.
bool is_label_name(std::string_view t) {
  if (t.empty() || std::isdigit(u8(t[0]))) return false;
  for (char ch : t)
    if (!std::isalnum(u8(ch)) && ch != '_' && ch != '$' && ch != '.' && ch != '@') return false;
  return true;
}

// The position is an offset in the buffer, without the base. The line is kept because an unknown
// label only shows at the end, when the current line no longer tells where it was used.
struct Fixup {
  size_t at;
  std::string label;
  int line;
};

struct Assembler {
  u32 base = 0;
  ByteWriter w;
  std::map<std::string, u32, std::less<>> labels;
  std::vector<Fixup> fixups;
  std::vector<std::string> ovl_names;
  // The statement being assembled.
  const Tokens* tokens = nullptr;
  size_t next = 0;
  int line = 0;
  std::string error;

  // Keeps only the first message, so errors that follow from it do not hide the cause. The readers
  // carry on and write zeros or bad values after a failure; that does no harm, as assemble_script
  // then hands out no bytes.
  bool fail(const std::string& what) {
    if (error.empty()) error = "line " + std::to_string(line) + ": " + what;
    return false;
  }
  const std::string* token() {
    if (next >= tokens->size()) {
      fail("missing operand");
      return nullptr;
    }
    return &(*tokens)[next++];
  }
  bool peek_is(const char* word) const { return next < tokens->size() && (*tokens)[next] == word; }

  i64 integer(i64 lo, i64 hi) {
    const std::string* t = token();
    i64 v = 0;
    if (t && (!parse_int(*t, v) || v < lo || v > hi)) fail("bad number " + *t);
    return v;
  }
  f32 number() {
    const std::string* t = token();
    f64 v = 0;
    if (t && !parse_float(*t, v)) fail("bad number " + *t);
    return f32(v);
  }
  // The position has to be taken before the placeholder is written, or the patch would land four
  // bytes too late.
  void label_ref(const std::string& name) {
    fixups.push_back({w.size(), name, line});
    w.u32_(0);
  }
  void offset() {
    const std::string* t = token();
    if (!t) return;
    // A plain 0 is an offset that points nowhere and needs no fixup.
    if (*t == "0") w.u32_(0);
    else if (is_label_name(*t)) label_ref(*t);
    else fail("bad label " + *t);
  }
  void ovl() {
    const std::string* t = token();
    if (!t) return;
    if (t->size() > 1 && (*t)[0] == '@') {
      // A name used several times is listed once, so its references share one record at the end of
      // the bytes.
      bool known = false;
      for (const std::string& n : ovl_names) known |= n == *t;
      if (!known) ovl_names.push_back(*t);
    }
    if (is_label_name(*t)) label_ref(*t);
    else fail("bad ovl " + *t);
  }
  // global.N, arena.N, own.N, linked.N or sS.N.
  bool variable(const std::string& t, bool as_value, u8& scope, u8& slot) {
    const size_t dot = t.find('.');
    if (dot == std::string::npos) return false;
    const std::string head = t.substr(0, dot);
    i64 s = 0, k = 0;
    if (!parse_int(t.substr(dot + 1), k) || k < 0 || k > 255) return false;
    // "linked" is 3 where a variable is named but 4 where a value is read, because 3 marks a
    // constant there. own.1 gives scope 2, slot 1.
    if (head == "global") s = 0;
    else if (head == "arena") s = 1;
    else if (head == "own") s = 2;
    else if (head == "linked") s = as_value ? 4 : 3;
    else if (head.size() > 1 && head[0] == 's' && parse_int(head.substr(1), s) && s >= 0 && s <= 255) {
    } else return false;
    scope = u8(s), slot = u8(k);
    return true;
  }
  // The first byte tells what follows: 3 a constant as a float, otherwise a scope and then its
  // slot. So 1 becomes 3 and the float 1.0, own.1 becomes 2, 1, and s3.N is refused because it
  // would be read as a constant.
  void value() {
    const std::string* t = token();
    if (!t) return;
    f64 v = 0;
    u8 scope = 0, slot = 0;
    if (parse_float(*t, v)) {
      w.u8_(3);
      w.f32_(f32(v));
    } else if (variable(*t, true, scope, slot) && scope != 3) {
      w.u8_(scope);
      w.u8_(slot);
    } else {
      fail("bad value " + *t);
    }
  }
  void var() {
    const std::string* t = token();
    u8 scope = 0, slot = 0;
    if (t && !variable(*t, false, scope, slot)) fail("bad variable " + *t);
    w.u8_(scope);
    w.u8_(slot);
  }
  u32 flags() {
    const std::string* t = token();
    if (!t) return 0;
    static const std::pair<const char*, u8> NAMES[] = {{"global", 0}, {"arena", 1}, {"own", 2}, {"linked", 3},
                                                        {"door", 5}};
    for (const auto& [n, s] : NAMES)
      if (*t == n) {
        w.u8_(s);
        return s;
      }
    i64 s = 0;
    if (t->size() > 1 && (*t)[0] == 's' && parse_int(t->substr(1), s) && s >= 0 && s <= 255) {
      w.u8_(u8(s));
      return u32(s);
    }
    fail("bad flags word " + *t);
    return 0;
  }
  u32 name() {
    const std::string* t = token();
    if (!t) return 0;
    // The limit counts the opening quote: 254 characters of text at most, whose length byte of 255
    // just fits.
    if (t->empty() || (*t)[0] != '"' || t->size() > 255) {
      fail("bad name " + *t);
      return 0;
    }
    const std::string text = t->substr(1);
    if (text.empty()) {
      w.u8_(0);
      return 0;
    }
    // The length counts one byte more than the text: "GUN" is written as 4 and a field of 4. An
    // empty text is the single byte 0.
    w.u8_(u8(text.size() + 1));
    w.name(text, text.size() + 1);
    return u32(text.size() + 1);
  }
  void comparison() {
    const std::string* t = token();
    if (!t) return;
    static const std::pair<const char*, u8> KINDS[] = {{"lt", 1}, {"gt", 2}, {"le", 3}, {"ge", 4},
                                                        {"eq", 5}, {"ne", 6}, {"in", 7}, {"out", 8}};
    for (const auto& [n, kind] : KINDS)
      if (*t == n) {
        w.u8_(kind);
        w.f32_(number());
        // "in" and "out" take two bounds, the other comparisons one.
        if (kind >= 7) w.f32_(number());
        return;
      }
    fail("bad comparison " + *t);
  }
  u32 action() {
    const std::string* t = token();
    if (!t) return 0;
    if (*t == "goto" || *t == "gosub") {
      w.u8_(*t == "goto" ? ACTION_GOTO : ACTION_GOSUB);
      offset();
      return *t == "goto" ? ACTION_GOTO : ACTION_GOSUB;
    }
    if (*t == "gosubelse") {
      w.u8_(ACTION_GOSUB_ELSE);
      offset();
      offset();
      return ACTION_GOSUB_ELSE;
    }
    if (*t == "return") {
      w.u8_(ACTION_RETURN);
      return ACTION_RETURN;
    }
    fail("bad action " + *t);
    return 0;
  }

  // Writes one operand and returns the number the walk may need to choose what follows, or 0 where
  // it has none to give.
  u32 take(char kind) {
    switch (kind) {
      case 'b': {
        // The range covers signed and unsigned spelling alike: -1 and 255 both give the byte 0xFF.
        // The wider kinds below do the same.
        const i64 v = integer(-128, 255);
        w.u8_(u8(v));
        return u8(v);
      }
      case 'c': {
        const i64 v = integer(-128, 255);
        w.u8_(u8(v));
        return u8(v);
      }
      case 'h':
      case 's': {
        const i64 v = integer(-32768, 65535);
        w.u16_(u16(v));
        return u16(v);
      }
      case 'u': {
        const i64 v = integer(INT32_MIN, UINT32_MAX);
        w.u32_(u32(v));
        return u32(v);
      }
      case 'f': w.f32_(number()); return 0;
      case 'o': offset(); return 0;
      case 'l': ovl(); return 0;
      case 'v': value(); return 0;
      case 'r': var(); return 0;
      case 'g': return flags();
      case 'n': return name();
      case 'k': comparison(); return 0;
      case 'a':
      case 'A': return action();
      case 't':
        if (!peek_is("none")) return action();
        ++next;
        w.u8_(0xFF);
        return 0xFF;
      case 'x':
        if (!peek_is("ramp")) {
          value();
          return 0;
        }
        ++next;
        w.u8_(0xFF);
        w.f32_(number());
        w.f32_(number());
        return 0xFF;
      case 'p':
      case 'q':
        if (!peek_is(kind == 'p' ? "none" : "mode")) return name();
        ++next;
        // A 0 stands where a name would have its length, followed by the number. With "mode" a
        // name comes after that: mode 1 "ZSOL" gives 0, 1, 5 and the five bytes of the name.
        w.u8_(0);
        w.u8_(u8(integer(0, 255)));
        if (kind == 'q') name();
        return 0;
      default: fail(std::string("unknown operand kind ") + kind); return 0;
    }
  }

  void data(const std::string& directive) {
    // The check for an error is needed to end the loop: a bad word or an unknown directive leaves
    // the cursor where it is.
    while (next < tokens->size() && error.empty()) {
      if (directive == ".u8") w.u8_(u8(integer(-128, 255)));
      else if (directive == ".u16") w.u16_(u16(integer(-32768, 65535)));
      else if (directive == ".f32") w.f32_(number());
      else if (directive == ".name") {
        const std::string* t = token();
        if (t && !t->empty() && (*t)[0] == '"') w.name(t->substr(1), t->size());
        else fail("bad text");
      } else if (directive == ".u32") {
        i64 v = 0;
        const std::string& t = (*tokens)[next];
        if (parse_int(t, v)) {
          w.u32_(u32(integer(INT32_MIN, UINT32_MAX)));
        } else if (is_label_name(t)) {
          ++next;
          label_ref(t);
        } else {
          fail("bad word " + t);
        }
      } else {
        fail("unknown directive " + directive);
      }
    }
  }

  void statement(const Tokens& line_tokens) {
    tokens = &line_tokens;
    next = 0;
    if (line_tokens.empty()) return;
    const std::string& first = line_tokens[0];
    if (first.size() > 1 && first.back() == ':') {
      const std::string label = first.substr(0, first.size() - 1);
      // The label gets the address of the next byte written, so it may stand on a line of its own
      // or before a command. Names starting with "@" are reserved for the records assemble_script
      // adds.
      if (!is_label_name(label) || label[0] == '@') fail("bad label " + label);
      else if (!labels.emplace(label, base + u32(w.size())).second) fail("label twice: " + label);
      ++next;
    }
    if (next >= line_tokens.size()) return;
    const std::string& word = line_tokens[next++];
    if (word[0] == '.') {
      data(word);
    } else if (word == "EndRun") {
      w.u8_(OPCODE_END_OF_RUN);
    } else {
      const int opcode = opcode_find(word);
      if (opcode < 0) {
        fail("unknown command " + word);
        return;
      }
      w.u8_(u8(opcode));
      // The walk takes a plain function and a context pointer, so the lambda captures nothing and
      // gets the assembler back through that pointer.
      OperandWalk walk{this, [](void* c, char kind) { return static_cast<Assembler*>(c)->take(kind); }, true};
      walk_operands(u8(opcode), walk);
      if (!walk.ok) fail("operands that cannot be followed");
    }
    if (next < line_tokens.size()) fail("too many operands");
  }
};

}  // namespace

bool assemble_script(std::string_view source, u32 base, AssembledScript& out, std::string& error) {
  Assembler a;
  a.base = base;
  Tokens tokens;
  size_t at = 0;
  // With <= the piece after the last newline is read too, even when it is empty; the step past the
  // end then stops the loop.
  while (at <= source.size() && a.error.empty()) {
    size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    ++a.line;
    if (!tokenize(source.substr(at, end - at), tokens)) a.fail("unclosed quote");
    else a.statement(tokens);
    at = end + 1;
  }
  // These records follow the last statement, so they shift no label of the script. A record is a
  // zero word and the name without its "@", in a field one byte longer than the name.
  for (const std::string& n : a.ovl_names) {
    a.labels.emplace(n, base + u32(a.w.size()));
    a.w.u32_(0);
    a.w.name(n.substr(1), n.size());
  }
  for (const Fixup& f : a.fixups) {
    const auto found = a.labels.find(f.label);
    if (found == a.labels.end()) {
      a.line = f.line;
      a.fail("unknown label " + f.label);
      break;
    }
    // The offset is relative to the buffer but the value includes the base: with base 0x100, a
    // label at offset 20 is written as 0x114.
    a.w.patch_u32(f.at, found->second);
  }
  error = a.error;
  // On failure out is left as it was; on success error comes back empty.
  if (!error.empty()) return false;
  out.bytes = std::move(a.w.out);
  out.labels = std::move(a.labels);
  return true;
}

}  // namespace mkdata
