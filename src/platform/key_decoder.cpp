#include "platform/key_decoder.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/key_codes.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 27;

// Extended keys with their codes for no modifier, Shift, Ctrl and Alt (PC
// scan-code translation: a combination the PC keyboard reports with a scan
// code of 128 or more gives 0).
struct ExtendedKey {
  uint8_t plain, shift, ctrl, alt;
};
constexpr ExtendedKey kUp{200, 200, 0, 0};
constexpr ExtendedKey kDown{208, 208, 0, 0};
constexpr ExtendedKey kRight{205, 205, 244, 0};
constexpr ExtendedKey kLeft{203, 203, 243, 0};
constexpr ExtendedKey kHome{199, 199, 247, 0};
constexpr ExtendedKey kEnd{207, 207, 245, 0};
constexpr ExtendedKey kPgUp{201, 201, 254, 0};
constexpr ExtendedKey kPgDn{209, 209, 246, 0};
constexpr ExtendedKey kIns{210, 210, 0, 0};
constexpr ExtendedKey kDel{211, 211, 0, 0};
constexpr ExtendedKey FKey(int n) {
  return n <= 10 ? ExtendedKey{uint8_t(186 + n), uint8_t(211 + n), uint8_t(221 + n), uint8_t(231 + n)}
                 : ExtendedKey{0, 0, 0, 0};
}

// Modifier parameter of xterm sequences: 1 + (shift 1 | alt 2 | ctrl 4).
InputEvent Extended(const ExtendedKey& k, int modifier) {
  int m = modifier > 1 ? modifier - 1 : 0;
  bool shift = m & 1, alt = m & 2, ctrl = m & 4;
  uint8_t code = ctrl ? k.ctrl : alt ? k.alt : shift ? k.shift : k.plain;
  if (ctrl && alt) code = 0;
  return InputEvent::Key(code, false, shift);
}

// "CSI n ~" keys.
bool TildeKey(int n, ExtendedKey& k) {
  switch (n) {
    case 1: case 7: k = kHome; return true;
    case 2: k = kIns; return true;
    case 3: k = kDel; return true;
    case 4: case 8: k = kEnd; return true;
    case 5: k = kPgUp; return true;
    case 6: k = kPgDn; return true;
    case 11: case 12: case 13: case 14: case 15: k = FKey(n - 10); return true;
    case 17: case 18: case 19: case 20: case 21: k = FKey(n - 11); return true;
    case 23: case 24: k = FKey(n - 12); return true;
    default: return false;
  }
}

// Final letters of "CSI 1;m X" and "SS3 X".
bool LetterKey(char c, ExtendedKey& k) {
  switch (c) {
    case 'A': k = kUp; return true;
    case 'B': k = kDown; return true;
    case 'C': k = kRight; return true;
    case 'D': k = kLeft; return true;
    case 'H': k = kHome; return true;
    case 'F': k = kEnd; return true;
    case 'P': k = FKey(1); return true;
    case 'Q': k = FKey(2); return true;
    case 'R': k = FKey(3); return true;
    case 'S': k = FKey(4); return true;
    default: return false;
  }
}

void ParseParams(std::string_view body, int* params, int& count) {
  count = 0;
  int value = 0;
  bool any = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      if (count < 4) params[count++] = any ? value : 0;
      value = 0;
      any = false;
    }
  }
  if (any && count < 4) params[count++] = value;
}

InputEvent ControlKey(uint8_t b) {
  if (b == 0x7F) return InputEvent::Key(8, false);
  return InputEvent::Key(b, false);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
  pending_.append(bytes);
  while (!pending_.empty()) {
    std::size_t used = DecodeOne(false, out);
    if (used == 0) break;
    pending_.erase(0, used);
  }
}

void KeyDecoder::Timeout(std::vector<InputEvent>& out) {
  while (!pending_.empty()) {
    std::size_t used = DecodeOne(true, out);
    if (used == 0) used = 1;
    pending_.erase(0, used);
  }
}

