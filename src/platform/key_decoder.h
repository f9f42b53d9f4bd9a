#pragma once
// Turns the bytes a terminal sends into input events: escape sequences of
// xterm, the Linux console and tmux into extended KeyCodes, ESC + letter into
// Alt-letters, UTF-8 into CP437 characters, SGR mouse reports into mouse
// events. A lone ESC is a key only after the escape delay has passed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace platform {

class KeyDecoder {
 public:
  // Milliseconds to wait after an ESC for the rest of a sequence.
  static constexpr int kEscapeDelayMs = 40;

  // Feeds bytes; complete events are appended to out.
  void Feed(std::string_view bytes, std::vector<InputEvent>& out);
  // No byte came for the escape delay: what is held is given out as keys.
  void Timeout(std::vector<InputEvent>& out);
  // An incomplete sequence is held.
  bool Pending() const { return !pending_.empty(); }

 private:
  // Decodes from pending_ start; returns the bytes used, 0 when more are needed.
  std::size_t DecodeOne(bool final, std::vector<InputEvent>& out);
  std::string pending_;
};

}  // namespace platform
