/*
 * Keeps a window's rectangle, colours, frame style and title as stored values and passes them to
 * the screen, either to open a new window or to paint the same one again in place, so a setter's
 * change shows only after the next OpenStored or Redraw.
 */
#include "ui/frame_window.h"

#include <algorithm>

#include "ui/ui.h"

namespace ui {

void FrameWindow::Init(int l, int t, int r, int b, int f, int bg, int style, std::string_view text,
                       bool fill, bool withShadow) {
  SetPosition(l, t, r, b);
  SetColours(f, bg);
  frameStyle = style;
  SetTitle(text);
  filled = fill;
  shadow = withShadow;
}

void FrameWindow::SetPosition(int l, int t, int r, int b) {
  left = l;
  top = t;
  right = r;
  bottom = b;
}

void FrameWindow::SetTitle(std::string_view text) {
  title = std::string(text.substr(0, std::min<std::size_t>(text.size(), kMaxTitle)));
}

void FrameWindow::SetColours(int f, int b) {
  if (ui_.screen.VideoClass() == 0) {
    f = 7;
    b = 0;
  }
  foreground = uint8_t(f);
  background = uint8_t(b);
}

void FrameWindow::Open(int l, int t, int r, int b, int f, int bg, int style, std::string_view text,
                       bool fill, bool withShadow) {
  Init(l, t, r, b, f, bg, style, text, fill, withShadow);
  OpenStored();
}

void FrameWindow::OpenStored() {
  ui_.screen.OpenWindow(left, top, right, bottom, foreground, background, frameStyle, title, filled,
                        shadow);
}

void FrameWindow::Redraw() {
  Screen& s = ui_.screen;
  if (shadow) s.DrawShadow(left, top, right, bottom);
  if (filled) {
    s.DrawFilledBox(left, top, right, bottom, foreground, background, frameStyle);
  } else {
    if (frameStyle != 0) s.DrawBox(left, top, right, bottom, foreground, background, frameStyle);
    // A 0 in either colour leaves the area's colours alone. SetColours stores background 0 for
    // video class 0, so an unfilled window is not recoloured there.
    if (foreground != 0 && background != 0)
      s.ColourArea(left, top, right, bottom, foreground, background);
  }
  // The title shares row `top` with the frame, so it has to follow the box drawing, which would
  // overwrite it.
  s.PlaceTitle(left, right, top, foreground, background, title);
  if (frameStyle != 0)
    s.SetTextWindow(left + 1, top + 1, right - 1, bottom - 1);
  else
    s.SetTextWindow(left, top, right, bottom);
}

void FrameWindow::Close() {
  ui_.screen.CloseWindow();
}

}  // namespace ui
