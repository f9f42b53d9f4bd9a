/*
 * Keeps a row of buttons, draws it and lets the user pick one by key or mouse. A definition string
 * is split into button texts, from which the widths, the columns and a centred bar's position are
 * computed, so a new text always goes through Split and then Place. Run works on the current
 * button until a key ends it, and leaves its outcome in three places: the returned number,
 * chosenLetter and the shared lastExit.
 */
#include "ui/button_bar.h"

#include <cstdlib>

#include "ui/keys.h"
#include "ui/ui.h"

namespace ui {

namespace {
char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
}  // namespace

void ButtonBar::Init(int col, int r, int space, int initialButton, bool clear, bool centre,
                     std::string_view text) {
  column = col;
  row = r;
  spacing = space;
  currentButton = initialButton == 0 ? 1 : initialButton;
  previousButton = currentButton;
  clearLine = clear;
  centred = centre;
  // Comes last because Place, called from there, reads centred and spacing.
  SetDefinition(text);
}

void ButtonBar::SetDefinition(std::string_view text) {
  definition = std::string(text.substr(0, std::min<std::size_t>(text.size(), kMaxDefinition)));
  Split();
  Place();
}

void ButtonBar::Split() {
  // Old texts have to go first, or a shorter definition would leave buttons of the longer one
  // behind.
  for (auto& t : buttonTexts) t.clear();
  std::size_t start = 0;
  int i = 0;
  while (start < definition.size()) {
    std::size_t slash = definition.find('/', start);
    if (slash == std::string::npos) slash = definition.size();
    std::string text =
        definition.substr(start, std::min<std::size_t>(slash - start, kMaxButtonText));
    if (!text.empty()) text[0] = UpperAscii(text[0]);
    // Buttons beyond the last one overwrite it.
    buttonTexts[std::size_t(std::min(i, kMaxButtons - 1))] = text;
    ++i;
    // Steps over the slash. "Ja/Nein/" gives two buttons, and so does "Ja/Nein", where the end of
    // the string stands in for the last slash.
    start = slash + 1;
  }
}

void ButtonBar::Place() {
  // "Ja/Nein/" with spacing 2 is 4 + 6 + 2 * 2 = 14 wide and starts at column 33. For a centred
  // bar this replaces the column given to Init or SetPosition.
  if (centred) column = std::abs(40 - TotalWidth() / 2);
}

void ButtonBar::SetColours(int f, int b) {
  if (ui_.screen.VideoClass() == 0) {
    f = 7;
    b = 0;
  }
  foreground = uint8_t(f);
  background = uint8_t(b);
}

void ButtonBar::SetPosition(int col, int r) {
  column = col;
  row = r;
  Place();
}

int ButtonBar::ButtonCount() const {
  // The other methods use this count as the highest button number, so the non-empty texts must
  // stand at the front without gaps.
  int n = 0;
  for (const auto& t : buttonTexts)
    if (!t.empty()) ++n;
  return n;
}

int ButtonBar::TotalWidth() const {
  int width = 0;
  for (const auto& t : buttonTexts)
    if (!t.empty()) width += int(t.size()) + 2;
  return width + ButtonCount() * spacing;
}

int ButtonBar::ButtonColumn(int i) const {
  int p = 2;
  // Each button takes its text, two cells for the blanks or arrows around it, and the spacing.
  // With column 33, spacing 2 and "Ja" first, button 1 starts at 34 and button 2 at 40.
  for (int k = 1; k < i; ++k) p += int(buttonTexts[std::size_t(k - 1)].size()) + spacing + 2;
  return column + p - 1;
}

void ButtonBar::DrawButton(int i, bool highlighted) {
  if (i < 1 || i > ButtonCount()) return;
  Screen& s = ui_.screen;
  const std::string& text = buttonTexts[std::size_t(i - 1)];
  const int col = ButtonColumn(i);
  if (highlighted) {
    // The arrows take the place of the two blanks of the plain form, so redrawing a button in
    // either state covers the other completely.
    s.WriteAt(col, row, 15, 0, "\x10" + text + "\x11");
  } else {
    s.WriteAt(col, row, foreground, background, " " + text + " ");
    s.WriteAt(col + 1, row, ui_.colours.highlight, background, text.substr(0, 1));
  }
}

void ButtonBar::Draw() {
  if (clearLine) ui_.screen.ClearArea(2, row, 79, row, foreground, background);
  const int count = ButtonCount();
  if (currentButton > count) currentButton = count;
  if (currentButton < 1) currentButton = 1;
  for (int i = 1; i <= count; ++i) DrawButton(i, i == currentButton);
}

int ButtonBar::Run() {
  const int count = ButtonCount();
  // Returning here also keeps the modulo for Tab below from dividing by zero.
  if (count == 0) {
    ui_.lastExit = LastExit::Cancelled;
    chosenLetter = ' ';
    return 0;
  }
  Draw();
  bool done = false;
  while (!done) {
    previousButton = currentButton;
    const KeyCode k = ui_.keyboard.GetKey();
    switch (k) {
      case key::kTab:
      case key::kRight:
        // Wraps at the end: with three buttons 2 goes to 3 and 3 to 1. Mouse movement below stops
        // at the ends instead.
        currentButton = currentButton % count + 1;
        break;
      case key::kLeft:
        currentButton = currentButton == 1 ? count : currentButton - 1;
        break;
      case key::kMouseLeft:
        if (currentButton > 1) --currentButton;
        break;
      case key::kMouseRight:
        if (currentButton < count) ++currentButton;
        break;
      case key::kEnter:
      case key::kMouseLeftButton:
      case key::kDown:
        ui_.lastExit = LastExit::Accepted;
        done = true;
        break;
      case key::kEsc:
      case key::kMouseRightButton:
      case key::kF10:
        ui_.lastExit = LastExit::Cancelled;
        done = true;
        break;
      case key::kUp:
        ui_.lastExit = LastExit::Up;
        done = true;
        break;
      default:
        if (k >= 32 && k <= 125) {
          const char letter = UpperAscii(char(k));
          int match = 0;
          // The first button with the letter wins, so a later one with the same letter needs the
          // arrows or the mouse.
          for (int i = 1; i <= count && match == 0; ++i)
            if (buttonTexts[std::size_t(i - 1)][0] == letter) match = i;
          if (match != 0) {
            currentButton = match;
            ui_.lastExit = LastExit::Accepted;
            done = true;
          } else {
            ui_.keyboard.ClickSound();
          }
        }
        break;
    }
    // Also runs after a hot letter, so the chosen button is highlighted before Run returns.
    if (currentButton != previousButton) {
      DrawButton(previousButton, false);
      DrawButton(currentButton, true);
    }
  }
  // Set after Esc and Up as well; a caller that must tell these from a choice has to look at
  // lastExit.
  chosenLetter = buttonTexts[std::size_t(currentButton - 1)][0];
  return currentButton;
}

char ButtonBar::RunForLetter() {
  Run();
  return chosenLetter;
}

}  // namespace ui
