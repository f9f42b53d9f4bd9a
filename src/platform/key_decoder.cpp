#include "platform/key_decoder.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/key_codes.h"

namespace platform {

namespace {

constexpr uint8_t kEscByte = 27;
constexpr std::string_view kPasteEnd = "\x1b[201~";
// A sequence longer than this without its final byte is noise and dropped.
constexpr std::size_t kMaxSequence = 32;

constexpr int kShift = KeyDecoder::kShift;
constexpr int kAlt = KeyDecoder::kAlt;
constexpr int kCtrl = KeyDecoder::kCtrl;

// The keys that arrive as sequences.
// clang-format off
enum Named : uint8_t {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kBackTab, kNamedCount
};
// clang-format on

// Their PC codes with no modifier, Shift, Ctrl and Alt: 128 + the BIOS scan
// code, 0 where the PC reports a scan code of 128 or more (Ctrl-Up, Alt-Home,
// F11, ...). Ctrl-PgUp (scan 132) is the one exception, 254.
struct PcCodes {
  uint8_t plain, shift, ctrl, alt;
};
// clang-format off
constexpr PcCodes kPcCodes[kNamedCount] = {
    /* Up */ {200, 200, 0, 0},     /* Down */ {208, 208, 0, 0},
    /* Right */ {205, 205, 244, 0}, /* Left */ {203, 203, 243, 0},
    /* Home */ {199, 199, 247, 0},  /* End */ {207, 207, 245, 0},
    /* PgUp */ {201, 201, 254, 0},  /* PgDn */ {209, 209, 246, 0},
    /* Ins */ {210, 210, 0, 0},     /* Del */ {211, 211, 0, 0},
    /* F1 */ {187, 212, 222, 232},  /* F2 */ {188, 213, 223, 233},
    /* F3 */ {189, 214, 224, 234},  /* F4 */ {190, 215, 225, 235},
    /* F5 */ {191, 216, 226, 236},  /* F6 */ {192, 217, 227, 237},
    /* F7 */ {193, 218, 228, 238},  /* F8 */ {194, 219, 229, 239},
    /* F9 */ {195, 220, 230, 240},  /* F10 */ {196, 221, 231, 241},
    /* F11 */ {0, 0, 0, 0},         /* F12 */ {0, 0, 0, 0},
    /* Shift-Tab */ {143, 143, 0, 0},
};
// clang-format on

// "CSI n ~" (and rxvt's "CSI n $ ^ @"). F13..F20 are what the Linux console
// and rxvt send for Shift-F3..Shift-F10.
struct TildeKey {
  int number;
  Named key;
  int implied;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHome, 0},     {2, kIns, 0},      {3, kDel, 0},       {4, kEnd, 0},      {5, kPgUp, 0},
    {6, kPgDn, 0},     {7, kHome, 0},     {8, kEnd, 0},       {11, kF1, 0},      {12, kF2, 0},
    {13, kF3, 0},      {14, kF4, 0},      {15, kF5, 0},       {17, kF6, 0},      {18, kF7, 0},
    {19, kF8, 0},      {20, kF9, 0},      {21, kF10, 0},      {23, kF11, 0},     {24, kF12, 0},
    {25, kF3, kShift}, {26, kF4, kShift}, {28, kF5, kShift},  {29, kF6, kShift}, {31, kF7, kShift},
    {32, kF8, kShift}, {33, kF9, kShift}, {34, kF10, kShift},
};

// Final letters of "CSI [1;m] X" and "SS3 [m] X". rxvt sends Shift-arrows as
// "CSI a".."CSI d" and Ctrl-arrows as "SS3 a".."SS3 d".
struct FinalKey {
  char final;
  bool csi, ss3;
  Named key;
  int implied;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', true, true, kUp, 0},         {'B', true, true, kDown, 0},
    {'C', true, true, kRight, 0},      {'D', true, true, kLeft, 0},
    {'H', true, true, kHome, 0},       {'F', true, true, kEnd, 0},
    {'P', true, true, kF1, 0},         {'Q', true, true, kF2, 0},
    {'R', true, true, kF3, 0},         {'S', true, true, kF4, 0},
    {'Z', true, false, kBackTab, 0},   {'a', true, false, kUp, kShift},
    {'b', true, false, kDown, kShift}, {'c', true, false, kRight, kShift},
    {'d', true, false, kLeft, kShift}, {'a', false, true, kUp, kCtrl},
    {'b', false, true, kDown, kCtrl},  {'c', false, true, kRight, kCtrl},
    {'d', false, true, kLeft, kCtrl},
};

// The keypad in application mode ("SS3 p" is the 0 key, ...).
struct KeypadKey {
  char final;
  uint8_t code;
};
constexpr KeypadKey kKeypadKeys[] = {
    {'M', 13},  {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'},
    {'o', '/'}, {'X', '='}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

// The xterm modifier parameter 1 + (shift 1 | alt 2 | ctrl 4 | meta 8); meta
// counts as Alt.
int Modifiers(int parameter) {
  if (parameter <= 1) return 0;
  int m = parameter - 1;
  return (m & 7) | ((m & 8) ? kAlt : 0);
}

// The PC keyboard gives Alt precedence over Ctrl, and Ctrl over Shift.
InputEvent NamedKey(Named key, int mods) {
  const PcCodes& c = kPcCodes[key];
  uint8_t code = (mods & kAlt)     ? c.alt
                 : (mods & kCtrl)  ? c.ctrl
                 : (mods & kShift) ? c.shift
                                   : c.plain;
  return InputEvent::Key(code, false, (mods & kShift) != 0 || key == kBackTab);
}

bool IsLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Alt + a typed character: Alt-letters and Alt-1..Alt-8 have codes, every
// other Alt combination gives 0.
InputEvent AltChar(int c, bool shift) {
  if (IsLetter(c))
    return InputEvent::Key(key::AltLetter(char(c)), false, shift || (c >= 'A' && c <= 'Z'));
  if (c >= '0' && c <= '9') return InputEvent::Key(key::AltDigit(c - '0'), false, shift);
  return InputEvent::Key(key::kNone, false, shift);
}

InputEvent Refused() {
  InputEvent e;
  e.kind = InputEvent::Kind::Refused;
  return e;
}

// A typed character with modifiers, as the CSI-u and "27;m;c~" forms report
// it; c is a Unicode code point.
InputEvent CharKey(int c, int mods) {
  const bool shift = mods & kShift;
  if (mods & kAlt) return AltChar(c, shift);
  if (mods & kCtrl) {
    if (IsLetter(c)) return InputEvent::Key(uint8_t((c & 0x1F)), false, shift);
    switch (c) {
      case '[':
        return InputEvent::Key(27, false, shift);
      case '\\':
        return InputEvent::Key(28, false, shift);
      case ']':
        return InputEvent::Key(29, false, shift);
      case '^':
      case '6':
        return InputEvent::Key(30, false, shift);
      case '_':
      case '-':
        return InputEvent::Key(31, false, shift);
      case 13:
        return InputEvent::Key(10, false, shift);  // Ctrl-Enter
      case 8:
      case 127:
        return InputEvent::Key(key::kBackspace, false, shift);
      default:
        return InputEvent::Key(key::kNone, false, shift);
    }
  }
  if (c == 9 && shift) return InputEvent::Key(key::kShiftTab, false, true);
  if (c == 127 || c == 8) return InputEvent::Key(key::kBackspace, false, shift);
  if (c < 32) return InputEvent::Key(uint8_t(c), false, shift);
  if (auto cp = UnicodeToCp437(char32_t(c))) return InputEvent::Key(*cp, *cp >= 32, shift);
  return Refused();
}

// A mouse report: b is the button byte without its offset, x and y 1-based.
void MouseReport(int b, int x, int y, bool release, std::vector<InputEvent>& out) {
  if (b & 64) {  // the wheel: up and down (and left, right) as movement codes
    if (release) return;
    static constexpr uint8_t kWheel[4] = {key::kMouseUp, key::kMouseDown, key::kMouseLeft,
                                          key::kMouseRight};
    out.push_back(InputEvent::Key(kWheel[b & 3], false));
    return;
  }
  if (b & 128) return;  // buttons 8..11
  InputEvent e;
  e.column = std::max(0, x - 1);
  e.row = std::max(0, y - 1);
  if (b & 32) {
    e.kind = InputEvent::Kind::MouseMove;
    out.push_back(e);
    return;
  }
  e.kind = InputEvent::Kind::MouseButton;
  switch (b & 3) {
    case 0:
      e.button = 1;
      break;
    case 2:
      e.button = 2;
      break;
    case 3:  // the old encoding's release, which does not say which button
      e.pressed = false;
      e.button = 1;
      out.push_back(e);
      e.button = 2;
      out.push_back(e);
      return;
    default:
      return;  // the middle button has no PC meaning
  }
  e.pressed = !release;
  out.push_back(e);
}

// Parameters separated by ';'; sub-parameters after ':' are skipped.
int ParseParams(std::string_view body, int* params, int max) {
  int count = 0, value = 0;
  bool any = false, sub = false;
  for (char c : body) {
    if (c == ';') {
      if (count < max) params[count++] = any ? value : 0;
      value = 0;
      any = sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (!sub && c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 100000);
      any = true;
    }
  }
  if ((any || !body.empty()) && count < max) params[count++] = any ? value : 0;
  return count;
}

}  // namespace

bool KeyDecoder::TakePaste(std::vector<InputEvent>& out) {
  const std::size_t end = pending_.find(kPasteEnd);
  if (end == std::string::npos) {
    // All but what may be the beginning of the end mark is text.
    std::size_t keep = std::min(pending_.size(), kPasteEnd.size() - 1);
    while (keep > 0 && pending_.compare(pending_.size() - keep, keep, kPasteEnd, 0, keep) != 0)
      --keep;
    paste_.append(pending_, 0, pending_.size() - keep);
    pending_.erase(0, pending_.size() - keep);
    return false;
  }
  paste_.append(pending_, 0, end);
  pending_.erase(0, end + kPasteEnd.size());
  InputEvent e;
  e.kind = InputEvent::Kind::Paste;
  e.text = std::move(paste_);
  out.push_back(std::move(e));
  paste_.clear();
  pasting_ = false;
  return true;
}

void KeyDecoder::EndPaste(std::vector<InputEvent>& out) {
  if (!pasting_) return;
  pending_.append(kPasteEnd);
  TakePaste(out);
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
  pending_.append(bytes);
  while (!pending_.empty()) {
    if (pasting_) {
      if (!TakePaste(out)) break;
      continue;
    }
    if (skipping_) {
      // The rest of a sequence dropped as noise, up to and with its final
      // byte, goes too: what follows must not depend on where the bytes
      // were cut.
      const auto b = static_cast<uint8_t>(pending_[0]);
      if (b < 0x20 || b > 0x7E) {
        skipping_ = false;
        continue;
      }
      pending_.erase(0, 1);
      if (b >= 0x40) skipping_ = false;
      continue;
    }
    std::size_t used = DecodeOne(false, out);
    if (used == 0) break;
    pending_.erase(0, used);
  }
}

void KeyDecoder::Timeout(std::vector<InputEvent>& out) {
  if (pasting_) return;
  skipping_ = false;
  while (!pending_.empty() && !pasting_) {
    std::size_t used = std::max<std::size_t>(DecodeOne(true, out), 1);
    pending_.erase(0, used);
  }
}

std::size_t KeyDecoder::DecodeOne(bool final, std::vector<InputEvent>& out) {
  const auto b0 = static_cast<uint8_t>(pending_[0]);
  if (b0 == kEscByte) return DecodeEscape(final, out);
  if (b0 == 9 && (Probe() & kShift)) {
    out.push_back(InputEvent::Key(key::kShiftTab, false, true));
  } else if (b0 == 0x7F) {
    out.push_back(InputEvent::Key(key::kBackspace, false));
  } else if (b0 < 32) {
    out.push_back(InputEvent::Key(b0, false));  // NUL (Ctrl-Space) is 0: nothing
  } else if (b0 < 0x80) {
    out.push_back(InputEvent::Key(b0, true));
  } else {
    return DecodeUtf8(0, final, out, false);
  }
  return 1;
}

std::size_t KeyDecoder::DecodeEscape(bool final, std::vector<InputEvent>& out) {
  const std::string& p = pending_;
  if (p.size() == 1) {
    if (!final) return 0;
    out.push_back(InputEvent::Key(key::kEsc, false));
    return 1;
  }
  const auto b1 = static_cast<uint8_t>(p[1]);
  if (b1 == '[' || b1 == 'O') {
    if (p.size() == 2) {
      if (!final) return 0;
      out.push_back(AltChar(b1, false));  // nothing followed: Alt-[ or Alt-Shift-O
      return 2;
    }
    return DecodeSequence(1, 0, final, out);
  }
  if (b1 == kEscByte) {
    // rxvt sends Alt + a key sequence as ESC + the sequence.
    if (p.size() == 2 || ((p[2] == '[' || p[2] == 'O') && p.size() == 3)) {
      if (!final) return 0;
    } else if (p[2] == '[' || p[2] == 'O') {
      return DecodeSequence(2, kAlt, final, out);
    }
    out.push_back(InputEvent::Key(key::kEsc, false));  // Esc pressed twice
    return 1;
  }
  if (b1 >= 0x80) return DecodeUtf8(1, final, out, true);
  if (b1 == 0x7F) {
    out.push_back(InputEvent::Key(key::kNone, false));  // Alt-Backspace
    return 2;
  }
  if (b1 == '\t') {  // the Linux console's Shift-Tab
    out.push_back(InputEvent::Key(key::kShiftTab, false, true));
    return 2;
  }
  if (b1 < 32) {
    // Esc and then a control key typed quickly: both, in order.
    out.push_back(InputEvent::Key(key::kEsc, false));
    return 1;
  }
  out.push_back(AltChar(b1, false));
  return 2;
}

std::size_t KeyDecoder::DecodeUtf8(std::size_t at, bool final, std::vector<InputEvent>& out,
                                   bool alt) {
  const std::string& p = pending_;
  const auto b0 = static_cast<uint8_t>(p[at]);
  const int extra = b0 >= 0xF8 ? -1 : b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0) {  // a stray continuation byte or no UTF-8 at all
    out.push_back(Refused());
    return at + 1;
  }
  char32_t c = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    std::size_t i = at + std::size_t(k);
    if (i >= p.size()) {
      if (!final) return 0;
      out.push_back(Refused());
      return p.size();
    }
    const auto b = static_cast<uint8_t>(p[i]);
    if ((b & 0xC0) != 0x80) {  // cut short: refused, the next byte decoded on its own
      out.push_back(Refused());
      return i;
    }
    c = (c << 6) | (b & 0x3F);
  }
  if (alt) {
    out.push_back(InputEvent::Key(key::kNone, false));
  } else if (auto cp = UnicodeToCp437(c)) {
    out.push_back(InputEvent::Key(*cp, *cp >= 32));
  } else {
    out.push_back(Refused());
  }
  return at + std::size_t(extra) + 1;
}

