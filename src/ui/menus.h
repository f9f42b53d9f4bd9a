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
#include <utility>
#include <vector>

#include "ui/keys.h"

namespace ui {

struct Ui;

// A topic of the help file: the menu number (the help context) and the item
// number.
struct HelpTopic {
  int menu = 0;
  int item = 0;
};

// One item of a menu as its owner declares it.
struct MenuItem {
  // What the item does after its action (the menu's runner acts on it).
  enum class Then : uint8_t {
    Leave,  // the menus are done: the program goes on (to the editor)
    Again,  // the same menu is shown again
    Back,   // the menu closes and the one that opened it is shown again
  };
  std::string text;              // CP437, unpadded; a submenu's item ends in kSubmenuArrow
  std::function<void()> action;  // empty for an item that only ends the menu
  HelpTopic help;                // shown by F1 while the item is highlighted
  Then then = Then::Leave;
};

// A menu as a table: the item list handed to PullMenu is built from the rows
// and a choice is the row it names, so that a row is added or moved in one
// place. Items are padded with blanks to `width`; an item that opens a
// submenu keeps its arrow in the last column.
struct MenuTable {
  static constexpr char kSubmenuArrow = char(26);
  std::string title;
  int width = 0;
  std::vector<MenuItem> items;

  // The list for PullMenu: each item ended by "\", the list by a NUL.
  std::string ItemList() const;
  // The row of a choice (1-based), nullptr outside the table.
  const MenuItem* Row(int choice) const;
};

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
  // The closing texts of the menus' fatal ends.
  static constexpr std::string_view kMalformedListText = "#0!";
  static constexpr std::string_view kTooManyMenusText = "MaxMenu!";

  explicit Menus(Ui& ui) : ui_(ui) {}
  Menus(const Menus&) = delete;
  Menus& operator=(const Menus&) = delete;

  // Shows the menu and lets the user choose. items: each item ended by "\",
  // the list ended by a NUL byte or by the end of the buffer (at most
  // kMaxListLength characters are read). A choice of 0 opens a new menu at
  // (x, y); any other choice re-activates the menu already on screen with
  // that item current. On return choice is the item (1..n), x and y the
  // box's place, LastExit Accepted for a choice, Cancelled for Esc or the right
  // button.
  // Title: "L,", "M," or "R," in front place it left, centred or right.
  // A malformed list ends the program with "#0!", an eighth nested menu
  // with "MaxMenu!".
  void PullMenu(int& choice, int& x, int& y, std::string_view title, std::string_view items);
  // The same for a table, which is known as the menu on screen until it is
  // closed (see HelpTopicOf).
  void PullMenu(int& choice, int& x, int& y, const MenuTable& table);
  // Removes the innermost menu: the screen as it was before it opened.
  void CloseMenu();
  // Ignored on a monochrome screen, which keeps the default colours.
  void SetMenuColours(int normalFg, int normalBg, int selectedFg, int selectedBg, int hotFg);
  void SetMenuShadow(bool on) { menuShadow = on; }
  int MenuLevel() const { return menuLevel_; }
  // The help topic of a highlighted item of the innermost menu: its row's
  // topic when that menu is a table; for a plain list (the pick list) the item
  // number under the menu number of the nearest table below it; nothing (menu
  // 0) without one.
  HelpTopic HelpTopicOf(int choice) const;

  bool menuShadow = false;
  MenuColours menuColours;
  bool menuMoveAllowed = true;
  std::vector<KeyCode> menuExitKeys = {key::kEnter, key::kEsc, key::kMouseLeftButton,
                                       key::kMouseRightButton};
  std::vector<KeyCode> menuMoveKeys = {'2', '4', '6', '8'};
  // Called after every key with the key (it may change it) and the current
  // choice; clearing menuRunning ends the menu with the last item.
  // One slot with one owner at a time: the program whose menus run (the main
  // program from start-up; a module running its own menu bar takes it over
  // with ScopedMenuKeyHook and gives it back when it ends). The owner's hook
  // calls whatever else a key needs (the help viewer), so keys never reach two
  // hooks.
  using KeyHook = std::function<void(KeyCode& key, int choice)>;
  KeyHook menuKeyHook;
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
  // The table of each open menu level (nullptr for a plain list), and the one
  // being pulled.
  std::vector<const MenuTable*> tables_;
  const MenuTable* pulling_ = nullptr;
};

// Installs a menu key hook for its lifetime and gives the one before it back,
// also when ProgramExit passes through.
class ScopedMenuKeyHook {
 public:
  ScopedMenuKeyHook(Menus& menus, Menus::KeyHook hook)
      : menus_(menus), kept_(std::exchange(menus.menuKeyHook, std::move(hook))) {}
  ~ScopedMenuKeyHook() { menus_.menuKeyHook = std::move(kept_); }
  ScopedMenuKeyHook(const ScopedMenuKeyHook&) = delete;
  ScopedMenuKeyHook& operator=(const ScopedMenuKeyHook&) = delete;

 private:
  Menus& menus_;
  Menus::KeyHook kept_;
};

}  // namespace ui