std::size_t KeyDecoder::DecodeOne(bool final, std::vector<InputEvent>& out) {
  const std::string& p = pending_;
  auto b0 = static_cast<uint8_t>(p[0]);

  if (b0 != kEsc) {
    if (b0 < 32 || b0 == 0x7F) {
      out.push_back(ControlKey(b0));
      return 1;
    }
    if (b0 < 0x80) {
      out.push_back(InputEvent::Key(b0, true));
      return 1;
    }
    // UTF-8.
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0) return 1;  // a stray continuation byte
    if (p.size() < std::size_t(extra) + 1) return final ? p.size() : 0;
    char32_t c = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto b = static_cast<uint8_t>(p[std::size_t(k)]);
      if ((b & 0xC0) != 0x80) return std::size_t(k);  // broken sequence: dropped
      c = (c << 6) | (b & 0x3F);
    }
    if (auto cp = UnicodeToCp437(c)) {
      out.push_back(InputEvent::Key(*cp, *cp >= 32));
    } else {
      InputEvent e;
      e.kind = InputEvent::Kind::Refused;
      out.push_back(e);
    }
    return std::size_t(extra) + 1;
  }

  // ESC ...
  if (p.size() == 1) {
    if (!final) return 0;
    out.push_back(InputEvent::Key(kEsc, false));
    return 1;
  }
  auto b1 = static_cast<uint8_t>(p[1]);
  if (b1 == '[' || b1 == 'O') {
    // Find the final byte.
    std::size_t i = 2;
    if (b1 == '[' && i < p.size() && p[i] == '[') {  // Linux console F1..F5: ESC [ [ A..E
      if (p.size() < 4) return final ? 1 + (out.push_back(InputEvent::Key(kEsc, false)), 0) : 0;
      char c = p[3];
      if (c >= 'A' && c <= 'E') out.push_back(Extended(FKey(c - 'A' + 1), 1));
      return 4;
    }
    while (i < p.size() && (static_cast<uint8_t>(p[i]) < 0x40 || static_cast<uint8_t>(p[i]) > 0x7E))
      ++i;
    if (i >= p.size()) {
      if (!final) return 0;
      out.push_back(InputEvent::Key(kEsc, false));  // an incomplete sequence: ESC, then the rest
      return 1;
    }
    char fin = p[i];
    std::string_view body(p.data() + 2, i - 2);
    std::size_t used = i + 1;
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    if (b1 == '[' && !body.empty() && body[0] == '<') {  // SGR mouse
      ParseParams(body.substr(1), params, count);
      if (count < 3) return used;
      int b = params[0];
      InputEvent e;
      e.column = params[1] - 1;
      e.row = params[2] - 1;
      if (b & 64) {
        out.push_back(InputEvent::Key((b & 1) ? 127 : 128, false));
      } else if (b & 32) {
        e.kind = InputEvent::Kind::MouseMove;
        out.push_back(e);
      } else if ((b & 3) == 0 || (b & 3) == 2) {
        e.kind = InputEvent::Kind::MouseButton;
        e.button = (b & 3) == 0 ? 1 : 2;
        e.pressed = fin == 'M';
        out.push_back(e);
      }
      return used;
    }
    ParseParams(body, params, count);
    ExtendedKey k;
    if (fin == '~' && count >= 1 && TildeKey(params[0], k)) {
      out.push_back(Extended(k, count >= 2 ? params[1] : 1));
    } else if (fin == 'Z') {
      out.push_back(InputEvent::Key(143, false, true));
    } else if (LetterKey(fin, k)) {
      int mod = count >= 2 ? params[1] : (b1 == 'O' && count == 1 ? params[0] : 1);
      out.push_back(Extended(k, mod));
    }
    return used;
  }
  if (b1 == kEsc) {
    // ESC ESC: a lone Esc key followed by whatever the second ESC starts.
    out.push_back(InputEvent::Key(kEsc, false));
    return 1;
  }
  // Alt + key.
  if (b1 >= 'a' && b1 <= 'z') b1 = uint8_t(b1 - 32);
  if (b1 >= 'A' && b1 <= 'Z') {
    out.push_back(InputEvent::Key(key::AltLetter(char(b1)), false));
    return 2;
  }
  if (b1 >= '0' && b1 <= '9') {
    out.push_back(InputEvent::Key(key::AltDigit(b1 - '0'), false));
    return 2;
  }
  // ESC followed by something else: the Esc key, then that.
  out.push_back(InputEvent::Key(kEsc, false));
  return 1;
}

}  // namespace platform
