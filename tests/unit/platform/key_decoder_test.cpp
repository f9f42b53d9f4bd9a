#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::InputEvent;
using platform::KeyDecoder;
using Kind = InputEvent::Kind;

// What a test expects, compared field by field with what came out.
struct Ev {
  Kind kind = Kind::Key;
  int code = 0;
  bool literal = false;
  bool shift = false;
  int button = 0;
  bool pressed = false;
  int column = 0, row = 0;
  bool operator==(const Ev&) const = default;
};

Ev K(int code, bool shift = false) {
  return Ev{Kind::Key, code, false, shift};
}
Ev Lit(int code) {
  return Ev{Kind::Key, code, true, false};
}
Ev Ref() {
  return Ev{Kind::Refused};
}
Ev Btn(int button, bool pressed, int column, int row) {
  return Ev{Kind::MouseButton, 0, false, false, button, pressed, column, row};
}
Ev Move(int column, int row) {
  return Ev{Kind::MouseMove, 0, false, false, 0, false, column, row};
}

Ev From(const InputEvent& e) {
  Ev v;
  v.kind = e.kind;
  if (e.kind == Kind::Key) {
    v.code = e.code;
    v.literal = e.literal;
    v.shift = e.shift;
  } else if (e.kind == Kind::MouseButton || e.kind == Kind::MouseMove) {
    v.button = e.button;
    v.pressed = e.pressed;
    v.column = e.column;
    v.row = e.row;
  }
  return v;
}

std::ostream& operator<<(std::ostream& os, const Ev& e) {
  return os << "{kind " << int(e.kind) << " code " << e.code << (e.literal ? " literal" : "")
            << (e.shift ? " shift" : "") << " button " << e.button << (e.pressed ? " down" : "")
            << " @" << e.column << "," << e.row << "}";
}

std::string Visible(const std::string& bytes) {
  std::ostringstream s;
  for (unsigned char c : bytes) {
    if (c == 27)
      s << "ESC ";
    else if (c < 32 || c >= 127)
      s << "\\x" << std::hex << int(c) << std::dec << ' ';
    else
      s << c;
  }
  return s.str();
}

// Feeds the bytes in pieces cut at the given positions, then reports the
// escape delay as passed.
std::vector<Ev> Decode(const std::string& bytes, const std::vector<std::size_t>& cuts = {},
                       std::function<int()> probe = nullptr) {
  KeyDecoder d;
  if (probe) d.SetModifierProbe(std::move(probe));
  std::vector<InputEvent> out;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    d.Feed(std::string_view(bytes).substr(from, cut - from), out);
    from = cut;
  }
  d.Feed(std::string_view(bytes).substr(from), out);
  d.Timeout(out);
  std::vector<Ev> evs;
  for (const auto& e : out) evs.push_back(From(e));
  return evs;
}

struct Case {
  std::string bytes;
  std::vector<Ev> expected;
};

// Every case decodes the same whole, byte by byte, and cut at any one place.
void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(Visible(c.bytes));
    EXPECT_EQ(Decode(c.bytes), c.expected);
    std::vector<std::size_t> every;
    for (std::size_t i = 1; i < c.bytes.size(); ++i) every.push_back(i);
    EXPECT_EQ(Decode(c.bytes, every), c.expected) << "byte by byte";
    for (std::size_t i = 1; i < c.bytes.size(); ++i)
      EXPECT_EQ(Decode(c.bytes, {i}), c.expected) << "cut at " << i;
  }
}

const std::string E = "\x1b";

// xterm's modifier parameter for shift / alt / ctrl.
constexpr int kShiftParam = 2, kAltParam = 3, kCtrlParam = 5;

