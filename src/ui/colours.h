#pragma once
// The colour settings of the configuration file, shared by every window.
#include <cstdint>

namespace ui {

struct Colours {
  uint8_t textFg = 0, textBg = 7;
  uint8_t statusFg = 15, statusBg = 1;
  uint8_t highlight = 14;
  uint8_t messageFg = 15, messageBg = 1;
  uint8_t helpFg = 15, helpBg = 1;
  uint8_t dialogFg = 15, dialogBg = 1;
  bool shadows = true;
};

}  // namespace ui
