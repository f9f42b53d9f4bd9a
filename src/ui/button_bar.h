#pragma once
// A row of buttons ("Ja/Nein/Zurück [ESC]/"): each chosen by Tab, the
// arrows, the mouse or its hot letter (the first character of its text).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

struct Ui;

class ButtonBar {
 public:
  static constexpr int kMaxButtons = 12;
  static constexpr int kMaxButtonText = 20;
  static constexpr int kMaxDefinition = 80;

  explicit ButtonBar(Ui& ui) : ui_(ui) {}

  // definition: the button texts each ended by "/". A centred bar computes
  // its own column; an initial button of 0 means the first.
  void Init(int column, int row, int spacing, int initialButton, bool clearLine, bool centred,
            std::string_view definition);
  void SetDefinition(std::string_view definition);
  // A monochrome screen shows the bar light grey on black.
  void SetColours(int f, int b);
  void SetPosition(int column, int row);
  void SetCurrent(int n) { currentButton = n; }

  int ButtonCount() const;
  int TotalWidth() const;
  // Column where button i (1-based) starts.
  int ButtonColumn(int i) const;

  // Lets the user choose; returns the button (1-based). LastExit: Accepted
  // (Enter, left button, Down, hot letter), Cancelled (Esc, right button,
  // F10), Up. Esc and Up return the highlighted button.
  int Run();
  // Runs and returns the hot letter of the chosen button.
  char RunForLetter();
  void Draw();

  uint8_t foreground = 0, background = 7;
  bool clearLine = false;
  bool centred = true;
  int spacing = 2;
  int column = 1, row = 25;
  std::array<std::string, kMaxButtons> buttonTexts;
  std::string definition;
  int previousButton = 1, currentButton = 1;
  char chosenLetter = ' ';

 private:
  void Split();
  void Place();
  void DrawButton(int i, bool highlighted);

  Ui& ui_;
};

}  // namespace ui
