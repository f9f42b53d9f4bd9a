#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/headless.h"
#include "support/message_boxes.h"

namespace {

using platform::InputExhausted;

std::string Cells(const ui::Screen& s, int col, int row, int n) {
  return platform::Cp437ToUtf8(s.Text(col, row, n));
}

TEST(FrameWindow, MonochromeScreenGetsGreyOnBlack) {
  for (bool colours : {true, false}) {
    test::HeadlessUi h(25, colours);
    ui::FrameWindow w(h.ui);
    w.Init(10, 5, 30, 10, 14, 4, 2, "Titel", true, false);
    EXPECT_EQ(w.foreground, colours ? 14 : 7);
    EXPECT_EQ(w.background, colours ? 4 : 0);
  }
}

TEST(FrameWindow, TitleIsCutToFortyCharacters) {
  test::HeadlessUi h;
  ui::FrameWindow w(h.ui);
  w.SetTitle(std::string(50, 'x'));
  EXPECT_EQ(w.title.size(), 40u);
}

TEST(FrameWindow, OpenCloseAndRedrawInPlace) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  ui::FrameWindow w(h.ui);
  w.Open(10, 5, 30, 10, 15, 1, 2, "M/Mitte", true, true);
  EXPECT_EQ(s.OpenWindows(), 1);
  EXPECT_EQ(Cells(s, 10, 5, 21), "╔═══════Mitte═══════╗");
  EXPECT_EQ(s.At(11, 6).attr, ui::MakeAttribute(15, 1));
  EXPECT_EQ(s.At(31, 6).attr, 0x07 & 15);  // shadow: old foreground on black

  // Scribble inside, then redraw: the box is whole again, no second window.
  s.WriteAt(12, 7, 4, 2, "xyz");
  s.SetFullTextWindow();
  w.Redraw();
  EXPECT_EQ(s.OpenWindows(), 1);
  EXPECT_EQ(Cells(s, 12, 7, 3), "   ");
  EXPECT_EQ(s.At(12, 7).attr, ui::MakeAttribute(15, 1));
  EXPECT_EQ(s.TextWindow().left, 11);
  EXPECT_EQ(s.TextWindow().bottom, 9);

  w.Close();
  EXPECT_EQ(s.OpenWindows(), 0);
  EXPECT_EQ(Cells(s, 10, 5, 21), std::string(21, ' '));
}

// Tell leaves its box on screen while it waits; the test ends the wait by
// running out of input and looks at the screen then.
void ShowWaiting(ui::MessageBox& box, std::string_view text) {
  EXPECT_THROW(box.Tell(text), InputExhausted);
}

TEST(MessageBox, TellGeometryOnTwentyFiveRows) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  ui::MessageBox box(h.ui);
  box.Init(15, 1, 1, 1, true, true);
  ShowWaiting(box, "Test");
  EXPECT_EQ(box.LineCount(), 3);
  EXPECT_EQ(box.top, 11);
  EXPECT_EQ(box.bottom, 15);
  EXPECT_EQ(box.left, 36);
  EXPECT_EQ(box.right, 43);
  EXPECT_EQ(Cells(s, 36, 11, 8), "┌──────┐");
  EXPECT_EQ(Cells(s, 36, 12, 8), "│ Test │");
  EXPECT_EQ(Cells(s, 36, 13, 8), "│      │");
  EXPECT_EQ(Cells(s, 36, 14, 8), "│  OK  │");
  EXPECT_EQ(Cells(s, 36, 15, 8), "└──────┘");
  EXPECT_EQ(s.At(38, 14).attr, ui::MakeAttribute(15, 0));
  EXPECT_EQ(s.At(37, 12).attr, ui::MakeAttribute(15, 1));
}

TEST(MessageBox, WidthDecidesTheColumns) {
  struct Case {
    int textLength, left, right;
  };
  // Width = text + 2 margins; odd widths get the extra column on the right,
  // and a box that would end on column 79 reaches 80.
  const Case cases[] = {{4, 36, 43}, {5, 36, 44}, {74, 1, 78}, {75, 1, 80}, {76, 1, 80}};
  for (const Case& c : cases) {
    test::HeadlessUi h;
    ui::MessageBox box(h.ui);
    box.Init(15, 1, 1, 1, true, false);
    std::string text(std::size_t(c.textLength), 'a');
    text.back() = 'z';
    ShowWaiting(box, text);
    EXPECT_EQ(box.left, c.left) << c.textLength;
    EXPECT_EQ(box.right, c.right) << c.textLength;
    // The whole text stands inside the frame.
    EXPECT_EQ(h.ui.screen.Text(box.left + 1, 12, box.right - box.left - 1).find(text) !=
                  std::string::npos,
              true)
        << c.textLength;
  }
}

