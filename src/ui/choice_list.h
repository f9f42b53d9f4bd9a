#pragma once
// A small modal list of choices in a framed box centred on the screen. The
// character after "|" in an item is its hot key (else its first capital
// letter); an item that begins with "-" or a horizontal line character is a
// separator that can never be current.
#include <span>
#include <string>

namespace ui {

struct Ui;

struct ChoiceListState {
  // The item current when a list last closed; kept for the whole run.
  int rememberedItem = 1;
  // Set by callers whose list should open on rememberedItem instead of item 1.
  bool startAtRemembered = false;
};

// Returns the chosen item (1-based), or 0 when the list was cancelled (Esc or
// the right mouse button).
int ChooseFromList(Ui& ui, std::span<const std::string> items);

}  // namespace ui
