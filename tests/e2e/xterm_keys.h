/*
 * Builds key presses as strings from three builders, F, Cursor and Editing, which differ in where
 * the key and the modifier stand in the sequence. The named helpers below them only choose the
 * letter or number. KeyboardTable pairs these strings with the key codes expected for them, so a
 * change in a builder also changes what the table sends. Nothing here keeps state, and the
 * functions and strings are inline so that several test files can include the header.
 */
#pragma once
// The bytes xterm (TERM=xterm-256color, normal cursor-key mode, Alt sending
// ESC + key) sends for the keys of the PC keyboard, for tests that type into
// the program:
//
//   session.Send(e2e::xterm::F(2, e2e::xterm::kCtrl));   // Ctrl-F2
//   session.Send(e2e::xterm::Alt('x'));                  // Alt-X
#include <string>
#include <vector>

namespace e2e::xterm {

// xterm's modifier parameter.
constexpr int kPlain = 1, kShift = 2, kAlt = 3, kCtrl = 5;

// Adds only the introducer ESC [; the caller supplies parameters and final character.
inline std::string Csi(const std::string& body) {
  return "\x1b[" + body;
}

// F1..F12.
inline std::string F(int n, int modifier = kPlain) {
  // Indexed by n, which must be 1 to 12. The first five entries are never read, because F1 to F4
  // take the branch below. The numbers skip 16 and 22, so they cannot be computed from n.
  static const int tilde[] = {0, 0, 0, 0, 0, 15, 17, 18, 19, 20, 21, 23, 24};
  if (n <= 4) {
    // F1 to F4 end in P, Q, R, S. F2 alone is ESC O Q; with Ctrl the form changes to ESC [ 1 ; 5
    // Q.
    const char final = char('P' + n - 1);
    return modifier == kPlain ? std::string("\x1bO") + final
                              : Csi("1;" + std::to_string(modifier) + final);
  }
  // F5 is ESC [ 15 ~, and Shift-F5 is ESC [ 15 ; 2 ~.
  std::string number = std::to_string(tilde[n]);
  return modifier == kPlain ? Csi(number + "~")
                            : Csi(number + ";" + std::to_string(modifier) + "~");
}

// Cursor keys: 'A' up, 'B' down, 'C' right, 'D' left, 'H' home, 'F' end.
inline std::string Cursor(char final, int modifier = kPlain) {
  // Left is ESC [ D and Ctrl-Left is ESC [ 1 ; 5 D; the 1 is a filler that puts the modifier in
  // second place.
  return modifier == kPlain ? Csi(std::string(1, final))
                            : Csi("1;" + std::to_string(modifier) + final);
}
// Editing keys: 2 Ins, 3 Del, 5 PgUp, 6 PgDn.
inline std::string Editing(int number, int modifier = kPlain) {
  // Here the number names the key, so the modifier simply follows it: PgDn is ESC [ 6 ~, Ctrl-PgDn
  // is ESC [ 6 ; 5 ~.
  return modifier == kPlain ? Csi(std::to_string(number) + "~")
                            : Csi(std::to_string(number) + ";" + std::to_string(modifier) + "~");
}

inline std::string Up(int m = kPlain) {
  return Cursor('A', m);
}
inline std::string Down(int m = kPlain) {
  return Cursor('B', m);
}
inline std::string Right(int m = kPlain) {
  return Cursor('C', m);
}
inline std::string Left(int m = kPlain) {
  return Cursor('D', m);
}
inline std::string Home(int m = kPlain) {
  return Cursor('H', m);
}
inline std::string End(int m = kPlain) {
  return Cursor('F', m);
}
inline std::string Ins(int m = kPlain) {
  return Editing(2, m);
}
inline std::string Del(int m = kPlain) {
  return Editing(3, m);
}
inline std::string PgUp(int m = kPlain) {
  return Editing(5, m);
}
inline std::string PgDn(int m = kPlain) {
  return Editing(6, m);
}
// Shift is already part of the final letter Z, so no modifier parameter is sent.
inline std::string ShiftTab() {
  return Csi("Z");
}
// The character goes out unchanged, so Alt('x') and Alt('X') are different bytes.
inline std::string Alt(char c) {
  return std::string("\x1b") + c;
}
// Keeps the low five bits, so either case gives the same byte: 'A' (0x41) and 'a' (0x61) both
// become 1.
inline std::string Ctrl(char letter) {
  return std::string(1, char(letter & 0x1F));
}
inline const std::string kEnter = "\r";
inline const std::string kTab = "\t";
// Backspace sends DEL (0x7F), not 0x08, yet the table expects code 8 for it.
inline const std::string kBackspace = "\x7f";
// Esc alone: the program decides after its escape delay, so send nothing
// else right after it.
inline const std::string kEsc = "\x1b";

struct Key {
  std::string name;
  std::string bytes;
  int code;  // the KeyCode the program must get
};

// Every key of the PC keyboard table (and the keys that must give 0).
inline std::vector<Key> KeyboardTable() {
  std::vector<Key> keys;
  for (int n = 1; n <= 10; ++n) {
    const std::string f = "F" + std::to_string(n);
    // The codes rise by one with n: F1 to F10 are 187 to 196, with Shift 212 to 221, with Ctrl 222
    // to 231, with Alt 232 to 241.
    keys.push_back({f, F(n), 186 + n});
    keys.push_back({"Shift-" + f, F(n, kShift), 211 + n});
    keys.push_back({"Ctrl-" + f, F(n, kCtrl), 221 + n});
    keys.push_back({"Alt-" + f, F(n, kAlt), 231 + n});
  }
  for (int n = 11; n <= 12; ++n) keys.push_back({"F" + std::to_string(n), F(n), 0});
  // Shift leaves the code of these navigation and editing keys as it is (Home is 199 either way),
  // while Ctrl gives them codes of their own. Shift-Tab differs from Tab: 143 against 9.
  keys.insert(keys.end(), {
                              {"Home", Home(), 199},
                              {"Up", Up(), 200},
                              {"PgUp", PgUp(), 201},
                              {"Left", Left(), 203},
                              {"Right", Right(), 205},
                              {"End", End(), 207},
                              {"Down", Down(), 208},
                              {"PgDn", PgDn(), 209},
                              {"Ins", Ins(), 210},
                              {"Del", Del(), 211},
                              {"Shift-Home", Home(kShift), 199},
                              {"Shift-End", End(kShift), 207},
                              {"Shift-PgUp", PgUp(kShift), 201},
                              {"Shift-PgDn", PgDn(kShift), 209},
                              {"Shift-Ins", Ins(kShift), 210},
                              {"Shift-Del", Del(kShift), 211},
                              {"Shift-Up", Up(kShift), 200},
                              {"Ctrl-Left", Left(kCtrl), 243},
                              {"Ctrl-Right", Right(kCtrl), 244},
                              {"Ctrl-End", End(kCtrl), 245},
                              {"Ctrl-PgDn", PgDn(kCtrl), 246},
                              {"Ctrl-Home", Home(kCtrl), 247},
                              {"Ctrl-PgUp", PgUp(kCtrl), 254},
                              {"Shift-Tab", ShiftTab(), 143},
                              {"Enter", kEnter, 13},
                              {"Tab", kTab, 9},
                              {"Backspace", kBackspace, 8},
                          });
  // Alt-letter codes follow the place on the keyboard, not the alphabet, so the order within each
  // string matters.
  const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // The code of the first letter in each row. G is at index 4 of the second row, which gives 158 +
  // 4 = 162. Adding 32 below sends the lower-case letter, as without Shift.
  const int first[] = {144, 158, 172};
  for (int r = 0; r < 3; ++r)
    for (std::size_t i = 0; i < rows[r].size(); ++i)
      keys.push_back(
          {std::string("Alt-") + rows[r][i], Alt(char(rows[r][i] + 32)), first[r] + int(i)});
  // Alt-1 to Alt-8 give 248 to 255; Alt-9 would be 256, one more than a byte holds, and is
  // expected to give 0.
  for (int d = 1; d <= 9; ++d)
    keys.push_back({"Alt-" + std::to_string(d), Alt(char('0' + d)), d <= 8 ? 247 + d : 0});
  keys.push_back({"Alt-0", Alt('0'), 0});
  // Ctrl-A to Ctrl-Z give 1 to 26. Ctrl-I and Ctrl-M send the same bytes as Tab and Enter, and
  // their codes 9 and 13 agree with those entries.
  for (char c = 'A'; c <= 'Z'; ++c)
    keys.push_back({std::string("Ctrl-") + c, Ctrl(c), c - 'A' + 1});
  return keys;
}

}  // namespace e2e::xterm
