/*
 * Shows a modal list in a box sized to its items and returns the number picked, or 0. A ChoiceList
 * object lives for one call: Run measures the items, opens the window, draws them and handles keys
 * until there is a result, then closes the window. Item numbers and rows are 1-based throughout,
 * with Step moving past separators. The position at closing goes into the shared ChoiceListState,
 * where a later list can start from it.
 */
#include "ui/choice_list.h"

#include <algorithm>

#include "ui/strings.h"
#include "ui/ui.h"

namespace ui {

namespace {

constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
// The current item: white on black, as in the menus.
constexpr int kSelectedFg = 15, kSelectedBg = 0;

// An empty item is no separator and can be selected.
bool IsSeparator(const std::string& item) {
  return !item.empty() && (item[0] == '-' || item[0] == kHorizontal);
}

// The item as shown: its first "|" removed.
std::string Shown(const std::string& item) {
  std::string s = item;
  if (auto bar = s.find('|'); bar != std::string::npos) s.erase(bar, 1);
  return s;
}

class ChoiceList {
 public:
  ChoiceList(Ui& ui, std::span<const std::string> items) : ui_(ui), items_(items) {}
  int Run();

 private:
  int Count() const { return int(items_.size()); }
  const std::string& Item(int i) const { return items_[std::size_t(i - 1)]; }
  bool Separator(int i) const { return IsSeparator(Item(i)); }
  // top_ is the row of the upper frame line, so item 1 lies one row below it.
  int Row(int i) const { return top_ + i; }
  void Draw(int i, bool current);
  // The next selectable item in direction dir; wraps or stops at the ends.
  int Step(int from, int dir, bool wrap) const;

  Ui& ui_;
  std::span<const std::string> items_;
  int width_ = 0, left_ = 0, right_ = 0, top_ = 0;
};

void ChoiceList::Draw(int i, bool current) {
  const Colours& c = ui_.colours;
  Screen& screen = ui_.screen;
  const std::string& item = Item(i);
  if (Separator(i)) {
    screen.WriteAt(left_, Row(i), c.dialogFg, c.dialogBg,
                   "\xC3" + Replicate(width_ + 2, kHorizontal) + "\xB4");
    return;
  }
  const std::string text = " " + Shown(item) + " ";
  if (current) {
    screen.WriteAt(left_ + 1, Row(i), kSelectedFg, kSelectedBg, text);
    return;
  }
  // Padded to the full inner width, which also wipes the highlight left by the current form.
  screen.WriteAt(left_ + 1, Row(i), c.dialogFg, c.dialogBg, AlignLeft(text, width_ + 2));
  HotMark hot = HotLetter(item);
  // The text has a leading blank at left_ + 1, so position 1 falls on left_ + 2.
  if (hot.position > 0 && hot.letter != ' ')
    screen.WriteAt(left_ + 1 + hot.position, Row(i), c.highlight, c.dialogBg,
                   std::string(1, hot.letter));
}

int ChoiceList::Step(int from, int dir, bool wrap) const {
  int i = from;
  // At most one round through the list, so a list of nothing but separators ends with from
  // unchanged. If item 3 is a separator, a step down from 2 gives 4.
  for (int n = 0; n < Count(); ++n) {
    i += dir;
    if (i < 1 || i > Count()) {
      if (!wrap) return from;
      i = i < 1 ? Count() : 1;
    }
    if (!Separator(i)) return i;
  }
  return from;
}

int ChoiceList::Run() {
  ChoiceListState& state = ui_.choiceList;
  const int n = Count();
  if (n == 0) return 0;
  for (const std::string& item : items_) width_ = std::max(width_, int(item.size()));
  // A width of 20 gives columns 27 to 50, and five items give rows 10 to 16, frame included. The
  // lower bound of 1 keeps a large box from starting off the screen at the left or top.
  left_ = std::max(1, 37 - width_ / 2);
  right_ = left_ + width_ + 3;
  top_ = std::max(1, 12 - n / 2);
  const Colours& c = ui_.colours;
  Screen& screen = ui_.screen;
  screen.OpenWindow(left_, top_, right_, top_ + n + 1, c.dialogFg, c.dialogBg, 1, "", true,
                    c.shadows);
  screen.CursorOff();

  // The remembered number may come from a longer list, hence the clamp. If it falls on a
  // separator, the start moves back, and then forward should item 1 be a separator too.
  int current = state.startAtRemembered ? std::clamp(state.rememberedItem, 1, n) : 1;
  while (current > 1 && Separator(current)) --current;
  if (Separator(current)) current = Step(current, 1, false);

  for (int i = 1; i <= n; ++i) Draw(i, false);
  // A vertical line inside the first or last item is joined to the frame with a T piece, at the
  // column where the item's text shows it.
  if (auto p = Shown(Item(1)).find(kVertical); p != std::string::npos)
    screen.WriteCharsAt(left_ + 2 + int(p), top_, "\xC2");
  if (auto p = Shown(Item(n)).find(kVertical); p != std::string::npos)
    screen.WriteCharsAt(left_ + 2 + int(p), top_ + n + 1, "\xC1");

  int result = -1;
  while (result < 0) {
    Draw(current, true);
    const KeyCode k = ui_.keyboard.GetKey();
    const bool literal = ui_.keyboard.LastKeyLiteral();
    // The highlight is taken off before the key is handled, so the code below can change current
    // freely; the next round draws it at the new place.
    Draw(current, false);
    // A typed character is compared with the hot letters and never reaches the switch. A match
    // chooses the item at once, without Enter, and the first match wins.
    if (literal) {
      const char up = UpperCaseGermanChar(char(k));
      if ((up >= 'A' && up <= 'Z') || (up >= '0' && up <= '9')) {
        for (int i = 1; i <= n; ++i) {
          if (Separator(i)) continue;
          if (UpperCaseGermanChar(HotLetter(Item(i)).letter) == up) {
            current = i;
            result = i;
            break;
          }
        }
      }
      continue;
    }
    switch (k) {
      case key::kDown:
      case key::kTab:
        current = Step(current, 1, true);
        break;
      case key::kUp:
        current = Step(current, -1, true);
        break;
      case key::kMouseDown:
        current = Step(current, 1, false);
        break;
      case key::kMouseUp:
        current = Step(current, -1, false);
        break;
      case key::kEnter:
      case key::kMouseLeftButton:
        // current can rest on a separator when the list has no other items; Enter then counts as
        // cancelling.
        result = Separator(current) ? 0 : current;
        break;
      case key::kEsc:
      case key::kMouseRightButton:
        result = 0;
        break;
      default:
        break;
    }
  }
  screen.CloseWindow();
  // Stored after a cancel too, so the list can reopen where the user left it.
  state.rememberedItem = current;
  return result;
}

}  // namespace

int ChooseFromList(Ui& ui, std::span<const std::string> items) {
  return ChoiceList(ui, items).Run();
}

}  // namespace ui
