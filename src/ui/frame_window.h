#pragma once
// The program's own framed window: a rectangle with colours, frame style,
// title, fill and shadow that opens over the window stack of the screen and
// can be drawn again in place. Every dialog box derives from it.
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

struct Ui;

class FrameWindow {
 public:
  static constexpr int kMaxTitle = 40;

  explicit FrameWindow(Ui& ui) : ui_(ui) {}

  void Init(int left, int top, int right, int bottom, int f, int b, int style,
            std::string_view title, bool filled, bool shadow);
  void SetPosition(int left, int top, int right, int bottom);
  void SetTitle(std::string_view title);
  void SetFrameStyle(int style) { frameStyle = style; }
  void SetShadow(bool on) { shadow = on; }
  void SetFilled(bool on) { filled = on; }
  // A monochrome screen shows every window light grey on black.
  void SetColours(int f, int b);

  // Init with the values, then opens the window over the window stack.
  void Open(int left, int top, int right, int bottom, int f, int b, int style,
            std::string_view title, bool filled, bool shadow);
  // Draws shadow, frame, interior and title again without saving the screen
  // under it; the text window becomes the interior as after opening.
  void Redraw();
  void Close();
  void Done() {}

  int left = 1, top = 1, right = 2, bottom = 2;  // the frame
  uint8_t foreground = 7, background = 0;
  int frameStyle = 1;
  std::string title;  // at most kMaxTitle characters; "M/" and "R/" place it
  bool filled = true;
  bool shadow = false;

 protected:
  // Opens the window at the stored position with the stored settings.
  void OpenStored();

  Ui& ui_;
};

}  // namespace ui
