/*
 * Checks the text screen cell by cell, a cell being a character with its attribute byte, through
 * writes, boxes, windows, saved pages, cursor shapes and mode changes. Coordinates start at 1 with
 * the column first, while a snapshot is a flat list of 80 cells per row, so (col, row) is found at
 * (row - 1) * 80 + col - 1. Windows form a stack: CloseWindow undoes the latest OpenWindow, whose
 * saved area is charged to the memory budget until then. Toolkit errors arrive as ProgramExit,
 * which ToolkitError turns into a number. Cases that need an untouched screen build their own
 * HeadlessUi.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "platform/program_exit.h"
#include "support/headless.h"
#include "ui/frame_window.h"

namespace {

using platform::Cell;
using ui::Screen;

// A picture in which every cell differs from its neighbours in character and
// attribute, so that a cell put back in the wrong place shows.
void PaintPicture(Screen& s) {
  // One step right changes the character by 1 and the attribute by 7, one step down by 3 and 13,
  // each before wrapping. Attributes stay within 1 to 255 and characters within 33 to 122, so no
  // painted cell is a space.
  for (int row = 1; row <= s.ScreenLines(); ++row)
    for (int col = 1; col <= 80; ++col)
      s.WriteAttrAt(col, row, uint8_t((col * 7 + row * 13) % 255 + 1),
                    std::string(1, char('!' + (col + row * 3) % 90)));
}

// The toolkit error number a call ends the program with; -1 when it does
// not end it or ends it otherwise.
int ToolkitError(const std::function<void()>& call) {
  // Only ProgramExit is caught; an exception of another type passes through to the test.
  try {
    call();
  } catch (const platform::ProgramExit& e) {
    const std::string prefix = "WinTTT Error: ";
    // rfind with position 0 tests whether the text starts with the prefix. Both the code 203 and
    // the prefix must match before the rest is read as a number.
    if (e.Code() != 203 || e.Text().rfind(prefix, 0) != 0) return -1;
    return std::stoi(e.Text().substr(prefix.size()));
  }
  return -1;
}

class ScreenTest : public ::testing::Test {
 protected:
  test::HeadlessUi h;
  Screen& s = h.ui.screen;
};

TEST(ScreenBasics, MakeAttributeAndReplicate) {
  const struct {
    int f, b;
    uint8_t attr;
  } cases[] = {{7, 0, 7}, {15, 1, 31}, {0, 7, 112}, {14, 4, 78}, {15, 15, 255}, {4, 16, 4}};
  // The attribute is background * 16 + foreground: 14 on 4 gives 64 + 14 = 78. Background 16 would
  // add 256, which does not fit the byte, so only the foreground 4 is left.
  for (const auto& c : cases) EXPECT_EQ(ui::MakeAttribute(c.f, c.b), c.attr) << c.f << "," << c.b;
  EXPECT_EQ(ui::Replicate(0, 'x'), "");
  EXPECT_EQ(ui::Replicate(3, '-'), "---");
  EXPECT_EQ(ui::Replicate(255, '=').size(), 255u);
}

TEST_F(ScreenTest, WritesRunPastColumn80OntoTheNextRowAndLeaveTheCursor) {
  s.SetCursorPosition(10, 10);
  s.WriteAttrAt(79, 3, 0x1F, "abcd");
  EXPECT_EQ(s.At(79, 3), (Cell{'a', 0x1F}));
  EXPECT_EQ(s.At(80, 3), (Cell{'b', 0x1F}));
  // The text goes on at column 1 of the next row and is not cut at the edge, unlike ClearArea,
  // which stops at column 80.
  EXPECT_EQ(s.At(1, 4), (Cell{'c', 0x1F}));
  EXPECT_EQ(s.At(2, 4), (Cell{'d', 0x1F}));
  EXPECT_EQ(s.CursorColumn(), 10);
  EXPECT_EQ(s.CursorRow(), 10);

  // Empty texts must change no cell, neither written directly nor centred.
  auto before = s.Grid().Snapshot();
  s.WriteAttrAt(5, 5, 0x70, "");
  s.WriteCentred(1, 80, 5, 0, 7, "");
  EXPECT_EQ(s.Grid().Snapshot(), before);
}

TEST_F(ScreenTest, CharacterAndAttributeWritesKeepTheOtherHalf) {
  s.WriteAt(1, 2, 15, 1, "Hallo");
  // Replaces the "al" of "Hallo" and keeps the attribute 31 that WriteAt set, 1 * 16 + 15.
  s.WriteCharsAt(2, 2, "EL");
  EXPECT_EQ(s.Text(1, 2, 5), "HELlo");
  EXPECT_EQ(s.At(3, 2).attr, 31);

  s.SetAttributes(2, 2, 0x4E, 2);
  // Each byte of the string is the attribute of one cell, starting at column 4. The explicit
  // length 2 fixes how many bytes are taken.
  s.WriteAttributes(4, 2, std::string("\x01\x02", 2));
  EXPECT_EQ(s.Text(1, 2, 5), "HELlo");
  const uint8_t attrs[] = {31, 0x4E, 0x4E, 1, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.At(1 + i, 2).attr, attrs[i]) << i;

  // Covers columns 1 and 2 on rows 2 and 3, and changes colours only: the H stays, and column 3
  // keeps its 0x4E.
  s.ColourArea(1, 2, 2, 3, 0, 7);
  EXPECT_EQ(s.At(1, 2), (Cell{'H', 112}));
  EXPECT_EQ(s.At(2, 3), (Cell{' ', 112}));
  EXPECT_EQ(s.At(3, 2).attr, 0x4E);

  s.FillArea(10, 10, 12, 11, 14, 4, char(177));
  for (int row = 10; row <= 11; ++row)
    for (int col = 10; col <= 12; ++col) EXPECT_EQ(s.At(col, row), (Cell{177, 78}));
  // The first cell to the right of the filled area must still be in its initial state.
  EXPECT_EQ(s.At(13, 10), Cell{});
}

// The start is left + (width - length) / 2, never less than left. For "abc" in 10 to 19 that is 10
// + 7 / 2 = 13. For twelve characters the difference is -2, which would give 9 without the limit.
TEST_F(ScreenTest, WriteCentredStartsAtTheLeftWhenTheTextDoesNotFit) {
  const struct {
    int left, right;
    std::string text;
    int start;
  } cases[] = {
      {1, 80, "abcd", 39},           // 1 + (80-4) div 2
      {10, 19, "abc", 13},           // odd remainder goes to the right
      {10, 19, "abcdefghi", 10},     // one shorter than the span
      {10, 19, "abcdefghij", 10},    // as wide as the span
      {10, 19, "abcdefghijkl", 10},  // wider: from the left, past the right edge
  };
  for (const auto& c : cases) {
    // A fresh screen for each case, so the cell just left of the text can be compared with an
    // untouched one.
    test::HeadlessUi fresh;
    fresh.ui.screen.WriteCentred(c.left, c.right, 4, 15, 1, c.text);
    EXPECT_EQ(fresh.ui.screen.Text(c.start, 4, int(c.text.size())), c.text) << c.text;
    EXPECT_EQ(fresh.ui.screen.At(c.start - 1, 4), Cell{}) << c.text;
    EXPECT_EQ(fresh.ui.screen.At(c.start, 4).attr, 31) << c.text;
  }
}

TEST_F(ScreenTest, WritesInTheTextWindowAreRelativeToIt) {
  // The frame takes the outermost cells, so (1,1) of the text window is screen cell (21,6) and
  // (3,2) is (23,7).
  s.OpenWindow(20, 5, 40, 10, 15, 1, 1, "", true, false);
  s.WriteInWindow(1, 1, 14, 1, "ab");
  s.WriteCharsInWindow(3, 2, "cd");
  EXPECT_EQ(s.At(21, 6), (Cell{'a', 30}));
  EXPECT_EQ(s.Text(23, 7, 2), "cd");
  // Writing characters only keeps the colours the window was opened with, 15 on 1, which is 31.
  EXPECT_EQ(s.At(23, 7).attr, 31);
}

TEST_F(ScreenTest, ClearAreaStopsAtColumn80AndDrawsNothingUpsideDown) {
  PaintPicture(s);
  auto before = s.Grid().Snapshot();
  // Columns 81 to 90 do not exist. Written as one run in the flat grid they would land on columns
  // 1 to 10 of the following row, which is why rows 4 and 5 are compared there.
  s.ClearArea(75, 3, 90, 4, 7, 0);
  for (int col = 75; col <= 80; ++col) {
    EXPECT_EQ(s.At(col, 3), (Cell{' ', 7}));
    EXPECT_EQ(s.At(col, 4), (Cell{' ', 7}));
  }
  // Nothing ran onto the start of the following rows.
  for (int row = 4; row <= 5; ++row)
    for (int col = 1; col <= 10; ++col)
      EXPECT_EQ(s.At(col, row), before[std::size_t((row - 1) * 80 + col - 1)]) << col << "," << row;

  before = s.Grid().Snapshot();
  // The bottom row lies above the top row, so the area is empty and nothing may be drawn.
  s.ClearArea(1, 10, 80, 9, 7, 0);
  EXPECT_EQ(s.Grid().Snapshot(), before);
}

TEST_F(ScreenTest, BoxStylesDrawTheirFramesAndLeaveTheInterior) {
  // Style 0 frames with blanks, 1 with single and 2 with double lines. Style 3 has single
  // horizontals and double verticals, and 4 the reverse. The other two values, '*' and 177, are
  // themselves used as the frame character.
  const struct {
    int style;
    uint8_t tl, tr, bl, br, h, v;
  } cases[] = {
      {0, ' ', ' ', ' ', ' ', ' ', ' '},   {1, 218, 191, 192, 217, 196, 179},
      {2, 201, 187, 200, 188, 205, 186},   {3, 214, 183, 211, 189, 196, 186},
      {4, 213, 184, 212, 190, 205, 179},   {'*', '*', '*', '*', '*', '*', '*'},
      {177, 177, 177, 177, 177, 177, 177},
  };
  for (const auto& c : cases) {
    test::HeadlessUi fresh;
    Screen& t = fresh.ui.screen;
    // The background of 'x' in attribute 2 makes a box that touches its interior or the cells
    // beside it show up.
    t.FillArea(1, 1, 80, 25, 2, 0, 'x');
    t.DrawBox(5, 3, 10, 6, 15, 1, c.style);
    const std::string top = std::string(1, char(c.tl)) + std::string(4, char(c.h)) + char(c.tr);
    const std::string bottom = std::string(1, char(c.bl)) + std::string(4, char(c.h)) + char(c.br);
    EXPECT_EQ(t.Text(5, 3, 6), top) << c.style;
    EXPECT_EQ(t.Text(5, 6, 6), bottom) << c.style;
    for (int row = 4; row <= 5; ++row) {
      EXPECT_EQ(t.At(5, row), (Cell{c.v, 31})) << c.style;
      EXPECT_EQ(t.At(10, row), (Cell{c.v, 31})) << c.style;
      EXPECT_EQ(t.Text(6, row, 4), "xxxx") << c.style;
      EXPECT_EQ(t.At(6, row).attr, 2) << c.style;
    }
    EXPECT_EQ(t.At(11, 3), (Cell{'x', 2})) << c.style;

    // Drawn over the same rectangle: the filled box blanks the interior that DrawBox had left
    // alone and gives it attribute 4 * 16 + 14 = 78.
    t.DrawFilledBox(5, 3, 10, 6, 14, 4, c.style);
    for (int row = 4; row <= 5; ++row) EXPECT_EQ(t.Text(6, row, 4), "    ") << c.style;
    EXPECT_EQ(t.At(6, 4).attr, 78) << c.style;
  }
}

TEST_F(ScreenTest, ShadowColumnsStopAtTheRightEdge) {
  using Cells = std::set<std::pair<int, int>>;
  auto span = [](int from, int to, int row) {
    Cells out;
    for (int col = from; col <= to; ++col) out.insert({col, row});
    return out;
  };
  auto column = [](int col, int from, int to) {
    Cells out;
    for (int row = from; row <= to; ++row) out.insert({col, row});
    return out;
  };
  auto join = [](std::initializer_list<Cells> parts) {
    Cells out;
    for (const auto& p : parts) out.insert(p.begin(), p.end());
    return out;
  };
  // A window 70..right, rows 5..7.
  const struct {
    // The shadow lies one row below the window and in the two columns to its right, starting two
    // columns in and one row down. For right 76 it covers columns 72 to 78 on row 8, and columns
    // 77 and 78 on rows 6 and 7. Parts beyond column 80 are dropped, so right 80 keeps just the
    // bottom row.
    int right;
    Cells shaded;
  } cases[] = {
      {76, join({span(72, 77, 8), column(77, 6, 8), column(78, 6, 8)})},
      {78, join({span(72, 79, 8), column(79, 6, 8), column(80, 6, 8)})},
      {79, join({span(72, 80, 8), column(80, 6, 8)})},
      {80, span(72, 80, 8)},
  };
  for (const auto& c : cases) {
    test::HeadlessUi fresh;
    Screen& t = fresh.ui.screen;
    t.FillArea(1, 1, 80, 25, 14, 4, 'o');
    t.DrawShadow(70, 5, c.right, 7);
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        // A shaded cell keeps its character and foreground and loses its background: 78, which is
        // 14 on 4, becomes 14 on 0.
        const bool shaded = c.shaded.count({col, row}) > 0;
        EXPECT_EQ(t.At(col, row), (Cell{'o', uint8_t(shaded ? 14 : 78)}))
            << "right " << c.right << " at " << col << "," << row;
      }
  }
}

TEST_F(ScreenTest, TitleCodesPlaceTheTitle) {
  const std::string x43(43, 'x');
  const std::string y50(50, 'y');
  // M/ centres and R/ sets to the right, in either letter case; other titles start one column
  // after the corner. "Abc" centred in 10 to 39 starts at 10 + (30 - 3) / 2 = 23. With the cut to
  // 40 characters coming first, the code uses up two of them and 38 remain: set right in 1 to 79
  // they run from 40 to 77.
  const struct {
    int left, right;
    std::string title;
    int start;          // where the written text begins; 0: nothing written
    std::string shown;  // the text written there
  } cases[] = {
      {10, 39, "M/", 0, ""},
      {10, 39, "", 0, ""},
      {10, 39, "M/Abc", 23, "Abc"},
      {10, 39, "m/Abc", 23, "Abc"},
      {10, 39, "R/Abc", 35, "Abc"},  // ends two columns left of the corner
      {10, 39, "r/Abc", 35, "Abc"},
      {10, 39, "Hallo", 11, "Hallo"},
      {10, 39, "X/abc", 11, "X/abc"},
      {10, 39, "/Mabc", 11, "/Mabc"},
      // Cut to 40 before the code is looked at.
      {1, 79, "R/" + x43, 40, std::string(38, 'x')},
      {1, 79, "M/" + y50, 21, std::string(38, 'y')},
      {1, 79, std::string(50, 'z'), 2, std::string(40, 'z')},
  };
  for (const auto& c : cases) {
    test::HeadlessUi fresh;
    Screen& t = fresh.ui.screen;
    t.OpenWindow(c.left, 3, c.right, 8, 15, 1, 1, c.title, true, false);
    const int width = c.right - c.left + 1;
    // Builds the whole top border without a title and then lays the expected text over it, so
    // stray characters elsewhere in the border fail too.
    std::string expected = char(218) + std::string(std::size_t(width - 2), char(196)) + char(191);
    if (c.start > 0) expected.replace(std::size_t(c.start - c.left), c.shown.size(), c.shown);
    EXPECT_EQ(t.Text(c.left, 3, width), expected) << c.title;
    // Without a title, the attribute is checked on the first border cell after the corner instead.
    EXPECT_EQ(t.At(c.start > 0 ? c.start : c.left + 1, 3).attr, 31) << c.title;
  }
}

TEST_F(ScreenTest, ClosingAWindowGivesBackScreenCursorAndTextWindow) {
  PaintPicture(s);
  s.SetCursorPosition(5, 6);
  s.CursorHalf();
  const auto before = s.Grid().Snapshot();

  s.OpenWindow(10, 4, 40, 12, 15, 1, 2, "M/Eins", true, true);
  // A framed window's text window is its rectangle less one cell on every side: 10 to 40 becomes
  // 11 to 39, and rows 4 to 12 become 5 to 11.
  EXPECT_EQ(s.TextWindow().left, 11);
  EXPECT_EQ(s.TextWindow().bottom, 11);
  s.OpenWindow(60, 10, 78, 20, 0, 7, 0, "", true, true);
  EXPECT_EQ(s.TextWindow().left, 60);  // style 0: the whole rectangle
  EXPECT_EQ(s.TextWindow().bottom, 20);
  // Cursor position and visibility are changed inside the second window so that closing has
  // something to put back.
  s.SetCursorPosition(70, 15);
  s.CursorOff();
  s.WriteInWindow(1, 1, 0, 7, "drin");

  s.CloseWindow();
  // Closing the inner window brings back the text window of the outer one, not the full screen.
  EXPECT_EQ(s.TextWindow().left, 11);
  EXPECT_EQ(s.TextWindow().top, 5);
  EXPECT_EQ(s.TextWindow().right, 39);
  s.CloseWindow();
  EXPECT_EQ(s.Grid().Snapshot(), before);
  EXPECT_EQ(s.CursorColumn(), 5);
  EXPECT_EQ(s.CursorRow(), 6);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.CursorShapeLines(), ui::kCursorHalf);
  EXPECT_EQ(s.TextWindow().left, 1);
  EXPECT_EQ(s.TextWindow().bottom, 25);
  EXPECT_EQ(s.OpenWindows(), 0);
  // Closing both windows must also return everything their saved areas took from the budget.
  EXPECT_EQ(h.budget.Used(), 0u);
}

TEST_F(ScreenTest, AShadowedWindowAtTheRightEdgeRestoresNoCellOutsideIt) {
  // With its shadow the window would reach columns 81 and 82. In a flat grid, column 81 of row 5
  // is cell (1,6) and column 82 of row 10 is (2,11), the two cells written below. A saved area
  // that wrapped would overwrite them on closing.
  s.OpenWindow(70, 5, 80, 10, 15, 1, 1, "", true, true);
  // Drawn while the window is open, where a wrapped saved area would reach.
  s.WriteAt(1, 6, 7, 0, "Z");
  s.WriteAt(2, 11, 7, 0, "Y");
  s.CloseWindow();
  EXPECT_EQ(s.At(1, 6).ch, 'Z');
  EXPECT_EQ(s.At(2, 11).ch, 'Y');
  EXPECT_EQ(s.At(80, 5), Cell{});
}

TEST_F(ScreenTest, TheThirtyFirstWindowEndsTheProgram) {
  for (int i = 0; i < Screen::kMaxWindows; ++i) s.OpenWindow(1, 1, 10, 5, 7, 0, 1, "", true, false);
  // The error text appears at the cursor, so a known row is chosen to look for it.
  s.SetCursorPosition(1, 20);
  EXPECT_EQ(ToolkitError([&] { s.OpenWindow(1, 1, 10, 5, 7, 0, 1, "", true, false); }), 4);
  EXPECT_EQ(test::Row(s, 20), "WinTTT Error: 4");
  // The refused window must not be counted, and the limit itself is pinned to 30.
  EXPECT_EQ(s.OpenWindows(), 30);
}

TEST_F(ScreenTest, ClosingWithNoWindowOpenIsError6) {
  EXPECT_EQ(ToolkitError([&] { s.CloseWindow(); }), 6);
}

// Window areas and pages are charged and given back; a full budget never
// refuses them (a message that the memory is full needs a window), it only
// leaves nothing free for anything else while they are open.
TEST(ScreenBudget, WindowAreasAndPagesAreChargedGivenBackAndNeverRefused) {
  // A 10 x 10 window costs its 19-byte entry and 200 bytes of saved area.
  test::HeadlessUi h(25, true, 4 * 219 + 218);
  // The limit of 1094 bytes is one short of the 1095 that five of these windows cost, so the fifth
  // is the first that does not fit.
  Screen& s = h.ui.screen;
  for (int i = 0; i < 4; ++i) s.OpenWindow(1, 1, 10, 10, 7, 0, 1, "", true, false);
  EXPECT_EQ(h.budget.Used(), 4u * 219u);
  // -1 means that no toolkit error was raised: the window opens although it takes the budget over
  // its limit.
  EXPECT_EQ(ToolkitError([&] { s.OpenWindow(1, 1, 10, 10, 7, 0, 1, "", true, false); }), -1);
  EXPECT_EQ(h.budget.Used(), 5u * 219u);
  // Free memory must read as 0 while the budget is overdrawn, not as a negative amount wrapped
  // round to a huge number.
  EXPECT_EQ(h.budget.FreeBytes(), 0u);
  EXPECT_FALSE(h.budget.Reserve(1));
  // The shadow makes the area 12 x 11.
  s.CloseWindow();
  s.CloseWindow();
  s.CloseWindow();
  EXPECT_EQ(h.budget.Used(), 2u * 219u);
  s.OpenWindow(1, 1, 10, 10, 7, 0, 1, "", true, true);
  // The two windows left cost 438 bytes and the shadowed one 19 + 264 = 283, which makes 721.
  EXPECT_EQ(h.budget.Used(), 2u * 219u + 19u + 12u * 11u * 2u);

  test::HeadlessUi one(25, true, Screen::kPageBytes + 100);
  one.ui.screen.SaveScreenPage(1);
  one.ui.screen.SaveScreenPage(1);  // saving again reuses the page
  EXPECT_EQ(one.budget.Used(), std::size_t(Screen::kPageBytes));
  // Only 100 bytes are left for the second page, yet it is saved and charged in full.
  EXPECT_EQ(ToolkitError([&] { one.ui.screen.SaveScreenPage(2); }), -1);
  EXPECT_EQ(one.budget.Used(), 2u * Screen::kPageBytes);
  one.ui.screen.DisposeScreenPage(1);
  one.ui.screen.DisposeScreenPage(2);
  EXPECT_EQ(one.budget.Used(), 0u);
}

TEST_F(ScreenTest, PageErrors) {
  // Saved first so that the failing calls below have a valid page they could damage.
  s.SaveScreenPage(1);
  const struct {
    const char* what;
    std::function<void(Screen&)> call;
    // Error 1 is a page number out of range, 2 restoring a page that was not saved, and 3
    // disposing of one. The range is tested first: page 11 is not saved either, yet it gives 1.
    int error;
  } cases[] = {
      {"save 11", [](Screen& t) { t.SaveScreenPage(11); }, 1},
      {"save 0", [](Screen& t) { t.SaveScreenPage(0); }, 1},
      {"restore 11", [](Screen& t) { t.RestoreScreenPage(11); }, 1},
      {"part 11", [](Screen& t) { t.RestoreScreenPart(11, 1, 1, 2, 2, 1, 1); }, 1},
      {"dispose 11", [](Screen& t) { t.DisposeScreenPage(11); }, 1},
      {"restore unsaved", [](Screen& t) { t.RestoreScreenPage(2); }, 2},
      {"part unsaved", [](Screen& t) { t.RestoreScreenPart(2, 1, 1, 2, 2, 1, 1); }, 2},
      {"slide unsaved", [](Screen& t) { t.SlideRestoreScreenPage(2, 1); }, 2},
      {"dispose unsaved", [](Screen& t) { t.DisposeScreenPage(2); }, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(ToolkitError([&] { c.call(s); }), c.error) << c.what;
  // Page 1 is untouched by all of that and can go.
  s.DisposeScreenPage(1);
  EXPECT_FALSE(s.PageSaved(1));
  // A page can be disposed of once; after that its number counts as not saved.
  EXPECT_EQ(ToolkitError([&] { s.DisposeScreenPage(1); }), 3);
}

TEST_F(ScreenTest, PagesAndPartsComeBackExactly) {
  PaintPicture(s);
  const auto picture = s.Grid().Snapshot();
  s.SaveScreenPage(3);
  s.ClearArea(1, 1, 80, 25, 7, 0);
  // Copies columns 5 to 7 of rows 6 and 7 from the page to (50,20). In the flat snapshot, row 6
  // starts at 5 * 80 and column 5 is offset 4.
  s.RestoreScreenPart(3, 5, 6, 7, 7, 50, 20);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(s.At(50 + col, 20 + row), picture[std::size_t((5 + row) * 80 + 4 + col)]);
  // The cells on either side of the three copied columns must stay blank.
  EXPECT_EQ(s.At(49, 20), (Cell{' ', 7}));
  EXPECT_EQ(s.At(53, 20), (Cell{' ', 7}));
  s.RestoreScreenPage(3);
  EXPECT_EQ(s.Grid().Snapshot(), picture);
}

TEST_F(ScreenTest, SlidingAPageBackStartsAtItsEdgeAndEndsExact) {
  // way -> what the first step shows: (screen cell, page cell) pairs that
  // must agree, and a cell that is still blank.
  struct Probe {
    // The cell at (col, row) on the screen is compared with the cell at (pageCol, pageRow) of the
    // saved picture.
    int col, row, pageCol, pageRow;
  };
  const struct {
    int way;
    std::vector<Probe> shown;
    Probe blank;  // pageCol/pageRow unused
    // The least number of frames expected: one per row for the vertical ways, one per column for
    // the horizontal ones.
    std::size_t steps;
  } cases[] = {
      // Rising from the bottom edge: page row 1 on screen row 25.
      {1, {{1, 25, 1, 1}, {80, 25, 80, 1}}, {1, 24, 0, 0}, 25},
      // Coming down from the top edge: page row 25 on screen row 1.
      {2, {{1, 1, 1, 25}, {80, 1, 80, 25}}, {1, 2, 0, 0}, 25},
      // In from the right edge: page column 1 in screen column 80.
      {3, {{80, 1, 1, 1}, {80, 25, 1, 25}}, {79, 1, 0, 0}, 80},
      // In from the left edge: page column 80 in screen column 1.
      {4, {{1, 1, 80, 1}, {1, 25, 80, 25}}, {2, 1, 0, 0}, 80},
  };
  for (const auto& c : cases) {
    test::HeadlessUi fresh;
    Screen& t = fresh.ui.screen;
    PaintPicture(t);
    const auto picture = t.Grid().Snapshot();
    t.SaveScreenPage(10);
    t.ClearArea(1, 1, 80, 25, 7, 0);
    // Recording starts after the screen is cleared, so the first frame is the first step of the
    // slide.
    fresh.RecordFrames();
    t.SlideRestoreScreenPage(10, c.way);
    ASSERT_GE(fresh.frames.size(), c.steps) << c.way;
    const test::Frame& first = fresh.frames.front();
    for (const Probe& p : c.shown)
      EXPECT_EQ(first.At(p.col, p.row), picture[std::size_t((p.pageRow - 1) * 80 + p.pageCol - 1)])
          << "way " << c.way << " at " << p.col << "," << p.row;
    EXPECT_EQ(first.At(c.blank.col, c.blank.row), (Cell{' ', 7})) << c.way;
    EXPECT_EQ(t.Grid().Snapshot(), picture) << c.way;
    // The last frame shown must be complete as well, not just the grid after the call.
    EXPECT_EQ(fresh.frames.back().cells, picture) << c.way;
  }
}

TEST(ScreenCursor, ShapesOfTheAdapterClass) {
  const struct {
    bool colours;
    // A pointer to the member function that sets the shape, so one loop can run the four setters
    // on both adapter classes.
    void (Screen::*set)();
    ui::CursorLines lines;
    bool visible;
  } cases[] = {
      {true, &Screen::CursorNormal, {6, 7}, true},    {true, &Screen::CursorHalf, {5, 7}, true},
      {true, &Screen::CursorFull, {0, 7}, true},      {true, &Screen::CursorOff, {16, 0}, false},
      {false, &Screen::CursorNormal, {13, 14}, true}, {false, &Screen::CursorHalf, {9, 14}, true},
      {false, &Screen::CursorFull, {0, 14}, true},    {false, &Screen::CursorOff, {16, 0}, false},
  };
  for (const auto& c : cases) {
    test::HeadlessUi h(25, c.colours);
    Screen& s = h.ui.screen;
    // Starting from a hidden cursor makes each visible shape prove that its setter also turns the
    // cursor back on.
    s.CursorOff();
    (s.*c.set)();
    s.SetCursorPosition(12, 7);
    auto state = s.GetCursor();
    // The line numbers depend on the adapter: the full cursor is 0 to 7 with colours and 0 to 14
    // without. The hidden one is {16, 0} on both.
    EXPECT_EQ(state.lines, c.lines);
    EXPECT_EQ(state.column, 12);
    EXPECT_EQ(state.row, 7);
    EXPECT_EQ(s.CursorVisible(), c.visible);
    s.Flush();
    EXPECT_EQ(s.Grid().cursorShape, !c.visible           ? platform::CursorShape::Hidden
                                    : c.lines.start == 0 ? platform::CursorShape::Block
                                                         : platform::CursorShape::Underline);
  }
}

TEST(ScreenLines, TallModeFollowsTheTerminal) {
  // With colours the largest mode that fits is taken: 50 lines from 50 rows up, 43 from 43 to 49,
  // otherwise it stays at 25. Without colours it stays at 25 even on 50 rows.
  const struct {
    int terminalRows;
    bool colours;
    int tall;
  } cases[] = {{60, true, 50}, {50, true, 50}, {49, true, 43}, {43, true, 43},
               {42, true, 25}, {25, true, 25}, {50, false, 25}};
  for (const auto& c : cases) {
    test::HeadlessUi h(c.terminalRows, c.colours);
    Screen& s = h.ui.screen;
    EXPECT_EQ(s.ScreenLines(), 25);
    EXPECT_FALSE(s.StartedTall());
    s.CursorOff();
    // Cursor and text are set to values that a mode change has to reset, so a toggle without
    // effect can be told from a real one.
    s.SetCursorPosition(10, 10);
    s.WriteAt(1, 1, 15, 1, "alt");
    s.ToggleScreenLines();
    EXPECT_EQ(s.ScreenLines(), c.tall) << c.terminalRows;
    EXPECT_EQ(s.CountScreenLines(), c.tall);
    if (c.tall != 25) {
      // A real change clears the screen, puts the cursor at (1,1) and widens the text window to
      // the new height, but a hidden cursor stays hidden.
      EXPECT_EQ(s.CursorColumn(), 1);
      EXPECT_EQ(s.CursorRow(), 1);
      EXPECT_FALSE(s.CursorVisible());
      EXPECT_EQ(s.TextWindow().bottom, c.tall);
      EXPECT_EQ(s.At(1, 1), (Cell{' ', 7}));
      s.ToggleScreenLines();
      EXPECT_EQ(s.ScreenLines(), 25);
    } else {
      EXPECT_EQ(test::Row(s, 1), "alt");  // nothing happened
    }
  }
}

TEST_F(ScreenTest, ReadsAreRelativeToTheTextWindowAndMoveTheCursor) {
  s.OpenWindow(10, 5, 30, 10, 14, 1, 1, "", true, false);
  s.WriteInWindow(2, 3, 14, 4, "ab  c  ");
  EXPECT_EQ(s.ReadScreenChar(2, 3), 'a');
  // The text window starts at (11,6), so reading at (2,3) leaves the cursor on screen cell (12,8).
  EXPECT_EQ(s.CursorColumn(), 12);
  EXPECT_EQ(s.CursorRow(), 8);
  EXPECT_EQ(s.ReadScreenAttr(3, 3), 0x4E);
  // Trailing blanks are cut off and those between the letters kept; a blank stretch therefore
  // reads as an empty string.
  EXPECT_EQ(s.ReadScreenText(2, 3, 7), "ab  c");
  EXPECT_EQ(s.ReadScreenText(1, 1, 10), "");
  EXPECT_EQ(s.CursorColumn(), 11);
  EXPECT_EQ(s.CursorRow(), 6);
}

TEST(FrameWindowTest, ColoursTitleOpenRedrawClose) {
  test::HeadlessUi mono(25, false);
  ui::FrameWindow grey(mono.ui);
  grey.SetColours(14, 4);
  // Without colours the requested 14 on 4 is replaced by 7 on 0.
  EXPECT_EQ(grey.foreground, 7);
  EXPECT_EQ(grey.background, 0);

  test::HeadlessUi h;
  Screen& s = h.ui.screen;
  PaintPicture(s);
  const auto before = s.Grid().Snapshot();
  ui::FrameWindow w(h.ui);
  w.SetTitle(std::string(45, 't'));
  EXPECT_EQ(w.title.size(), 40u);
  w.Open(5, 3, 30, 9, 14, 4, 2, "M/Box", true, true);
  EXPECT_EQ(w.foreground, 14);
  EXPECT_EQ(w.background, 4);
  const auto opened = s.Grid().Snapshot();
  // The title given to Open replaces the one set before. Centred in 5 to 30 it starts at 5 + (26 -
  // 3) / 2 = 16.
  EXPECT_EQ(s.Text(16, 3, 3), "Box");

  // Drawn over, then drawn again in place: the same window, nothing saved.
  s.FillArea(1, 1, 40, 12, 7, 0, '#');
  // Takes the text window away from the frame, so Redraw has to set it again along with the
  // picture.
  s.SetFullTextWindow();
  w.Redraw();
  for (int row = 3; row <= 9; ++row)
    for (int col = 5; col <= 30; ++col)
      EXPECT_EQ(s.At(col, row), opened[std::size_t((row - 1) * 80 + col - 1)]) << col << "," << row;
  EXPECT_EQ(s.TextWindow().left, 6);
  EXPECT_EQ(s.TextWindow().bottom, 8);
  // Redraw must not push a second window, or Close would bring back the '#' filling instead of the
  // first picture.
  EXPECT_EQ(s.OpenWindows(), 1);

  w.Close();
  for (int row = 3; row <= 10; ++row)
    for (int col = 5; col <= 32; ++col)
      EXPECT_EQ(s.At(col, row), before[std::size_t((row - 1) * 80 + col - 1)]) << col << "," << row;
  // Close restores only the window and its shadow, columns 5 to 32 and rows 3 to 10; the filling
  // outside them stays.
  EXPECT_EQ(s.At(1, 1).ch, '#');
  EXPECT_EQ(s.OpenWindows(), 0);
}

}  // namespace
