/*
 * Drives the special-character table and the ASCII table with scripted keys and mouse events on a
 * headless screen, then checks the result, the drawn cells and the state left behind. Keys, Pause
 * and While only queue input. Nothing runs until GetKey or PickAsciiCharacter reads the queue, so
 * the checks handed to While run inside that later call. A test therefore has to script a way out
 * of the table before it makes the call, or the read ends in InputExhausted. The picker state
 * lives in the fixture's ui and carries over from one run to the next within a test.
 */
#include "ui/pickers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/headless.h"
#include "ui/keys.h"

namespace {

using platform::InputExhausted;
using ui::KeyCode;
namespace key = ui::key;

// Both click codes lie above 255, so they cannot collide with the key codes that Keys pushes as a
// single byte.
constexpr int kClick = 1000;       // a left click (press and release)
constexpr int kRightClick = 1001;  // a right click
// A character typed rather than a command key of the same code.
constexpr int Typed(int code) {
  // Keys takes the 2000 off again: Typed(65) is 2065 and is pushed as byte 65 with the second
  // argument of PushKey set.
  return 2000 + code;
}
std::vector<int> Repeat(int n, int code, std::vector<int> tail) {
  // Repeat(25, key::kRight, {key::kEnter}) gives 25 moves followed by one Enter, 26 codes in all.
  std::vector<int> keys(std::size_t(n), code);
  keys.insert(keys.end(), tail.begin(), tail.end());
  return keys;
}

class Pickers : public ::testing::Test {
 protected:
  test::HeadlessUi h;
  // Both references point into h, so h must stay declared before them: members are built in
  // declaration order.
  ui::Ui& ui = h.ui;
  ui::PickerState& st = h.ui.pickers;

