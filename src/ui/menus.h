#pragma once
// Pull-down menus: vertical boxes of items chosen with the arrows, the mouse
// or an item's hot letter (its first capital). A menu stays on the screen
// after a choice so that a submenu can open beside it; the caller removes
// menus with CloseMenu, innermost first. The user may push a box around with
// 2/4/6/8 or by moving the mouse with both buttons held; the position comes
// back in the caller's x and y.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/keys.h"

namespace ui {

struct Ui;

struct MenuColours {
  uint8_t normalFg = 7, normalBg = 0;
  uint8_t selectedFg = 0, selectedBg = 7;
  uint8_t hotFg = 15;
};

class Menus {
 public:
  static constexpr int kMaxItems = 20;
  static constexpr int kMaxItemLength = 50;
  static constexpr int kMaxLevel = 7;
  static constexpr int kMaxListLength = 4095;

  explicit Menus(Ui& ui) : ui_(ui) {}
  Menus(const Menus&) = delete;
  Menus& operator=(const Menus&) = delete;

  // Shows the menu and lets the user choose. items: each item ended by "\",
  // the list ended by a NUL byte or by the end of the buffer (at most
  // kMaxListLength characters are read). A choice of 0 opens a new menu at
  // (x, y); any other choice re-activates the menu already on screen with
  // that item current. On return choice is the item (1..n), x and y the
  // box's place, LastExit 0 for a choice and 1 for Esc or the right button.
  // Title: "L,", "M," or "R," in front place it left, centred or right.
  // A malformed list ends the program with "#0!", an eighth nested menu
  // with "MaxMenu!".
  void PullMenu(int& choice, int& x, int& y, std::string_view title, std::string_view items);
  // Removes the innermost menu: the screen as it was before it opened.
  void CloseMenu();
  // Ignored on a monochrome screen, which keeps the default colours.
  void SetMenuColours(int normalFg, int normalBg, int selectedFg, int selectedBg, int hotFg);
  void SetMenuShadow(bool on) { menuShadow = on; }
  int MenuLevel() const { return menuLevel_; }

  bool menuShadow = false;
  MenuColours menuColours;
  bool menuMoveAllowed = true;
  std::vector<KeyCode> menuExitKeys = {key::kEnter, key::kEsc, key::kMouseLeftButton,
                                       key::kMouseRightButton};
  std::vector<KeyCode> menuMoveKeys = {'2', '4', '6', '8'};
  // Called after every key with the key (it may change it) and the current
  // choice; clearing menuRunning ends the menu with the last item.
  std::function<void(KeyCode& key, int choice)> menuKeyHook;
  bool menuRunning = false;

 private:
  struct Box {
    int x, y, right, bottom;
    std::vector<std::string> items;
    std::string hotLetters;
    std::vector<int> hotColumns;  // 1-based position in the item, 0 for none
    int Count() const { return int(items.size()); }
  };

  Box ReadItems(std::string_view items, int x, int y) const;
  void DrawFrame(const Box& box, int style, std::string_view title);
  void DrawItems(const Box& box, int choice);
  void MoveBox(Box& box, int dx, int dy);

  Ui& ui_;
  int menuLevel_ = 0;
};

}  // namespace ui