// The CSI number of F5..F12.
int FunctionTilde(int n) {
  static const int numbers[] = {0, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  return numbers[n];
}

// What xterm sends for F1..F12, unmodified (param 1) or with a modifier.
std::string XtermF(int n, int param) {
  if (n <= 4) {
    std::string final(1, char('P' + n - 1));
    return param == 1 ? E + "O" + final : E + "[1;" + std::to_string(param) + final;
  }
  std::string number = std::to_string(FunctionTilde(n));
  return param == 1 ? E + "[" + number + "~" : E + "[" + number + ";" + std::to_string(param) + "~";
}

TEST(KeyDecoder, FunctionKeysWithEveryModifierInXterm) {
  std::vector<Case> cases;
  for (int n = 1; n <= 10; ++n) {
    cases.push_back({XtermF(n, 1), {K(186 + n)}});
    cases.push_back({XtermF(n, kShiftParam), {K(211 + n, true)}});
    cases.push_back({XtermF(n, kCtrlParam), {K(221 + n)}});
    cases.push_back({XtermF(n, kAltParam), {K(231 + n)}});
    cases.push_back({XtermF(n, 4), {K(231 + n, true)}});  // Alt-Shift: Alt wins, Shift held
    cases.push_back({XtermF(n, 6), {K(221 + n, true)}});  // Ctrl-Shift
    cases.push_back({XtermF(n, 7), {K(231 + n)}});        // Ctrl-Alt: Alt wins
  }
  for (int n = 11; n <= 12; ++n)
    for (int param : {1, kShiftParam, kCtrlParam, kAltParam})
      cases.push_back({XtermF(n, param), {K(0, param == 2)}});
  // Older xterm and the VT220 forms.
  cases.push_back({E + "O5P", {K(222)}});
  cases.push_back({E + "O2S", {K(215, true)}});
  for (int n = 1; n <= 4; ++n)
    cases.push_back({E + "[" + std::to_string(10 + n) + "~", {K(186 + n)}});
  CheckCases(cases);
}

TEST(KeyDecoder, LinuxConsoleAndRxvtFunctionKeys) {
  CheckCases({
      {E + "[[A", {K(187)}},
      {E + "[[B", {K(188)}},
      {E + "[[C", {K(189)}},
      {E + "[[D", {K(190)}},
      {E + "[[E", {K(191)}},
      {E + "[17~", {K(192)}},
      {E + "[21~", {K(196)}},
      // F13..F20 are Shift-F3..Shift-F10; F11/F12 (also Shift-F1/F2 there) give 0.
      {E + "[25~", {K(214, true)}},
      {E + "[26~", {K(215, true)}},
      {E + "[28~", {K(216, true)}},
      {E + "[29~", {K(217, true)}},
      {E + "[31~", {K(218, true)}},
      {E + "[32~", {K(219, true)}},
      {E + "[33~", {K(220, true)}},
      {E + "[34~", {K(221, true)}},
      {E + "[23~", {K(0)}},
      {E + "[24~", {K(0)}},
      // rxvt: Ctrl with "^", Alt as an ESC in front.
      {E + "[11^", {K(222)}},
      {E + "[21^", {K(231)}},
      {E + E + "[11~", {K(232)}},
      {E + E + "[21~", {K(241)}},
      {E + "[23$", {K(0, true)}},
  });
}

TEST(KeyDecoder, CursorAndEditingKeysInAllForms) {
  CheckCases({
      // Normal and application cursor mode, VT220, rxvt and tmux forms.
      {E + "[A", {K(200)}},
      {E + "OA", {K(200)}},
      {E + "[B", {K(208)}},
      {E + "OB", {K(208)}},
      {E + "[C", {K(205)}},
      {E + "OC", {K(205)}},
      {E + "[D", {K(203)}},
      {E + "OD", {K(203)}},
      {E + "[H", {K(199)}},
      {E + "OH", {K(199)}},
      {E + "[1~", {K(199)}},
      {E + "[7~", {K(199)}},
      {E + "[F", {K(207)}},
      {E + "OF", {K(207)}},
      {E + "[4~", {K(207)}},
      {E + "[8~", {K(207)}},
      {E + "[5~", {K(201)}},
      {E + "[6~", {K(209)}},
      {E + "[2~", {K(210)}},
      {E + "[3~", {K(211)}},
      // Shift: the same codes with the shift flag.
      {E + "[1;2A", {K(200, true)}},
      {E + "[1;2B", {K(208, true)}},
      {E + "[1;2D", {K(203, true)}},
      {E + "[1;2C", {K(205, true)}},
      {E + "[a", {K(200, true)}},
      {E + "[d", {K(203, true)}},
      {E + "[1;2H", {K(199, true)}},
      {E + "[1;2F", {K(207, true)}},
      {E + "[5;2~", {K(201, true)}},
      {E + "[6;2~", {K(209, true)}},
      {E + "[2;2~", {K(210, true)}},
      {E + "[3;2~", {K(211, true)}},
      {E + "[2$", {K(210, true)}},
      {E + "[3$", {K(211, true)}},
      {E + "[7$", {K(199, true)}},
      // Ctrl.
      {E + "[1;5D", {K(243)}},
      {E + "[1;5C", {K(244)}},
      {E + "[1;5F", {K(245)}},
      {E + "[6;5~", {K(246)}},
      {E + "[1;5H", {K(247)}},
      {E + "[5;5~", {K(254)}},
      {E + "Od", {K(243)}},
      {E + "Oc", {K(244)}},
      {E + "[8^", {K(245)}},
      {E + "[6^", {K(246)}},
      {E + "[7^", {K(247)}},
      {E + "[5^", {K(254)}},
      {E + "[4;5~", {K(245)}},
      {E + "[1;5~", {K(247)}},
      // Combinations the PC reports with scan codes of 128 and more.
      {E + "[1;5A", {K(0)}},
      {E + "[1;5B", {K(0)}},
      {E + "[1;3A", {K(0)}},
      {E + "[1;3H", {K(0)}},
      {E + "[2;5~", {K(0)}},
      {E + "[3;3~", {K(0)}},
      {E + E + "[A", {K(0)}},
      {E + "[1;6D", {K(243, true)}},
      // Shift-Tab.
      {E + "[Z", {K(143, true)}},
      {E + "[1;5Z", {K(0, true)}},
  });
}

TEST(KeyDecoder, AltLettersAndDigits) {
  const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int first[] = {144, 158, 172};
  std::vector<Case> cases;
  for (int r = 0; r < 3; ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      char c = rows[r][i];
      cases.push_back({E + c, {K(first[r] + int(i))}});
      cases.push_back({E + char(c - 32), {K(first[r] + int(i), true)}});  // Alt-Shift
    }
  }
  for (int d = 1; d <= 8; ++d) cases.push_back({E + char('0' + d), {K(247 + d)}});
  cases.push_back({E + "9", {K(0)}});
  cases.push_back({E + "0", {K(0)}});
  cases.push_back({E + "-", {K(0)}});
  cases.push_back({E + "=", {K(0)}});
  cases.push_back({E + "\x7f", {K(0)}});
  cases.push_back({E + "\xc3\xa4", {K(0)}});  // Alt-ä
  // ESC O and ESC [ with nothing after them are Alt keys too.
  cases.push_back({E + "O", {K(152, true)}});
  cases.push_back({E + "[", {K(0)}});
  // The CSI-u and modifyOtherKeys forms.
  cases.push_back({E + "[120;3u", {K(173)}});
  cases.push_back({E + "[27;3;49~", {K(248)}});
  cases.push_back({E + "[97;5u", {K(1)}});
  cases.push_back({E + "[9;2u", {K(143, true)}});
  cases.push_back({E + "[13;5u", {K(10)}});
  cases.push_back({E + "[228u", {Lit(132)}});
  CheckCases(cases);
}

