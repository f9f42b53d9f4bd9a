#pragma once
// KeyCode: every key is one byte. Ordinary keys are their CP437 character,
// extended keys 128 + the PC scan code, mouse actions their own codes.
#include <cstdint>

namespace platform {

using KeyCode = uint8_t;

namespace key {
constexpr KeyCode kNone = 0;
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kTab = 9;
constexpr KeyCode kCtrlJ = 10;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kEsc = 27;
constexpr KeyCode Ctrl(char letter) { return KeyCode(letter - 'A' + 1); }

constexpr KeyCode kMouseDown = 127;
constexpr KeyCode kMouseUp = 128;
constexpr KeyCode kMouseLeft = 130;
constexpr KeyCode kMouseRight = 131;
constexpr KeyCode kMouseLeftButton = 133;
constexpr KeyCode kMouseRightButton = 134;

constexpr KeyCode kShiftTab = 143;
constexpr KeyCode kF1 = 187;  // F1..F10 187..196
constexpr KeyCode F(int n) { return KeyCode(kF1 + n - 1); }
constexpr KeyCode ShiftF(int n) { return KeyCode(212 + n - 1); }
constexpr KeyCode CtrlF(int n) { return KeyCode(222 + n - 1); }
constexpr KeyCode AltF(int n) { return KeyCode(232 + n - 1); }
constexpr KeyCode kF10 = 196;
constexpr KeyCode kHome = 199;
constexpr KeyCode kUp = 200;
constexpr KeyCode kPgUp = 201;
constexpr KeyCode kLeft = 203;
constexpr KeyCode kRight = 205;
constexpr KeyCode kEnd = 207;
constexpr KeyCode kDown = 208;
constexpr KeyCode kPgDn = 209;
constexpr KeyCode kIns = 210;
constexpr KeyCode kDel = 211;
constexpr KeyCode kCtrlLeft = 243;
constexpr KeyCode kCtrlRight = 244;
constexpr KeyCode kCtrlEnd = 245;
constexpr KeyCode kCtrlPgDn = 246;
constexpr KeyCode kCtrlHome = 247;
constexpr KeyCode kCtrlPgUp = 254;
// Alt-1 .. Alt-8.
constexpr KeyCode AltDigit(int d) { return d >= 1 && d <= 8 ? KeyCode(248 + d - 1) : kNone; }

// 128 + scan code; 0 for scan codes of 128 and more (Ctrl-PgUp excepted).
constexpr KeyCode FromScanCode(int scan) {
  if (scan == 132) return kCtrlPgUp;
  return scan >= 0 && scan < 128 ? KeyCode(128 + scan) : kNone;
}

// Alt-letter codes; 0 for a character that is not a letter.
constexpr KeyCode AltLetter(char c) {
  constexpr char row1[] = "QWERTYUIOP";
  constexpr char row2[] = "ASDFGHJKL";
  constexpr char row3[] = "ZXCVBNM";
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  for (int i = 0; row1[i]; ++i)
    if (row1[i] == c) return KeyCode(144 + i);
  for (int i = 0; row2[i]; ++i)
    if (row2[i] == c) return KeyCode(158 + i);
  for (int i = 0; row3[i]; ++i)
    if (row3[i] == c) return KeyCode(172 + i);
  return kNone;
}
}  // namespace key

}  // namespace platform
