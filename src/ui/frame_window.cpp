#include "ui/frame_window.h"

#include "ui/screen.h"

namespace ui {

void FrameWindow::Init(int l, int t, int r, int b, int f, int bg, int style, std::string_view text,
                       bool fill, bool shade) {
  SetPosition(l, t, r, b);
  SetColours(f, bg);
  SetFrameStyle(style);
  SetTitle(text);
  filled = fill;
  shadow = shade;
}

void FrameWindow::SetPosition(int l, int t, int r, int b) {
  left = uint8_t(l);
  top = uint8_t(t);
  right = uint8_t(r);
  bottom = uint8_t(b);
}

void FrameWindow::SetTitle(std::string_view text) {
  title = text.substr(0, kMaxTitle);
}

void FrameWindow::SetColours(int f, int b) {
  if (screen_->VideoClass() == 0) {
    foreground = 7;
    background = 0;
  } else {
    foreground = uint8_t(f);
    background = uint8_t(b);
  }
}

void FrameWindow::Open(int l, int t, int r, int b, int f, int bg, int style, std::string_view text,
                       bool fill, bool shade) {
  Init(l, t, r, b, f, bg, style, text, fill, shade);
  screen_->OpenWindow(left, top, right, bottom, foreground, background, frameStyle, title, filled,
                      shadow);
}

void FrameWindow::Redraw() {
  screen_->DrawWindow(left, top, right, bottom, foreground, background, frameStyle, title, filled,
                      shadow);
}

void FrameWindow::Close() {
  screen_->CloseWindow();
}

}  // namespace ui