TEST(KeyDecoder, ControlKeysEnterBackspaceTabEsc) {
  std::vector<Case> cases;
  for (int c = 1; c <= 26; ++c) cases.push_back({std::string(1, char(c)), {K(c)}});
  cases.push_back({"\x7f", {K(8)}});
  cases.push_back({"\x1c\x1d\x1e\x1f", {K(28), K(29), K(30), K(31)}});
  cases.push_back({E, {K(27)}});
  cases.push_back({E + E, {K(27), K(27)}});
  cases.push_back({E + "\r", {K(27), K(13)}});
  cases.push_back({std::string(1, '\0'), {K(0)}});
  CheckCases(cases);
}

TEST(KeyDecoder, Utf8TypingBecomesCp437) {
  CheckCases({
      {"aZ ~", {Lit('a'), Lit('Z'), Lit(' '), Lit('~')}},
      {"äöüÄÖÜß", {Lit(132), Lit(148), Lit(129), Lit(142), Lit(153), Lit(154), Lit(225)}},
      {"é½░╬", {Lit(130), Lit(171), Lit(176), Lit(206)}},
      {"§", {K(21)}},  // CP437 keeps § at 21, as the PC keyboard typed it
      {"€x", {Ref(), Lit('x')}},
      {"\xf0\x9f\x98\x80", {Ref()}},  // an emoji
      {"\x80y", {Ref(), Lit('y')}},   // a stray continuation byte
      {"\xc3z", {Ref(), Lit('z')}},   // a sequence cut short
      {"\xe2\x94", {Ref()}},          // cut short at the end of the input
  });
}

TEST(KeyDecoder, KeypadAndMixedInput) {
  CheckCases({
      {E + "OM", {K(13)}},
      {E + "Op" + E + "Oy" + E + "Ok" + E + "Om", {Lit('0'), Lit('9'), Lit('+'), Lit('-')}},
      {"a" + E + "[Ab" + E + "x", {Lit('a'), K(200), Lit('b'), K(173)}},
      {E + "[I" + E + "[?1;2c" + E + "[O" + "q", {Lit('q')}},  // focus and device replies
  });
}