TEST(MessageBox, SemicolonLinesKeepTheirRowButAreNotShown) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  ui::MessageBox box(h.ui);
  box.Init(15, 1, 1, 1, true, false);
  box.SetLine(0, "Eins");
  box.SetLine(1, ";Zwei");
  box.SetLine(2, "Drei");
  ShowWaiting(box, "");
  EXPECT_EQ(box.LineCount(), 5);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.bottom, 16);
  EXPECT_EQ(box.Width(), 7);  // the hidden line still counts
  EXPECT_EQ(Cells(s, box.left, 11, 9), "│ Eins  │");
  EXPECT_EQ(Cells(s, box.left, 12, 9), "│       │");
  EXPECT_EQ(Cells(s, box.left, 13, 9), "│ Drei  │");
  EXPECT_EQ(Cells(s, box.left, 15, 9), "│  OK   │");
}

TEST(MessageBox, SettingLineZeroEmptiesTheOthers) {
  test::HeadlessUi h;
  ui::TextBox box(h.ui);
  box.Init(15, 1, 1, 1, true, false);
  box.SetLine(0, "a");
  box.SetLine(1, "b");
  box.SetLine(0, "ccc");
  EXPECT_EQ(box.LineCount(), 1);
  EXPECT_EQ(box.Width(), 5);
  box.SetLine(1, std::string(100, 'x'));
  EXPECT_EQ(box.Line(1).size(), 79u);
}

TEST(MessageBox, LeftAlignedLinesStartAfterTheMargin) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  ui::TextBox box(h.ui);
  box.Init(15, 1, 1, 2, false, false);
  box.SetLine(0, "lang lang");
  box.SetLine(1, "kurz");
  box.Show();
  EXPECT_EQ(box.Width(), 13);
  EXPECT_EQ(Cells(s, box.left, box.top + 1, 15), "│  lang lang  │");
  EXPECT_EQ(Cells(s, box.left, box.top + 2, 15), "│  kurz       │");
  box.Hide();
}

// A derived box that asks for more room is centred by its own size.
class WideBox : public ui::MessageBox {
 public:
  using MessageBox::MessageBox;
  int Width() const override { return 40; }
};

TEST(MessageBox, DerivedBoxesSizeThemselves) {
  test::HeadlessUi h;
  WideBox box(h.ui);
  box.Init(15, 1, 1, 1, true, false);
  box.Show("Hallo");
  EXPECT_EQ(box.left, 19);
  EXPECT_EQ(box.right, 60);
  EXPECT_EQ(box.bottom - box.top, 4);
  EXPECT_EQ(Cells(h.ui.screen, 37, 12, 5), "Hallo");
  box.Hide();
}

TEST(MessageBox, TellRestoresScreenAndCursor) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  s.WriteAt(1, 12, 7, 0, std::string(80, '.'));
  s.CursorNormal();
  h.terminal.PushKey(13);
  ui::MessageBox box(h.ui);
  box.Init(15, 1, 1, 1, true, true);
  box.Tell("Gespeichert");
  EXPECT_EQ(s.RowText(12), std::string(80, '.'));
  EXPECT_EQ(s.OpenWindows(), 0);
  EXPECT_TRUE(s.CursorVisible());

  // A hidden cursor stays hidden.
  s.CursorOff();
  h.terminal.PushKey(' ', true);
  box.Tell("Nochmal");
  EXPECT_FALSE(s.CursorVisible());
}

// The tests' recorder stands in for the user: each box is kept with its shown
// lines and answered once it is on the screen; no key is taken, and the
// screen is as before. Without the recorder the boxes wait for a key again.
TEST(MessageBox, AnAnswerStandsInForTheUser) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  s.WriteAt(1, 12, 7, 0, std::string(80, '.'));
  h.terminal.PushKey('x', true);
  {
    test::MessageBoxes told(h.ui);
    int shown = 0;
    told.whileShown = [&](const ui::MessageBox& box) {
      ++shown;
      EXPECT_EQ(s.OpenWindows(), 1);
      EXPECT_EQ(Cells(s, (2 * box.left + box.Width()) / 2 - 1, box.bottom - 1, 4), " OK ");
    };
    h.ui.dialogs.messageBox.Tell("Gespeichert");
    ui::MessageBox box(h.ui);
    box.Init(15, 1, 1, 1, true, false);
    box.SetLine(0, "Eins");
    box.SetLine(1, ";Zwei");
    box.SetLine(2, "Drei");
    box.Tell();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(told.Texts(), (std::vector<std::string>{"Gespeichert", "Eins | Drei"}));
    EXPECT_TRUE(told.Told("Drei"));
    EXPECT_FALSE(told.Told("Zwei"));
  }
  EXPECT_EQ(s.RowText(12), std::string(80, '.'));
  EXPECT_EQ(s.OpenWindows(), 0);
  EXPECT_EQ(h.ui.keyboard.GetKey(), 'x');
  EXPECT_THROW(h.ui.dialogs.messageBox.Tell("Wieder"), InputExhausted);
}

TEST(MessageBox, TallScreenCentresVertically) {
  test::HeadlessUi h(50);
  auto& s = h.ui.screen;
  if (s.TallRows() != 50) GTEST_SKIP() << "no tall mode";
  s.ToggleScreenLines();
  ASSERT_EQ(s.ScreenLines(), 50);
  ui::MessageBox box(h.ui);
  box.Init(15, 1, 1, 1, true, false);
  ShowWaiting(box, "x");
  EXPECT_EQ(box.top, 25 - 2);
  EXPECT_EQ(box.bottom, 27);
}

}  // namespace
