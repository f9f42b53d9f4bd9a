/*
 * Runs nested pull-down menus in text boxes and puts the covered screen back when they close.
 * PullMenu parses a backslash-terminated item list into a Box, draws it and reads keys until an
 * exit key, a hot letter or the key hook ends the loop; the box then stays on screen. A choice of
 * 0 on entry opens a new level, another value continues the open one, and CloseMenu takes down the
 * innermost. menuLevel_, the saved pages and tables_ must stay in step, so each opening needs its
 * own CloseMenu.
 */
#include "ui/menus.h"

#include <algorithm>
#include <utility>

#include "platform/program_exit.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace ui {

namespace {

// Holds the picture of the current pass. Menu levels save what they cover in page menuLevel_ + 1,
// so from page 2 up, and never collide with it.
constexpr int kScratchPage = 1;

bool Contains(const std::vector<KeyCode>& keys, KeyCode k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

bool IsMouseMovement(KeyCode k) {
  return k == key::kMouseDown || k == key::kMouseUp || k == key::kMouseLeft ||
         k == key::kMouseRight;
}

// With both mouse buttons held, moving the mouse pushes the box.
KeyCode MovementToMoveKey(KeyCode k) {
  switch (k) {
    case key::kMouseUp:
      return '8';
    case key::kMouseDown:
      return '2';
    case key::kMouseLeft:
      return '4';
    case key::kMouseRight:
      return '6';
    default:
      return k;
  }
}

}  // namespace

// Builds the text form that ReadItems parses. A submenu arrow is taken off, the text padded to
// width - 1 and the arrow put back, so that the arrows line up in the last column. A table without
// items gives a list that ReadItems rejects.
std::string MenuTable::ItemList() const {
  std::string list;
  for (const MenuItem& item : items) {
    const std::string& t = item.text;
    if (!t.empty() && t.back() == kSubmenuArrow)
      list += AlignLeft(std::string_view(t).substr(0, t.size() - 1), width - 1) + kSubmenuArrow;
    else
      list += AlignLeft(t, width);
    list += '\\';
  }
  list += '\0';
  return list;
}

const MenuItem* MenuTable::Row(int choice) const {
  if (choice < 1 || choice > int(items.size())) return nullptr;
  return &items[std::size_t(choice - 1)];
}

// Splits the list and derives the box size from it. Three items, the longest of 10 characters, at
// x = 5, y = 4 give right = 20 and bottom = 8. Characters beyond kMaxItemLength are dropped.
Menus::Box Menus::ReadItems(std::string_view list, int x, int y) const {
  Box box{x, y, 0, 0, {}, {}, {}};
  std::string current;
  const std::size_t limit = std::min<std::size_t>(list.size(), kMaxListLength);
  std::size_t i = 0;
  bool ended = false;
  for (; i < limit; ++i) {
    const char c = list[i];
    if (c == '\0') {
      ended = true;
      break;
    }
    if (c == '\\') {
      box.items.push_back(current);
      current.clear();
    } else if (int(current.size()) < kMaxItemLength) {
      current += c;
    }
  }
  // A buffer that ends before the limit ends the list like a NUL.
  if (!ended && i == list.size() && list.size() < std::size_t(kMaxListLength)) ended = true;
  // Each item needs its closing backslash: "A\B\" is two items, "A\B" ends the program.
  if (!ended || i == 0 || list[i - 1] != '\\' || int(box.items.size()) > kMaxItems)
    throw platform::ProgramExit(platform::kExitNormal, std::string(kMalformedListText));

  std::size_t longest = 0;
  for (const std::string& item : box.items) {
    longest = std::max(longest, item.size());
    HotMark hot = FirstCapital(item);
    box.hotLetters += hot.letter;
    box.hotColumns.push_back(hot.position);
  }
  box.right = x + int(longest) + 5;
  box.bottom = y + box.Count() + 1;
  return box;
}

// A title may start with L, M or R and a comma to be set left, centred or right; the prefix is not
// shown. With right = 40, "R,Menu" starts in column 36 and ends in 39, just inside the corner.
// Another character before the comma leaves the title out.
void Menus::DrawFrame(const Box& box, int style, std::string_view title) {
  Screen& s = ui_.screen;
  const MenuColours& c = menuColours;
  s.DrawBox(box.x, box.y, box.right, box.bottom, c.normalFg, c.normalBg, style);
  if (menuShadow) s.DrawShadow(box.x, box.y, box.right, box.bottom);
  if (title.size() < 2 || title[1] != ',') {
    s.WriteAt(box.x + 1, box.y, c.normalFg, c.normalBg, title);
    return;
  }
  const int length = int(title.size());
  const std::string_view text = title.substr(2);
  int column = 0;
  switch (title[0]) {
    case 'L':
    case 'l':
      column = box.x + 1;
      break;
    case 'M':
    case 'm':
      column = box.right / 2 + box.x / 2 - (length - 2) / 2;
      break;
    case 'R':
    case 'r':
      column = box.right - length + 2;
      break;
    default:
      return;
  }
  s.WriteAt(column, box.y, c.normalFg, c.normalBg, text);
}

void Menus::DrawItems(const Box& box, int choice) {
  Screen& s = ui_.screen;
  const MenuColours& c = menuColours;
  const int column = box.x + 2;
  for (int i = 1; i <= box.Count(); ++i) {
    const std::string& item = box.items[std::size_t(i - 1)];
    const int row = box.y + i;
    if (i == choice) {
      s.WriteAt(column, row, c.selectedFg, c.selectedBg, "\x10" + item + "\x11");
      continue;
    }
    s.WriteAt(column, row, c.normalFg, c.normalBg, " " + item + " ");
    // Positions count from 1, and the blank before the item takes up column itself, so column +
    // pos hits the letter.
    if (int pos = box.hotColumns[std::size_t(i - 1)]; pos > 0)
      s.WriteAt(column + pos, row, c.hotFg, c.normalBg, item.substr(std::size_t(pos - 1), 1));
  }
}

// The caller checks the screen edges first, and the scratch page must hold the current picture.
void Menus::MoveBox(Box& box, int dx, int dy) {
  Screen& s = ui_.screen;
  // The old place of box and shadow gets back the screen from before the
  // menu opened; the box moves with its picture from the scratch page, and
  // its shadow is drawn anew over what lies at the new place.
  const int areaRight = std::min(80, box.right + (menuShadow ? 2 : 0));
  const int areaBottom = box.bottom + (menuShadow ? 1 : 0);
  s.RestoreScreenPart(menuLevel_ + 1, box.x, box.y, areaRight, areaBottom, box.x, box.y);
  s.RestoreScreenPart(kScratchPage, box.x, box.y, box.right, box.bottom, box.x + dx, box.y + dy);
  box.x += dx;
  box.right += dx;
  box.y += dy;
  box.bottom += dy;
}

void Menus::PullMenu(int& choice, int& x, int& y, std::string_view title, std::string_view items) {
  Screen& s = ui_.screen;
  Keyboard& keyboard = ui_.keyboard;
  // Taken and cleared at once, so that a later call with a plain list does not inherit this table.
  const MenuTable* table = std::exchange(pulling_, nullptr);
  Box box = ReadItems(items, x, y);
  // A place from the configuration may lie off this screen (80/50 in 25
  // rows): the box is moved in, so that it is never hidden.
  const int fitX = std::clamp(x, 1, std::max(1, 80 - (box.right - box.x)));
  // With right - x = 25, x = 80 becomes 55. The new place also goes back to the caller.
  const int fitY = std::clamp(y, 1, std::max(1, s.ScreenLines() - (box.bottom - box.y)));
  if (fitX != x || fitY != y) {
    x = fitX;
    y = fitY;
    box = ReadItems(items, x, y);
  }
  const int n = box.Count();
  const MenuColours& c = menuColours;

  if (choice == 0) {
    if (menuLevel_ == kMaxLevel)
      throw platform::ProgramExit(platform::kExitNormal, std::string(kTooManyMenusText));
    ++menuLevel_;
    tables_.resize(std::size_t(menuLevel_));
    s.SaveScreenPage(menuLevel_ + 1);
    s.DrawFilledBox(box.x, box.y, box.right, box.bottom, c.normalFg, c.normalBg, 3);
    DrawFrame(box, 3, title);
    choice = 1;
  }
  choice = std::clamp(choice, 1, n);
  if (!tables_.empty()) tables_.back() = table;
  DrawFrame(box, 3, title);

  menuRunning = true;
  KeyCode previous = ' ';
  while (menuRunning) {
    if (menuShadow) s.DrawShadow(box.x, box.y, box.right, box.bottom);
    // After a move the items came along with the copied picture and need no redraw.
    if (!Contains(menuMoveKeys, previous)) DrawItems(box, choice);
    s.SaveScreenPage(kScratchPage);

    KeyCode k = keyboard.GetKey();
    if (k >= 'a' && k <= 'z') k = KeyCode(k - 'a' + 'A');
    if (menuKeyHook) {
      menuKeyHook(k, choice);
      if (!menuRunning) {  // ended by the hook: the last item, chosen, not cancelled
        choice = n;
        k = 0;
        DrawFrame(box, 1, title);
        ui_.lastExit = LastExit::Accepted;
      }
    }
    // The index in hotLetters is the item's index, so a letter used twice picks the first item.
    const std::size_t hot = k == 0 ? std::string::npos : box.hotLetters.find(char(k));
    if (hot != std::string::npos) choice = int(hot) + 1;

    // Pressing both buttons starts pushing the box; it chooses nothing.
    const bool bothHeld = keyboard.MouseState().buttons == 3;
    const bool pressStartsMove =
        bothHeld && (k == key::kMouseLeftButton || k == key::kMouseRightButton);
    if (!pressStartsMove && (Contains(menuExitKeys, k) || hot != std::string::npos)) {
      DrawFrame(box, 1, title);
      menuRunning = false;
      ui_.lastExit = (k == key::kEsc || k == key::kMouseRightButton) ? LastExit::Cancelled
                                                                     : LastExit::Accepted;
    }
    if (bothHeld) {
      if (!IsMouseMovement(k)) {
        // Waits out further button codes while both stay down, until a movement or another key
        // arrives.
        do k = keyboard.GetKey();
        while ((k == key::kMouseLeftButton || k == key::kMouseRightButton) &&
               keyboard.MouseState().buttons == 3);
      }
      k = MovementToMoveKey(k);
    }
    if (!menuMoveAllowed && Contains(menuMoveKeys, k)) k = 0;

    switch (k) {
      case key::kEsc:
      case key::kMouseRightButton:
      case key::kEnd:
      case key::kPgDn:
        // Esc and the right button also land on the last item; only lastExit tells cancelling from
        // choosing it.
        choice = n;
        break;
      case '2':
        if (box.bottom < s.ScreenLines()) MoveBox(box, 0, 1);
        break;
      case '8':
        // Upwards the box stops at row 2; the other directions reach the screen's edge.
        if (box.y > 2) MoveBox(box, 0, -1);
        break;
      case '4':
        if (box.x >= 2) MoveBox(box, -1, 0);
        break;
      case '6':
        if (box.right < 80) MoveBox(box, 1, 0);
        break;
      case key::kDown:
        ++choice;
        break;
      case key::kUp:
        --choice;
        break;
      case key::kMouseDown:
        // Mouse movement stops at the ends, whereas the arrow keys wrap round below.
        if (choice < n) ++choice;
        break;
      case key::kMouseUp:
        if (choice > 1) --choice;
        break;
      case key::kHome:
      case key::kPgUp:
        choice = 1;
        break;
      default:
        break;
    }
    if (choice == n + 1) choice = 1;
    if (choice == 0) choice = n;
    s.DisposeScreenPage(kScratchPage);
    previous = k;
  }
  DrawItems(box, choice);
  x = box.x;
  y = box.y;
}

// The table's address stays in tables_ while the level is open, so the table must outlive it.
void Menus::PullMenu(int& choice, int& x, int& y, const MenuTable& table) {
  pulling_ = &table;
  PullMenu(choice, x, y, table.title, table.ItemList());
}

// A menu pulled from a plain list has no help of its own: the nearest outer table with items
// supplies the help menu, combined with this choice.
HelpTopic Menus::HelpTopicOf(int choice) const {
  if (tables_.empty()) return {};
  if (const MenuTable* own = tables_.back()) {
    const MenuItem* row = own->Row(choice);
    return row ? row->help : HelpTopic{};
  }
  for (auto t = tables_.rbegin(); t != tables_.rend(); ++t)
    if (*t && !(*t)->items.empty()) return {(*t)->items.front().help.menu, choice};
  return {};
}

// The page number depends on menuLevel_, so the level drops only after the page is restored and
// released. Without an open menu nothing happens.
void Menus::CloseMenu() {
  if (menuLevel_ == 0) return;
  ui_.screen.RestoreScreenPage(menuLevel_ + 1);
  ui_.screen.DisposeScreenPage(menuLevel_ + 1);
  --menuLevel_;
  tables_.resize(std::size_t(menuLevel_));
}

void Menus::SetMenuColours(int normalFg, int normalBg, int selectedFg, int selectedBg, int hotFg) {
  // With video class 0 the present colours stay.
  if (ui_.screen.VideoClass() == 0) return;
  menuColours = {uint8_t(normalFg), uint8_t(normalBg), uint8_t(selectedFg), uint8_t(selectedBg),
                 uint8_t(hotFg)};
}

}  // namespace ui