TEST(KeyDecoder, MouseReports) {
  CheckCases({
      {E + "[<0;10;5M", {Btn(1, true, 9, 4)}},
      {E + "[<0;10;5m", {Btn(1, false, 9, 4)}},
      {E + "[<2;1;1M" + E + "[<2;1;1m", {Btn(2, true, 0, 0), Btn(2, false, 0, 0)}},
      {E + "[<1;3;3M", {}},  // the middle button
      {E + "[<35;80;25M", {Move(79, 24)}},
      {E + "[<32;12;7M", {Move(11, 6)}},
      {E + "[<64;5;5M", {K(128)}},
      {E + "[<65;5;5M", {K(127)}},
      {E + "[<66;5;5M" + E + "[<67;5;5M", {K(130), K(131)}},
      {E + "[<16;4;4M", {Btn(1, true, 3, 3)}},  // with Ctrl held
      // The X10 and urxvt encodings.
      {E + "[M" + std::string("\x20\x2a\x25"), {Btn(1, true, 9, 4)}},
      {E + "[M" + std::string("\x23\x2a\x25"), {Btn(1, false, 9, 4), Btn(2, false, 9, 4)}},
      {E + "[M" + std::string("\x60\x2a\x25"), {K(128)}},
      {E + "[34;10;5M", {Btn(2, true, 9, 4)}},
  });
}

TEST(KeyDecoder, ModifierProbeOfTheLinuxConsole) {
  auto held = [](int mods) { return [mods] { return mods; }; };
  EXPECT_EQ(Decode(E + "[D", {}, held(KeyDecoder::kCtrl)), std::vector<Ev>{K(243)});
  EXPECT_EQ(Decode(E + "[1~", {}, held(KeyDecoder::kCtrl)), std::vector<Ev>{K(247)});
  EXPECT_EQ(Decode(E + "[5~", {}, held(KeyDecoder::kCtrl)), std::vector<Ev>{K(254)});
  EXPECT_EQ(Decode(E + "[B", {}, held(KeyDecoder::kShift)), std::vector<Ev>{K(208, true)});
  EXPECT_EQ(Decode(E + "[23~", {}, held(KeyDecoder::kShift)), std::vector<Ev>{K(212, true)});
  EXPECT_EQ(Decode(E + "[24~", {}, held(KeyDecoder::kShift)), std::vector<Ev>{K(213, true)});
  EXPECT_EQ(Decode(E + "[[A", {}, held(KeyDecoder::kCtrl)), std::vector<Ev>{K(222)});
  EXPECT_EQ(Decode("\t", {}, held(KeyDecoder::kShift)), std::vector<Ev>{K(143, true)});
  EXPECT_EQ(Decode("\t", {}, held(0)), std::vector<Ev>{K(9)});
  // A modifier the sequence reports itself is not asked for again.
  EXPECT_EQ(Decode(E + "[1;2D", {}, held(KeyDecoder::kCtrl)), std::vector<Ev>{K(203, true)});
}

// What the terminals users run send for the keys that differ between them,
// each decoded as ra-zodo's console terminal sets the decoder up for it
// (rxvt: F11/F12 are Shift-F1/F2; the Linux console: the modifier probe).
TEST(KeyDecoder, WhatEveryTerminalSends) {
  struct Key {
    const char* terminal;
    const char* key;
    std::string bytes;
    int held;  // what the Linux console's probe answers
    Ev expected;
  };
  const int shift = KeyDecoder::kShift;
  const Key keys[] = {
      {"xterm", "F1", E + "OP", 0, K(187)},
      {"xterm", "Shift-F1", E + "[1;2P", 0, K(212, true)},
      {"xterm", "Shift-Tab", E + "[Z", 0, K(143, true)},
      {"xterm", "Alt-X (metaSendsEscape)", E + "x", 0, K(173)},
      {"xterm", "Ctrl-Left", E + "[1;5D", 0, K(243)},
      {"xterm", "Home (application mode)", E + "OH", 0, K(199)},
      {"urxvt", "F1", E + "[11~", 0, K(187)},
      {"urxvt", "Shift-F1", E + "[23~", 0, K(212, true)},
      {"urxvt", "Shift-F2", E + "[24~", 0, K(213, true)},
      {"urxvt", "Shift-F3", E + "[25~", 0, K(214, true)},
      {"urxvt", "Ctrl-F1", E + "[11^", 0, K(222)},
      {"urxvt", "Shift-F11", E + "[23$", 0, K(0, true)},
      {"urxvt", "Ctrl-Left", E + "Od", 0, K(243)},
      {"urxvt", "Shift-Up", E + "[a", 0, K(200, true)},
      {"urxvt", "Home", E + "[7~", 0, K(199)},
      {"urxvt", "Alt-F1", E + E + "[11~", 0, K(232)},
      {"linux", "F1", E + "[[A", 0, K(187)},
      {"linux", "Shift-Tab", E + "\t", shift, K(143, true)},
      {"linux", "Shift-F1", E + "[23~", shift, K(212, true)},
      {"linux", "F11", E + "[23~", 0, K(0)},
      {"linux", "Home", E + "[1~", 0, K(199)},
      {"linux", "Alt-X", E + "x", 0, K(173)},
      {"tmux", "Shift-F1", E + "[1;2P", 0, K(212, true)},
      {"tmux", "Ctrl-Right", E + "[1;5C", 0, K(244)},
      {"tmux", "End", E + "[4~", 0, K(207)},
      {"screen", "F1", E + "OP", 0, K(187)},
      {"screen", "Home", E + "[1~", 0, K(199)},
      {"screen", "Shift-Tab", E + "[Z", 0, K(143, true)},
  };
  for (const Key& k : keys) {
    for (bool byteByByte : {false, true}) {
      KeyDecoder d;
      d.SetF11F12AreShiftF1F2(std::string_view(k.terminal) == "urxvt");
      if (std::string_view(k.terminal) == "linux") d.SetModifierProbe([&k] { return k.held; });
      std::vector<InputEvent> out;
      if (byteByByte)
        for (char c : k.bytes) d.Feed(std::string_view(&c, 1), out);
      else
        d.Feed(k.bytes, out);
      d.Timeout(out);
      ASSERT_EQ(out.size(), 1u) << k.terminal << " " << k.key;
      EXPECT_EQ(From(out[0]), k.expected) << k.terminal << " " << k.key;
    }
  }
}