  void Keys(const std::vector<int>& codes) {
    for (int c : codes) {
      // Clicks need their own branch: the plain cast at the end would turn 1000 into key code 232.
      if (c == kClick || c == kRightClick) {
        const uint8_t button = c == kClick ? 1 : 2;
        h.terminal.PushMouseButton(button, true);
        h.terminal.PushMouseButton(button, false);
      } else if (c >= 2000) {
        h.terminal.PushKey(uint8_t(c - 2000), true);
      } else {
        h.terminal.PushKey(uint8_t(c));
      }
    }
  }
  // f runs once the picker has taken every key scripted before and waits.
  void While(std::function<void()> f) {
    Pause();
    h.terminal.PushAction(std::move(f));
  }
  // Keys after a pause are not read ahead (a message box empties the
  // keyboard buffer when it closes).
  void Pause() { h.terminal.PushIdle(1); }
  std::string Row(int row) const { return test::Row(ui.screen, row); }
  // The cells are converted from CP437 to UTF-8 so that expected strings can be written as they
  // look; n counts cells, not the bytes of the returned text.
  std::string Cells(int col, int row, int n) const {
    return platform::Cp437ToUtf8(ui.screen.Text(col, row, n));
  }
};

// --- Special characters ---------------------------------------------------

TEST_F(Pickers, SpecialCharacterChoices) {
  // Columns run from 0 to 18 and the rows are 0 and 1; results are CP437 codes, such as 132 for ä.
  // In the mouse case two moves right reach column 2, down reaches row 1 and left goes back to
  // column 1, which holds ô, code 147. A cancelled run gives 0 and leaves the cursor at the cell
  // it had before, whatever moves came first.
  const struct {
    const char* name;
    std::vector<int> keys;
    int result;
    int column, row;  // the cell the next Ctrl-S opens on
  } cases[] = {
      {"first cell", {key::kEnter}, 132, 0, 0},
      {"right x3, down",
       {key::kRight, key::kRight, key::kRight, key::kDown, key::kEnter},
       162,
       3,
       1},
      {"Tab moves right", {key::kTab, key::kTab, key::kEnter}, 133, 2, 0},
      {"not beyond the last column", Repeat(25, key::kRight, {key::kEnter}), 173, 18, 0},
      {"not before the first column", {key::kLeft, key::kDown, key::kEnter}, 148, 0, 1},
      {"up and down only switch rows",
       {key::kDown, key::kDown, key::kUp, key::kUp, key::kRight, key::kEnter},
       131,
       1,
       0},
      {"mouse moves and the left button",
       {key::kMouseRight, key::kMouseRight, key::kMouseDown, key::kMouseLeft, kClick},
       147,
       1,
       1},
      {"ESC", {key::kRight, key::kDown, key::kEsc}, 0, 0, 0},
      {"the right button", {key::kRight, kRightClick}, 0, 0, 0},
      {"typed characters choose nothing",
       {Typed(key::kRight), Typed(key::kDown), key::kRight, key::kEnter},
       131,
       1,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last choice outlives a run, so without this reset a case would start on the cell chosen
    // by the case before it.
    st.specialCursor = {};
    // The table opens and closes inside GetKey, which hands out the chosen code as if it had been
    // typed.
    h.terminal.PushKey(key::Ctrl('S'));
    Keys(c.keys);
    EXPECT_EQ(ui.keyboard.GetKey(), c.result);
    // This holds for the cancelled runs too: their 0 also counts as a literal key.
    EXPECT_TRUE(ui.keyboard.LastKeyLiteral());
    EXPECT_EQ(st.specialCursor.column, c.column);
    EXPECT_EQ(st.specialCursor.row, c.row);
    // The window and the saved message row must both be given back, whether the table was left by
    // a choice or by cancelling.
    EXPECT_EQ(ui.screen.OpenWindows(), 0);
    EXPECT_EQ(ui.dialogs.messageLine.SavedRows(), 0);
  }
}

TEST_F(Pickers, SpecialTableOpensOnTheLastChoiceAndESCKeepsIt) {
  Keys({key::Ctrl('S'), key::kRight, key::kRight, key::kRight, key::kDown, key::kEnter});
  EXPECT_EQ(ui.keyboard.GetKey(), 162);  // ó
  // The next run opens on ó: the highlight is there before any key.
  Keys({key::Ctrl('S')});
  While([&] {
    // Column 3 stands at screen column 23 + 2 * 3 = 29, and the lower row of characters on screen
    // row 11.
    EXPECT_EQ(Cells(28, 11, 3), " ó ");
    EXPECT_EQ(ui.screen.At(29, 11).attr, ui::MakeAttribute(15, 0));
    // The lower row has its marker underneath, on row 12; for the upper row it stands above, on
    // row 8.
    EXPECT_EQ(Cells(29, 12, 1), "↑");
  });
  // The moves reach column 4 of the upper row and ESC then drops them, so the run after this one
  // must open on ó again.
  Keys({key::kRight, key::kUp, key::kEsc});
  EXPECT_EQ(ui.keyboard.GetKey(), 0);
  Keys({key::Ctrl('S'), key::kEnter});
  EXPECT_EQ(ui.keyboard.GetKey(), 162);
}

TEST_F(Pickers, SpecialTableScreen) {
  // Taken before the table puts its hint on row 25, to compare with once the table is closed.
  const std::string before = Row(25);
  Keys({key::Ctrl('S')});
  While([&] {
    // The window from (20,7) to (62,16); its interior starts at (21,8).
    EXPECT_EQ(Cells(20, 7, 15), "┌Sonderzeichen─");
    EXPECT_EQ(Cells(62, 16, 1), "┘");
    EXPECT_EQ(Cells(21, 9, 40), "  ä â à á å Ä Å æ Æ ë ê è é É ï î ì í ¡ ");
    EXPECT_EQ(Cells(21, 11, 40), "  ö ô ò ó φ Ö ü û ù ú Ü ç Ç ñ Ñ ÿ ¢ ß ¿ ");
    // Compared as a raw byte, which pins the cell to code 237 and not just to the letter it
    // converts to.
    EXPECT_EQ(uint8_t(ui.screen.Text(31, 11, 1)[0]), 237);
    EXPECT_EQ(Cells(22, 8, 3), " ↓ ");  // above the current column
    EXPECT_EQ(ui.screen.At(23, 9).attr, ui::MakeAttribute(15, 0));
    // This is the cell next to the highlight, which must keep the plain dialog colours.
    EXPECT_EQ(ui.screen.At(25, 9).attr,
              ui::MakeAttribute(ui.colours.dialogFg, ui.colours.dialogBg));
    EXPECT_EQ(Cells(23, 14, 20), " Enter = Übernehmen ");
    EXPECT_EQ(Cells(45, 14, 14), " ESC = Zurück ");
    EXPECT_EQ(ui.screen.At(23, 14).attr, ui::MakeAttribute(0, 7));
    EXPECT_NE(Row(25).find("Sonderzeichentabelle          ║ ↑↓←→ Auswählen │ Enter "
                           "Übernehmen │ ESC Zurück"),
              std::string::npos)
        << Row(25);
    EXPECT_FALSE(ui.screen.CursorVisible());
  });
  Keys({key::kDown});
  While([&] {
    // Changing rows has to erase the old marker as well as draw the new one.
    EXPECT_EQ(Cells(22, 8, 3), "   ");
    EXPECT_EQ(Cells(22, 11, 3), " ö ");
    EXPECT_EQ(Cells(22, 12, 3), " ↑ ");
  });
  Keys({key::kEsc});
  EXPECT_EQ(ui.keyboard.GetKey(), 0);
  EXPECT_EQ(Row(25), before);
  // Row 9 held the upper row of characters and must be blank again once the window is gone.
  EXPECT_EQ(Row(9), "");
}

TEST_F(Pickers, SpecialTableHelp) {
  Keys({key::Ctrl('S'), key::kRight, key::F(1)});
  While([&] {
    EXPECT_NE(ui.screen.RowText(10).find("Hilfe zur Sonderzeichen-Auswahl"), std::string::npos)
        << Row(10);
    bool found = false;
    // Searches the 25 rows, so the check does not depend on where the help box places this line.
    for (int r = 1; r <= 25; ++r)
      found = found || Row(r).find("◄┘.....: Beenden und Zeichen übernehmen") != std::string::npos;
    EXPECT_TRUE(found);
    // The help box is a second window on top of the table, which stays open beneath it.
    EXPECT_EQ(ui.screen.OpenWindows(), 2);
  });
  Keys({'x'});  // the help box takes any key; then Enter chooses
  Pause();
  Keys({key::kEnter});
  // Code 131 comes from the Right pressed before F1, so the help must leave the selection alone.
  EXPECT_EQ(ui.keyboard.GetKey(), 131);
}

// --- ASCII table ------------------------------------------------------------

TEST_F(Pickers, AsciiTableKeys) {
  // A page is named by its first code and shows 64 codes in rows of eight: page 8 covers 8 to 71.
  // A start code outside the page opens on the multiple of 64 below it, 200 on page 192. Stepping
  // off the page scrolls one row, so Right from 63 on page 0 gives 64 on page 8. Paging keeps the
  // place within the page and stops at 0 and 192: 170 is 10 into page 160, and PgDn makes it 192 +
  // 10 = 202.
  const struct {
    const char* name;
    int page, start;
    std::vector<int> keys;
    bool chosen;
    int result, pageAfter;
  } cases[] = {
      {"Down at 250 does nothing", 192, 250, {key::kDown, key::kEnter}, true, 250, 192},
      {"Down at 246", 192, 246, {key::kDown, key::kEnter}, true, 254, 192},
      {"Up at 3 does nothing", 0, 3, {key::kUp, key::kEnter}, true, 3, 0},
      {"Up at 8", 0, 8, {key::kUp, key::kEnter}, true, 0, 0},
      {"200 shows page 192", 0, 200, {key::kEnter}, true, 200, 192},
      {"a code on the page keeps it", 8, 70, {key::kEnter}, true, 70, 8},
      {"PgUp below page 64", 32, 40, {key::kPgUp, key::kEnter}, true, 8, 0},
      {"PgUp", 128, 130, {key::kPgUp, key::kEnter}, true, 66, 64},
      {"PgDn above page 128", 160, 170, {key::kPgDn, key::kEnter}, true, 202, 192},
      {"PgDn", 0, 5, {key::kPgDn, key::kEnter}, true, 69, 64},
      {"Home", 64, 100, {key::kHome, key::kEnter}, true, 0, 0},
      {"End", 0, 10, {key::kEnd, key::kEnter}, true, 255, 192},
      {"Right past the page scrolls a row", 0, 63, {key::kRight, key::kEnter}, true, 64, 8},
      {"Left before the page", 8, 8, {key::kLeft, key::kEnter}, true, 7, 0},
      {"Down past the page", 0, 60, {key::kDown, key::kEnter}, true, 68, 8},
      {"Up before the page", 64, 66, {key::kUp, key::kEnter}, true, 58, 56},
      {"Right at 255", 192, 255, {key::kRight, key::kTab, key::kEnter}, true, 255, 192},
      {"Left at 0", 0, 0, {key::kLeft, key::kEnter}, true, 0, 0},
      {"Tab", 0, 0, {key::kTab, key::kTab, key::kEnter}, true, 2, 0},
      {"mouse moves, left button",
       0,
       10,
       {key::kMouseDown, key::kMouseRight, key::kMouseUp, key::kMouseLeft, key::kMouseLeft, kClick},
       true,
       9,
       0},
      {"ESC gives back code and page", 32, 40, {key::kPgUp, key::kEnd, key::kEsc}, false, 40, 32},
      {"the right button cancels", 0, 200, {key::kHome, kRightClick}, false, 200, 0},
      {"typed characters do nothing",
       0,
       65,
       {Typed(key::kDown), Typed(key::kEnd), key::kEnter},
       true,
       65,
       64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    st.asciiPage = c.page;
    // Queued before the call because PickAsciiCharacter reads them itself and returns only when
    // the table is left.
    Keys(c.keys);
    uint8_t ch = uint8_t(c.start);
    EXPECT_EQ(ui::PickAsciiCharacter(ui, ch), c.chosen);
    EXPECT_EQ(ch, c.result);
    // After a cancel the page is the one from before the call: the case that opens with code 200
    // on page 0 ends on 0, although the table had to show page 192.
    EXPECT_EQ(st.asciiPage, c.pageAfter);
    EXPECT_EQ(ui.screen.OpenWindows(), 0);
  }
}

TEST_F(Pickers, AsciiTableScreen) {
  st.asciiPage = 0;
  While([&] {
    // 19 x 19 at (56,4): the title centred, the current code at column 68.
    EXPECT_EQ(Cells(56, 4, 19), "┌── ASCII # 200 ──┐");
    EXPECT_EQ(Cells(74, 22, 1), "┘");
    // Page 192: code 192 + 8r + c at (58 + 2c, 6 + 2r); 200 framed.
    EXPECT_EQ(Cells(57, 6, 16), " └ ┴ ┬ ├ ─ ┼ ╞ ╟");
    EXPECT_EQ(Cells(57, 7, 3), "┌─┐");
    EXPECT_EQ(Cells(57, 8, 3), "│╚│");
    EXPECT_EQ(Cells(57, 9, 3), "└─┘");
    // Code 255 is 192 + 8 * 7 + 7, which puts it at (58 + 14, 6 + 14) = (72, 20). The raw byte is
    // compared because the character looks blank.
    EXPECT_EQ(uint8_t(ui.screen.Text(72, 20, 1)[0]), 255);
    EXPECT_EQ(ui.screen.At(58, 6).attr,
              ui::MakeAttribute(ui.colours.dialogFg, ui.colours.dialogBg));
  });
  Keys({key::kDown});
  While([&] {
    EXPECT_EQ(Cells(56, 4, 19), "┌── ASCII # 208 ──┐");
    // The frame moved: the old one is gone, the new one around 208 at (58,10).
    EXPECT_EQ(Cells(57, 7, 3), "   ");
    EXPECT_EQ(Cells(57, 9, 3), "┌─┐");
    EXPECT_EQ(Cells(57, 10, 3), "│╨│");
  });
  Keys({key::kEnter});
  // Nothing is drawn yet at this point, since the steps queued above run only inside
  // PickAsciiCharacter.
  const std::string before = Row(5);
  uint8_t ch = 200;
  EXPECT_TRUE(ui::PickAsciiCharacter(ui, ch));
  EXPECT_EQ(ch, 208);
  EXPECT_EQ(Row(5), before);
}

TEST_F(Pickers, AsciiTableHelp) {
  Keys({key::F(1)});
  While([&] {
    const std::string all = [&] {
      std::string s;
      for (int r = 1; r <= 25; ++r) s += Row(r) + "\n";
      return s;
    }();
    for (const char* line :
         {"Hilfe zur ASCII-Zeichen-Auswahl", "↑↓←→...: Auswahlrahmen bewegen",
          "Bild↑..: Eine Seite nach oben blättern", "Bild↓..: Eine Seite nach unten blättern",
          "Pos1...: An den Anfang springen", "Ende...: An das Ende springen",
          "◄┘.....: Beenden und Zeichen übernehmen", "ESC....: Beenden ohne Übernahme"})
      EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
  });
  Keys({key::kEnter});
  Pause();
  Keys({key::kRight, key::kEnter});
  uint8_t ch = 'A';
  EXPECT_TRUE(ui::PickAsciiCharacter(ui, ch));
  // The first Enter only closed the help box; had it reached the table, the result would be 'A'.
  EXPECT_EQ(ch, 'B');
}

// Ctrl-A in a field: the hint while the table runs, the choice as a typed
// character, and the table's character remembered for the next Ctrl-A.
TEST_F(Pickers, CtrlAInAFieldRunsTheTableWithItsHint) {
  // Set before GetKey reads the Ctrl-A; the tests that use only Ctrl-S do not touch this switch.
  ui.keyboard.pickerHookEnabled = true;
  st.asciiChar = 'F';
  const std::string before = Row(25);
  Keys({key::Ctrl('A')});
  While([&] {
    // 'F' is code 70, shown padded to three digits.
    EXPECT_EQ(Cells(56, 4, 19), "┌── ASCII # 070 ──┐");
    EXPECT_NE(Row(25).find("ASCII-Zeichen Auswahlbox      ║ ↑↓←→ Auswählen │ Enter "
                           "Übernehmen │ ESC Zurück"),
              std::string::npos)
        << Row(25);
  });
  Keys({key::kRight, key::kEnter});
  EXPECT_EQ(ui.keyboard.GetKey(), 'G');
  EXPECT_TRUE(ui.keyboard.LastKeyLiteral());
  EXPECT_EQ(st.asciiChar, 'G');
  EXPECT_EQ(Row(25), before);
  EXPECT_EQ(ui.dialogs.messageLine.SavedRows(), 0);

  // Down moves from 71 to 79, but ESC answers 0 and leaves asciiChar at 'G', which the run after
  // it confirms.
  Keys({key::Ctrl('A'), key::kDown, key::kEsc});
  EXPECT_EQ(ui.keyboard.GetKey(), 0);
  EXPECT_EQ(st.asciiChar, 'G');
  Keys({key::Ctrl('A'), key::kEnter});
  EXPECT_EQ(ui.keyboard.GetKey(), 'G');
}

TEST_F(Pickers, NestedOpeningIsRefused) {
  // Ctrl-S inside the special table, Ctrl-A inside the ASCII table: the
  // inner call answers as if cancelled and the open table goes on.
  Keys({key::Ctrl('S'), key::Ctrl('S')});
  While([&] {
    EXPECT_EQ(ui.screen.OpenWindows(), 1);
    // A single saved row shows that the refused call has not saved the message line a second time.
    EXPECT_EQ(ui.dialogs.messageLine.SavedRows(), 1);
  });
  Keys({key::kRight, key::kEnter});
  EXPECT_EQ(ui.keyboard.GetKey(), 131);

  ui.keyboard.pickerHookEnabled = true;
  Keys({key::Ctrl('A'), key::Ctrl('A')});
  While([&] {
    EXPECT_EQ(ui.screen.OpenWindows(), 1);
    EXPECT_EQ(ui.dialogs.messageLine.SavedRows(), 1);
  });
  Keys({key::kRight, key::kEnter});
  // This is early enough although the keys are already queued: the table opens only when GetKey
  // reads the Ctrl-A.
  st.asciiChar = 'a';
  EXPECT_EQ(ui.keyboard.GetKey(), 'b');
  EXPECT_FALSE(st.asciiOpen);
  EXPECT_FALSE(st.specialOpen);
}

TEST_F(Pickers, AnEndedRunLeavesThePickerClosed) {
  // The script ends inside the table: the next Ctrl-S still opens it.
  Keys({key::Ctrl('S')});
  // The exception leaves from inside the open table. The flag must be cleared on the way out, or a
  // later opening would be refused as nested.
  EXPECT_THROW(ui.keyboard.GetKey(), InputExhausted);
  EXPECT_FALSE(st.specialOpen);
  uint8_t ch = 'x';
  // No keys are queued here, so the table's first read throws.
  EXPECT_THROW(ui::PickAsciiCharacter(ui, ch), InputExhausted);
  EXPECT_FALSE(st.asciiOpen);
}

}  // namespace
