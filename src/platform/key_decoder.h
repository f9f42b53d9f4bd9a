#pragma once
// Turns the bytes a terminal sends into input events.
//
// - Escape sequences of xterm (CSI and SS3 forms, with the "1;m" modifier
//   parameter and the CSI-u / "27;m;c~" forms), the Linux console
//   ("ESC [ [ A".."E", F13..F20 for Shift-F3..F10), rxvt ("$" shift, "^"
//   ctrl, "@" ctrl+shift suffixes, ESC-prefixed Alt) and tmux/screen are
//   turned into PC KeyCodes (128 + scan code; combinations the PC reports
//   with a scan code of 128 or more give 0).
// - ESC + letter is an Alt-letter, ESC + 1..8 Alt-1..Alt-8 (Alt + any other
//   character gives 0). ESC + Tab is Shift-Tab, as the Linux console sends it.
// - UTF-8 is turned into CP437; a character CP437 lacks gives a Refused
//   event (the caller clicks).
// - xterm SGR mouse reports (and the older X10 and urxvt forms) give mouse
//   buttons, movements and the wheel as movement codes.
//
// - Bracketed paste ("CSI 200~" text "CSI 201~") gives one Paste event with
//   the text, whatever it holds.
//
// A lone ESC, and any sequence cut short, is decided only when the caller
// reports that no byte came for the escape delay (Timeout).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace platform {

class KeyDecoder {
 public:
  // Milliseconds to wait after an ESC for the rest of a sequence.
  static constexpr int kEscapeDelayMs = 40;

  // xterm modifier bits.
  static constexpr int kShift = 1;
  static constexpr int kAlt = 2;
  static constexpr int kCtrl = 4;

  // Terminals that send keys without their modifiers (the Linux console) can
  // have the modifiers asked for when such a key arrives: the probe answers
  // the kShift/kAlt/kCtrl bits held now.
  void SetModifierProbe(std::function<int()> probe) { probe_ = std::move(probe); }

  // rxvt sends Shift-F1 and Shift-F2 as F11 and F12 ("CSI 23~", "CSI 24~"):
  // those are then taken as Shift-F1 and Shift-F2 (F11 and F12 have no PC
  // code anyway).
  void SetF11F12AreShiftF1F2(bool on) { f11f12AreShiftF1F2_ = on; }

  // Feeds bytes; complete events are appended to out.
  void Feed(std::string_view bytes, std::vector<InputEvent>& out);
  // No byte came for the escape delay: what is held is decided and given out.
  void Timeout(std::vector<InputEvent>& out);
  // An incomplete sequence is held (decided by Timeout).
  bool Pending() const { return !pending_.empty() && !pasting_; }
  // Inside a bracketed paste: the escape delay does not end it (a slow link
  // may pause in the middle); EndPaste does, when its end mark never comes.
  bool Pasting() const { return pasting_; }
  void EndPaste(std::vector<InputEvent>& out);

 private:
  // Decodes from the start of pending_; returns the bytes used, 0 when more
  // are needed (never 0 when final).
  std::size_t DecodeOne(bool final, std::vector<InputEvent>& out);
  std::size_t DecodeEscape(bool final, std::vector<InputEvent>& out);
  std::size_t DecodeUtf8(std::size_t at, bool final, std::vector<InputEvent>& out, bool alt);
  // Decodes the CSI/SS3 sequence starting at pending_[at] (the byte after
  // ESC); extraModifiers is added (the ESC ESC prefix of rxvt's Alt).
  std::size_t DecodeSequence(std::size_t at, int extraModifiers, bool final,
                             std::vector<InputEvent>& out);
  int Probe() const { return probe_ ? probe_() : 0; }

  std::string pending_;
  bool skipping_ = false;  // inside a sequence dropped as too long
  bool f11f12AreShiftF1F2_ = false;
  // Inside a bracketed paste: the text so far.
  bool pasting_ = false;
  std::string paste_;
  // Takes pasted text from pending_; false while the paste goes on.
  bool TakePaste(std::vector<InputEvent>& out);
  std::function<int()> probe_;
};

}  // namespace platform