// A bracketed paste is one event with the text as sent, escape sequences
// and all, however its bytes arrive; the keys after it are keys again.
TEST(KeyDecoder, BracketedPasteIsOneEventWithItsText) {
  const std::string text = "Zeile 1\r\nGr\xc3\xbc\xc3\x9f" + E + "[A" + E + "[201 ~ " + E;
  const std::string bytes = "a" + E + "[200~" + text + E + "[201~" + E + "[B";
  for (std::size_t step : {bytes.size(), std::size_t(1), std::size_t(3), std::size_t(7)}) {
    SCOPED_TRACE(step);
    KeyDecoder d;
    std::vector<InputEvent> out;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
      d.Feed(std::string_view(bytes).substr(at, step), out);
      if (d.Pasting()) d.Timeout(out);  // a pause in the middle does not end the paste
    }
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(From(out[0]), Lit('a'));
    EXPECT_EQ(out[1].kind, Kind::Paste);
    EXPECT_EQ(out[1].text, text);
    EXPECT_EQ(From(out[2]), K(208));
    EXPECT_FALSE(d.Pasting());
  }
  // The end mark never comes: EndPaste gives what came.
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.Feed(E + "[200~abc" + E + "[20", out);
  EXPECT_TRUE(d.Pasting());
  EXPECT_FALSE(d.Pending());
  d.EndPaste(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, "abc" + E + "[20");
  d.Feed("x", out);
  EXPECT_EQ(From(out.back()), Lit('x'));
}

TEST(KeyDecoder, EscapeIsDecidedOnlyAfterTheDelay) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.Feed(E, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.Pending());
  d.Feed("x", out);  // within the delay: Alt-X
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].code, 173);
  EXPECT_FALSE(d.Pending());

  out.clear();
  d.Feed(E, out);
  d.Timeout(out);  // the delay passed: Esc, and the x after it is typed text
  d.Feed("x", out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(From(out[0]), K(27));
  EXPECT_EQ(From(out[1]), Lit('x'));

  // A complete sequence needs no delay; a cut one is dropped after it.
  out.clear();
  d.Feed(E + "[15;5~", out);
  EXPECT_FALSE(d.Pending());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].code, 226);
  out.clear();
  d.Feed(E + "[1;", out);
  EXPECT_TRUE(d.Pending());
  d.Timeout(out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(d.Pending());
}

TEST(KeyDecoder, NoiseIsBoundedAndBrokenSequencesResynchronise) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.Feed(E + "[" + std::string(40, '1'), out);  // no final byte: dropped without waiting
  EXPECT_FALSE(d.Pending());
  d.Feed(E + "[1" + E + "[B", out);  // a sequence broken by the next one
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].code, 208);
  // Noise gives the same keys however its bytes are cut: the whole overlong
  // sequence goes, with its final byte.
  CheckCases({{E + "[" + std::string(40, '1') + "abc", {Lit('b'), Lit('c')}},
              {E + "[" + std::string(40, '1') + E + "[B", {K(208)}}});
}

}  // namespace
