#pragma once
// Centred boxes of text lines: the text box, and the message box that adds a
// blank line and an " OK " button row. Both size themselves through the
// virtual LineCount and Width, so a derived box (question, input) that needs
// more room is centred by the same Show.
#include <array>
#include <string>
#include <string_view>

#include "ui/frame_window.h"

namespace ui {

class TextBox : public FrameWindow {
 public:
  static constexpr int kLines = 24;
  static constexpr int kLineLength = 79;

  explicit TextBox(Ui& ui) : FrameWindow(ui) {}
  virtual ~TextBox() = default;

  void Init(int f, int b, int style, int margin, bool centred, bool shadow);
  // Line i (0-based), cut to kLineLength; setting line 0 empties all lines
  // first. A line beginning with ";" keeps its row but is not shown.
  void SetLine(int i, std::string_view text);
  const std::string& Line(int i) const { return lines_[std::size_t(i)]; }

  // Rows the box needs inside its frame (the lines before the first empty one).
  virtual int LineCount() const;
  // Columns the box needs inside its frame (the longest line and the margins).
  virtual int Width() const;

  // A non-empty text replaces all lines by that one; then the box is sized,
  // centred on the screen, opened and its lines written.
  void Show(std::string_view text = {});
  // Closes the box; cursor and mouse pointer come back as they were.
  void Hide();

  int margin = 1;
  bool centred = true;
  bool cursorWasVisible = false;
  bool mouseWasShown = false;

 private:
  std::array<std::string, kLines> lines_;
};

class MessageBox : public TextBox {
 public:
  explicit MessageBox(Ui& ui) : TextBox(ui) {}

  int LineCount() const override;  // a blank line and the button row more
  int Width() const override;

  // " OK " on the last inner row; waits for a key or a click.
  void WaitForOk();
  // The program's standard message: Show, WaitForOk, Hide. An empty text
  // shows the lines set before.
  void Tell(std::string_view text = {});
};

}  // namespace ui