std::size_t KeyDecoder::DecodeSequence(std::size_t at, int extra, bool final,
                                       std::vector<InputEvent>& out) {
  const std::string& p = pending_;
  const bool csi = p[at] == '[';
  std::size_t i = at + 1;
  auto cut = [&]() -> std::size_t {
    // Incomplete: wait for more, or drop what came once the delay is over.
    return final ? p.size() : 0;
  };

  if (csi && p[i] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (p.size() < i + 2) return cut();
    char c = p[i + 1];
    if (c >= 'A' && c <= 'E') out.push_back(NamedKey(Named(kF1 + (c - 'A')), extra | Probe()));
    return i + 2;
  }
  if (csi && p[i] == 'M') {  // the X10 mouse encoding: ESC [ M b x y, each + 32
    if (p.size() < i + 4) return cut();
    auto v = [&](std::size_t k) { return int(static_cast<uint8_t>(p[k])) - 32; };
    int b = v(i + 1);
    MouseReport(b, v(i + 2), v(i + 3), (b & 3) == 3 && !(b & 64), out);
    return i + 4;
  }

  const std::size_t start = i;
  while (i < p.size()) {
    if (i - at > kMaxSequence && !final) {  // noise, however much of it came at once
      skipping_ = true;
      return i;
    }
    const auto b = static_cast<uint8_t>(p[i]);
    if (b == '$' && csi && i > start) break;  // rxvt's Shift suffix ends the sequence
    if (b >= 0x20 && b <= 0x3F) {
      ++i;
      continue;
    }
    break;
  }
  if (i >= p.size()) return cut();
  const auto fin = static_cast<uint8_t>(p[i]);
  if ((fin < 0x40 || fin > 0x7E) && fin != '$') return i;  // broken: the rest decoded anew
  const std::string_view body(p.data() + start, i - start);
  const std::size_t end = i + 1;

  if (csi && !body.empty() && body[0] == '<') {  // SGR mouse: ESC [ < b ; x ; y M/m
    int params[3] = {0, 0, 0};
    if (ParseParams(body.substr(1), params, 3) == 3 && (fin == 'M' || fin == 'm'))
      MouseReport(params[0], params[1], params[2], fin == 'm', out);
    return end;
  }
  if (!body.empty() && (body[0] < '0' || body[0] > ';')) return end;  // private replies: ignored

  int params[4] = {0, 0, 0, 0};
  const int count = ParseParams(body, params, 4);

  if (csi) {
    if (fin == '~' || fin == '$' || fin == '^' || fin == '@') {
      if (count >= 3 && params[0] == 27 && fin == '~') {  // xterm modifyOtherKeys
        out.push_back(CharKey(params[2], Modifiers(params[1]) | extra));
        return end;
      }
      if (count < 1) return end;
      if (params[0] == 200 && fin == '~') {  // a bracketed paste begins
        pasting_ = true;
        paste_.clear();
        return end;
      }
      auto it = std::find_if(std::begin(kTildeKeys), std::end(kTildeKeys),
                             [&](const TildeKey& k) { return k.number == params[0]; });
      if (it == std::end(kTildeKeys)) return end;
      Named key = it->key;
      int mods = extra | it->implied | (count >= 2 ? Modifiers(params[1]) : 0);
      if (fin == '$') mods |= kShift;
      if (fin == '^') mods |= kCtrl;
      if (fin == '@') mods |= kCtrl | kShift;
      if (count < 2 && fin == '~') {
        int held = Probe();
        if (f11f12AreShiftF1F2_ && (key == kF11 || key == kF12)) held |= kShift;
        // The Linux console (and rxvt) send F11/F12 for Shift-F1/F2.
        if ((held & kShift) && (key == kF11 || key == kF12)) key = Named(key - kF11 + kF1);
        mods |= held;
      }
      out.push_back(NamedKey(key, mods));
      return end;
    }
    if (fin == 'u' && count >= 1) {  // CSI u: the character and its modifiers
      out.push_back(CharKey(params[0], (count >= 2 ? Modifiers(params[1]) : 0) | extra));
      return end;
    }
    if (fin == 'M' && count == 3) {  // urxvt mouse: ESC [ b ; x ; y M
      int b = params[0] - 32;
      MouseReport(b, params[1], params[2], (b & 3) == 3 && !(b & 64), out);
      return end;
    }
  } else {
    for (const KeypadKey& k : kKeypadKeys) {
      if (k.final == char(fin)) {
        out.push_back(InputEvent::Key(k.code, k.code >= 32));
        return end;
      }
    }
  }
  for (const FinalKey& k : kFinalKeys) {
    if (k.final != char(fin) || !(csi ? k.csi : k.ss3)) continue;
    int mods = extra | k.implied;
    if (count >= 2)
      mods |= Modifiers(params[1]);
    else if (count == 1 && !csi)
      mods |= Modifiers(params[0]);  // old xterm: SS3 m X
    else if (count == 0)
      mods |= Probe();
    out.push_back(NamedKey(k.key, mods));
    return end;
  }
  return end;  // a sequence of no key (focus reports, answers): ignored
}

}  // namespace platform
