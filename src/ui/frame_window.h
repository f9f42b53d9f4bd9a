#pragma once
// The program's framed window: position, colours, frame style, title,
// filling and shadow kept together so that a box can be opened, drawn again
// in place and closed. The dialog boxes extend it.
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

class Screen;

class FrameWindow {
 public:
  static constexpr std::size_t kMaxTitle = 40;

  explicit FrameWindow(Screen& screen) : screen_(&screen) {}

  void Init(int left, int top, int right, int bottom, int f, int b, int style,
            std::string_view title, bool filled, bool shadow);
  void SetPosition(int left, int top, int right, int bottom);
  void SetTitle(std::string_view title);  // cut to 40 characters
  void SetFrameStyle(int style) { frameStyle = uint8_t(style); }
  void SetShadow(bool on) { shadow = on; }
  void SetFilled(bool on) { filled = on; }
  // A monochrome screen (video class 0) gets light grey on black whatever
  // was asked for.
  void SetColours(int f, int b);
  // Init, then the window is opened on the screen's window stack.
  void Open(int left, int top, int right, int bottom, int f, int b, int style,
            std::string_view title, bool filled, bool shadow);
  // Draws shadow, frame, interior and title again without saving anything.
  void Redraw();
  void Close();
  void Done() {}

  Screen& GetScreen() const { return *screen_; }

  uint8_t left = 1, top = 1, right = 80, bottom = 25;
  uint8_t foreground = 7, background = 0;
  uint8_t frameStyle = 1;
  std::string title;
  bool filled = true;
  bool shadow = false;

 private:
  Screen* screen_;
};

}  // namespace ui
