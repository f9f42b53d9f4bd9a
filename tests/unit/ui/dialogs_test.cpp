/*
 * Tests the question box, the button bar, the message line, the disk error box and the reset
 * notice on a headless terminal. Input is queued first and the dialog then runs until a key ends
 * it; with too little input it throws InputExhausted and stays drawn, so its cells can be read.
 * Besides return values the tests watch what the dialogs share through the Ui object: the last
 * exit, the colours, the open windows and the bottom row. The shared dialog objects keep state
 * such as the current button from one call to the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/cp437.h"
#include "support/headless.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using platform::InputExhausted;

// Here n counts cells, not bytes, and columns and rows start at 1. The conversion to UTF-8 allows
// comparison with literals that contain frame characters and umlauts.
std::string Cells(const ui::Screen& s, int col, int row, int n) {
  return platform::Cp437ToUtf8(s.Text(col, row, n));
}

// Clicks need neither code nor text, so the defaults allow a bare {Input::RightClick}.
struct Input {
  enum Kind { Key, Text, LeftClick, RightClick } kind;
  int code = 0;
  const char* text = "";
};
Input K(int code) {
  return {Input::Key, code};
}
Input T(const char* text) {
  return {Input::Text, 0, text};
}

void Push(platform::HeadlessTerminal& t, const std::vector<Input>& inputs) {
  for (const Input& in : inputs) {
    switch (in.kind) {
      case Input::Key:
        t.PushKey(uint8_t(in.code));
        break;
      case Input::Text:
        t.PushText(in.text);
        break;
      case Input::LeftClick:
      case Input::RightClick: {
        // A click is queued as press and release, with 1 for the left button and 2 for the right.
        uint8_t button = in.kind == Input::LeftClick ? 1 : 2;
        t.PushMouseButton(button, true);
        t.PushMouseButton(button, false);
        break;
      }
    }
  }
}

// --- Question box -----------------------------------------------------------

TEST(QuestionBox, AskFromFirstAnswers) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    int answer;
    ui::LastExit lastExit;
    int clicks;
  };
  using enum ui::LastExit;
  // The buttons are Ja, Nein and Zurück, numbered 1 to 3. Right leads from 1 to 2, Left wraps from
  // 1 to 3, and three times Tab returns to 1. Cancelling gives 3 whatever is highlighted, and
  // choosing 3 with Enter counts as cancelled too.
  const Case cases[] = {
      {"n answers Nein at once", {T("n")}, 2, Accepted, 0},
      {"upper case too", {T("J")}, 1, Accepted, 0},
      {"x clicks and changes nothing", {T("x"), K(key::kEnter)}, 1, Accepted, 1},
      {"Esc on Ja gives Zurueck", {K(key::kEsc)}, 3, Cancelled, 0},
      {"Esc on Nein gives Zurueck", {K(key::kRight), K(key::kEsc)}, 3, Cancelled, 0},
      {"F10 cancels", {K(key::kF10)}, 3, Cancelled, 0},
      {"right button cancels", {{Input::RightClick}}, 3, Cancelled, 0},
      {"left button takes the highlight", {K(key::kRight), {Input::LeftClick}}, 2, Accepted, 0},
      {"Zurueck chosen means cancelled", {K(key::kLeft), K(key::kEnter)}, 3, Cancelled, 0},
      {"Tab wraps round",
       {K(key::kTab), K(key::kTab), K(key::kTab), K(key::kEnter)},
       1,
       Accepted,
       0},
      {"Down accepts", {K(key::kRight), K(key::kDown)}, 2, Accepted, 0},
      {"Up leaves upward", {K(key::kRight), K(key::kUp)}, 2, Up, 0},
  };
  for (const Case& c : cases) {
    test::HeadlessUi h;
    auto& q = h.ui.dialogs.questionBox;
    q.buttons.SetCurrent(2);  // AskFromFirst starts on "Ja" whatever was left
    Push(h.terminal, c.inputs);
    const int answer = q.AskFromFirst("Speichern?");
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(h.ui.lastExit, c.lastExit) << c.name;
    // The click for a letter that belongs to no button is counted as a bell of the terminal.
    EXPECT_EQ(h.terminal.Bells(), c.clicks) << c.name;
    // The box must have closed its window whichever way it was left.
    EXPECT_EQ(h.ui.screen.OpenWindows(), 0) << c.name;
  }
}

TEST(QuestionBox, LayoutOfBoxAndButtons) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  auto& q = h.ui.dialogs.questionBox;
  EXPECT_THROW(q.AskFromFirst("Speichern?"), InputExhausted);
  // Wide enough for the buttons: 3 buttons of 2, 4, 12 characters.
  EXPECT_EQ(q.buttons.TotalWidth(), 30);
  EXPECT_EQ(q.Width(), 32);
  // Columns 23 to 56 are 34 cells, the width of 32 and the two sides of the frame.
  EXPECT_EQ(q.left, 23);
  EXPECT_EQ(q.right, 56);
  EXPECT_EQ(q.top, 11);
  EXPECT_EQ(q.bottom, 15);
  EXPECT_EQ(Cells(s, 23, 11, 6), "┌┤■├──");
  EXPECT_EQ(Cells(s, 24, 12, 32), "           Speichern?           ");
  EXPECT_EQ(Cells(s, 26, 14, 28), "►Ja◄   Nein    Zurück [ESC] ");
  EXPECT_EQ(s.At(26, 14).attr, ui::MakeAttribute(15, 0));
  // The first button fills columns 26 to 29 and the gap 30 and 31, so the second begins at 32 with
  // a blank. Its hot letter N stands in 33 and alone has the highlight colour.
  EXPECT_EQ(s.At(32, 14).attr, ui::MakeAttribute(0, 7));
  EXPECT_EQ(s.At(33, 14).attr, ui::MakeAttribute(h.ui.colours.highlight, 7));
  EXPECT_EQ(s.At(34, 14).attr, ui::MakeAttribute(0, 7));
}

TEST(QuestionBox, AskKeepsTheHighlightedButton) {
  test::HeadlessUi h;
  auto& q = h.ui.dialogs.questionBox;
  h.terminal.PushKey(key::kRight);
  h.terminal.PushKey(key::kEnter);
  // This leaves button 2 highlighted, and the next Ask starts there because only AskFromFirst goes
  // back to the first button.
  EXPECT_EQ(q.Ask("Eins?"), 2);
  h.terminal.PushKey(key::kEsc);
  EXPECT_EQ(q.Ask("Zwei?"), 2);  // plain Ask: Esc returns the highlight
  // The answer 2 looks the same as an accepted "Nein", so a caller of Ask has to look at lastExit
  // to recognise Esc.
  EXPECT_EQ(h.ui.lastExit, ui::LastExit::Cancelled);
}

// --- Button bar ---------------------------------------------------------------

TEST(ButtonBar, MovingTheHighlight) {
  struct Case {
    const char* name;
    int start;
    std::vector<Input> inputs;
    int result;
  };
  const Case cases[] = {
      {"Tab on the last goes to the first", 3, {K(key::kTab)}, 1},
      {"Right on the last goes to the first", 3, {K(key::kRight)}, 1},
      {"Left on the first goes to the last", 1, {K(key::kLeft)}, 3},
      {"mouse right on the last stays", 3, {K(key::kMouseRight)}, 3},
      {"mouse left on the first stays", 1, {K(key::kMouseLeft)}, 1},
      {"mouse right moves on", 1, {K(key::kMouseRight)}, 2},
      {"a start beyond the buttons is the last", 9, {}, 3},
      {"other codes are ignored", 2, {K(key::kHome), K(key::kF1)}, 2},
  };
  for (const Case& c : cases) {
    test::HeadlessUi h;
    ui::ButtonBar bar(h.ui);
    // Each button text ends with a slash. The start value is limited to the number of buttons, so
    // 9 becomes 3.
    bar.Init(1, 20, 2, c.start, false, true, "Eins/Zwei/Drei/");
    Push(h.terminal, c.inputs);
    // Esc ends the run without moving the highlight, so the result is the button on which the
    // inputs left it.
    h.terminal.PushKey(key::kEsc);
    EXPECT_EQ(bar.Run(), c.result) << c.name;
    EXPECT_EQ(h.ui.lastExit, ui::LastExit::Cancelled) << c.name;  // Esc returns the highlight
    // Codes without a meaning here, such as Home and F1, are passed over silently, and so is a
    // mouse movement stopped at the end.
    EXPECT_EQ(h.terminal.Bells(), 0) << c.name;
  }
}

TEST(ButtonBar, RunForLetterGivesTheHotLetter) {
  struct Case {
    std::vector<Input> inputs;
    char letter;
    int current;
  };
  // Letters are accepted in either case and returned as capitals. '?' belongs to no button, so the
  // bar goes on waiting and takes the 'w' after it.
  const Case cases[] = {
      {{T("a")}, 'A', 2},
      {{K(key::kEnter)}, 'W', 1},
      {{T("?"), T("w")}, 'W', 1},
  };
  for (const Case& c : cases) {
    test::HeadlessUi h;
    ui::ButtonBar bar(h.ui);
    bar.Init(1, 25, 3, 0, true, true, "weitersuchen/Abbrechen/");
    Push(h.terminal, c.inputs);
    EXPECT_EQ(bar.RunForLetter(), c.letter);
    EXPECT_EQ(bar.currentButton, c.current);
    EXPECT_EQ(h.ui.lastExit, ui::LastExit::Accepted);
  }
}

TEST(ButtonBar, SplittingTheDefinition) {
  test::HeadlessUi h;
  ui::ButtonBar bar(h.ui);
  // Fourteen texts for twelve places: m and n both go into the last one, and n remains. The first
  // letter is made a capital, hence "N".
  bar.Init(1, 25, 1, 0, false, false, "a/b/c/d/e/f/g/h/i/j/k/l/m/n/");
  EXPECT_EQ(bar.ButtonCount(), 12);
  EXPECT_EQ(bar.buttonTexts[11], "N");  // later buttons overwrite the twelfth
  bar.SetDefinition("ein sehr langer Knopftext der weiter geht/x/");
  // A new definition replaces the old buttons, so the count falls from 12 to 2. The first text is
  // cut to 20 characters.
  EXPECT_EQ(bar.ButtonCount(), 2);
  EXPECT_EQ(bar.buttonTexts[0], "Ein sehr langer Knop");
  EXPECT_EQ(bar.column, 1);  // a bar that is not centred keeps its column
}

TEST(ButtonBar, FreeBarOnTheBottomRow) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  // The filling shows which cells the bar overwrites: afterwards only columns 1 and 80 still hold
  // '#'.
  s.WriteAt(1, 25, 7, 0, std::string(80, '#'));
  auto& bar = h.ui.dialogs.buttonBar;
  EXPECT_EQ(bar.TotalWidth(), 43);
  EXPECT_EQ(bar.column, 19);
  // The first button begins one cell after the bar's column, at 20. With 12 letters and two
  // markers it is 14 cells wide, and a gap of three follows: 20 + 14 + 3 = 37.
  EXPECT_EQ(bar.ButtonColumn(2), 37);
  EXPECT_THROW(bar.Run(), InputExhausted);
  EXPECT_EQ(Cells(s, 1, 25, 80), "#" + std::string(18, ' ') +
                                     "►Weitersuchen◄    Abbrechen     Drucken " +
                                     std::string(20, ' ') + "#");
  EXPECT_EQ(s.At(2, 25).attr, ui::MakeAttribute(h.ui.colours.messageFg, h.ui.colours.messageBg));
}

// --- Message line ---------------------------------------------------------------

TEST(MessageLine, PushPopShowAndConfirm) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  auto& line = h.ui.dialogs.messageLine;
  s.WriteAt(1, 25, 7, 0, std::string(80, '-'));
  // Push saves the bottom row before it writes the centred text, and Pop puts back what the
  // matching Push saved. "Eins" has (80 - 4) / 2 = 38 blanks in front.
  line.Push("Eins");
  EXPECT_EQ(test::Row(s, 25), std::string(38, ' ') + "Eins");
  EXPECT_EQ(s.At(1, 25).attr, ui::MakeAttribute(15, 1));
  line.Push("Zwei");
  line.Pop();
  EXPECT_EQ(test::Row(s, 25), std::string(38, ' ') + "Eins");
  line.Pop();
  EXPECT_EQ(test::Row(s, 25), std::string(80, '-'));
  line.Pop();  // nothing saved: nothing happens
  EXPECT_EQ(test::Row(s, 25), std::string(80, '-'));

  line.defaultText = "Standard";
  // Without an argument Show uses defaultText. Unlike Push it saves nothing, so the row beneath is
  // lost.
  line.Show();
  EXPECT_EQ(test::Row(s, 25), std::string(36, ' ') + "Standard");
  line.Show("Anders");
  EXPECT_EQ(test::Row(s, 25), std::string(37, ' ') + "Anders");

  // Show has overwritten the dashes for good, so they are written again for Confirm to save.
  s.WriteAt(1, 25, 7, 0, std::string(80, '-'));
  EXPECT_THROW(line.Confirm(), InputExhausted);
  EXPECT_EQ(test::Row(s, 25), std::string(26, ' ') + "Mit einer [Taste] bestätigen");
  // The exception left Confirm before it could restore the row it had saved, so the test does that
  // here. Otherwise the next Confirm would save the prompt instead of the dashes.
  line.Pop();
  h.terminal.PushKey('q', true);
  line.Confirm();
  EXPECT_EQ(test::Row(s, 25), std::string(80, '-'));
  // Every saved row has been taken back, which also shows that neither call of Show saved one.
  EXPECT_EQ(line.SavedRows(), 0);
}

TEST(MessageLine, SixthPushIsIgnoredAndPairsStillMatch) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  auto& line = h.ui.dialogs.messageLine;
  s.WriteAt(1, 25, 7, 0, std::string(80, '-'));
  const char* texts[] = {"1", "2", "3", "4", "5", "6"};
  // Five rows can be saved. The sixth Push neither saves nor shows its text, but it is remembered,
  // so that its Pop takes nothing from the others.
  for (const char* t : texts) line.Push(t);
  EXPECT_EQ(line.SavedRows(), 5);
  EXPECT_EQ(s.At(40, 25).ch, '5');
  line.Pop();  // the pair of the ignored push
  EXPECT_EQ(s.At(40, 25).ch, '5');
  // Each Pop uncovers the text pushed before, from '4' down to '1'; one more brings back the
  // dashes.
  for (int i = 4; i >= 1; --i) {
    line.Pop();
    EXPECT_EQ(s.At(40, 25).ch, '0' + i);
  }
  line.Pop();
  EXPECT_EQ(test::Row(s, 25), std::string(80, '-'));
}

// --- Shared instances -------------------------------------------------------------

TEST(Dialogs, DiskErrorBoxShowsItsEightLines) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  auto& box = h.ui.dialogs.diskErrorBox;
  EXPECT_THROW(box.Tell(), InputExhausted);
  // Ten lines and two frame rows fill rows 7 to 18. The eight text lines stand in rows 8 to 15,
  // and the tenth line, row 17, holds the button.
  EXPECT_EQ(box.LineCount(), 10);
  EXPECT_EQ(box.Width(), 46);
  EXPECT_EQ(box.top, 7);
  EXPECT_EQ(box.bottom, 18);
  EXPECT_EQ(box.left, 16);
  // The longest line has 44 characters. With a blank on either side that gives the width of 46,
  // and with the frame in column 16 the text starts in column 18.
  EXPECT_EQ(Cells(s, 18, 8, 44), "ACHTUNG: Fehler beim Zugriff auf Disk/Platte");
  EXPECT_EQ(Cells(s, 24, 10, 32), "o Diskette ist schreibgeschützt ");
  EXPECT_EQ(Cells(s, 20, 15, 40), "Fehler beheben und noch einmal versuchen");
  EXPECT_EQ(Cells(s, 38, 17, 4), " OK ");
}

TEST(Dialogs, ColoursAndShadowAfterTheConfiguration) {
  for (bool colours : {true, false}) {
    test::HeadlessUi h(25, colours);
    auto& d = h.ui.dialogs;
    h.ui.colours.dialogFg = 14;
    h.ui.colours.dialogBg = 4;
    h.ui.colours.messageFg = 1;
    h.ui.colours.messageBg = 3;
    // The boxes, the message line and the button bar hold their own colours, so the values set
    // above reach them only through this call. It has to come after the configuration.
    d.ApplyDialogColours();
    d.ApplyDialogShadow(false);
    // Without colours the configured pair is replaced in the shared settings as well: 14 on 4
    // becomes 0 on 7.
    EXPECT_EQ(h.ui.colours.dialogFg, colours ? 14 : 0);
    EXPECT_EQ(h.ui.colours.dialogBg, colours ? 4 : 7);
    // The boxes are of different types, and a braced list needs one common type, so each is
    // converted to a pointer to its base class.
    for (ui::FrameWindow* box :
         {static_cast<ui::FrameWindow*>(&d.messageBox),
          static_cast<ui::FrameWindow*>(&d.questionBox), static_cast<ui::FrameWindow*>(&d.textBox),
          static_cast<ui::FrameWindow*>(&d.diskErrorBox)}) {
      // Without colours the boxes and the button bar get 7 on 0, while the message line gets the
      // reverse, 0 on 7.
      EXPECT_EQ(box->foreground, colours ? 14 : 7);
      EXPECT_EQ(box->background, colours ? 4 : 0);
      EXPECT_FALSE(box->shadow);
    }
    EXPECT_EQ(d.messageLine.foreground, colours ? 1 : 0);
    EXPECT_EQ(d.messageLine.background, colours ? 3 : 7);
    EXPECT_EQ(d.buttonBar.foreground, colours ? 1 : 7);
    EXPECT_EQ(d.buttonBar.background, colours ? 3 : 0);
  }
}

// A terminal that keeps every picture it was asked to show.
class RecordingTerminal : public platform::HeadlessTerminal {
 public:
  // Stores the time and all 80 * 25 characters, row after row in one string, so a text within one
  // row can be found with a plain search. The base class is still called and does its usual work.
  void Present(platform::CellGrid& grid) override {
    std::string row;
    for (int i = 0; i < 80 * 25; ++i) row += char(grid.Get(i).ch);
    pictures.push_back({Virtual().MonotonicMs(), row});
    HeadlessTerminal::Present(grid);
  }
  struct Picture {
    int64_t at;
    std::string cells;
  };
  std::vector<Picture> pictures;
};

TEST(Dialogs, ResetChordShowsTheNoticeForThreeSeconds) {
  // The Ui is put together by hand because it has to run on the recording terminal; the terminal
  // comes first since the Ui is built on it.
  RecordingTerminal terminal;
  platform::MemoryBudget budget(platform::MemoryBudget::kDefaultLimit);
  ui::Ui ui(terminal, budget);
  ui.screen.WriteAt(1, 12, 7, 0, std::string(80, '.'));
  // Setting the flag stands for the pressed chord. The next GetKey shows the notice and afterwards
  // still delivers the key that was waiting.
  ui.keyboard.resetPending = true;
  terminal.PushKey('k', true);
  EXPECT_EQ(ui.keyboard.GetKey(), 'k');
  // The stored pictures hold codepage 437 bytes, so the text with the umlaut has to be converted;
  // the two searched for below are plain ASCII.
  const std::string notice = "Reset nicht zulässig!     Strg-Alt-Entf gesperrt."_cp;
  int64_t first = -1, last = -1;
  for (const auto& p : terminal.pictures) {
    if (p.cells.find(notice) == std::string::npos) continue;
    if (first < 0) first = p.at;
    last = p.at;
    EXPECT_NE(p.cells.find("Um Datenverluste zu vermeiden bitte nicht Booten."), std::string::npos);
    EXPECT_NE(p.cells.find("Beenden Sie das Programm bitte auf korrektem Weg."), std::string::npos);
  }
  ASSERT_GE(first, 0) << "the notice was never shown";
  // The time runs on the terminal's virtual clock, from the first picture that contains the notice
  // to the return of GetKey.
  EXPECT_GE(terminal.Virtual().MonotonicMs() - first, 3000);
  // The window has gone and the row beneath it is back as it was.
  EXPECT_EQ(ui.screen.RowText(12), std::string(80, '.'));
  EXPECT_EQ(ui.screen.OpenWindows(), 0);
  (void)last;
}

}  // namespace
