/*
 * Drives the driver editor's forms with scripted keys and checks the driver record they leave
 * behind. An edit call returns only when its form closes, so the complete key sequence is queued
 * before the call. A queue that is empty afterwards shows that the form asked for exactly the
 * expected number of inputs. Checks on an open form run as queued actions between two keys.
 */
#include "print/driver_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "print/character_sets.h"
#include "print/driver_file.h"
#include "ui/keys.h"
#include "unit/print/print_fixture.h"

namespace {

namespace key = ui::key;

// Enter alone keeps what a field holds and moves to the next one.
void Enter(test::PrintFixture& f, int n = 1) {
  for (int i = 0; i < n; ++i) f.hui.terminal.PushKey(key::kEnter);
}
// With an empty text this is just Enter, which leaves a code column empty.
void Type(test::PrintFixture& f, const std::string& text) {
  f.hui.terminal.PushText(text);
  Enter(f);
}

// The expected codes are a std::string because they may contain a zero byte.
struct CodeCase {
  const char* name;
  std::vector<std::string> typed;  // into the code columns of ".BF" (row 8)
  std::string codes;               // the entry's codes afterwards
};

TEST(DriverEditor, ControlCodesFollowThe256And999And0Rules) {
  // The entry 0 closes the row without being stored: 27, 69, 0 leaves two codes. A zero byte for
  // the printer is typed as 256, so 27, 69, 256, 0 leaves three, the last of them 0; its string
  // needs the explicit length 3, or it would end at that byte.
  const std::vector<CodeCase> cases = {
      {"0 ends the row and keeps the count", {"27", "69", "0"}, "\x1b" "E"},
      {"256 is a zero byte that counts", {"27", "69", "256", "0"}, std::string("\x1b" "E\0", 3)},
      {"999 deletes from its column", {"27", "69", "1", "2", "3", "", ""}, "\x1b" "E\x01\x02\x03"},
  };
  for (const CodeCase& c : cases) {
    test::PrintFixture f;
    f.p.driver.setName("TEST");
    // Rows 1..7: label, command and an empty first code go to the next row.
    Enter(f, 3 * 7);
    // These two pass the label and command of row 8, so the first typed number lands in its first
    // code column.
    Enter(f, 2);
    for (const std::string& t : c.typed) Type(f, t);
    f.hui.terminal.PushKey(key::kEsc);
    print::EditControlCodes(f.p);
    EXPECT_EQ(f.p.driver.Codes(8), c.codes) << c.name;
    EXPECT_EQ(f.hui.ui.screen.OpenWindows(), 0);
  }
  // 999 in the third code column of an entry with five codes leaves two.
  test::PrintFixture f;
  f.p.driver.setName("TEST");
  // Code columns count from 1, like the rows.
  for (int q = 1; q <= 5; ++q) f.p.driver.code(8, q) = uint8_t(q);
  f.p.driver.codeCount(8) = 5;
  Enter(f, 3 * 7);
  Enter(f, 4);  // label, command, codes 1 and 2 kept
  // Column 3 and everything after it goes: codes 1 to 5 become 1 and 2, the count drops from 5 to
  // 2, and the third byte itself is set back to 0.
  Type(f, "999");
  f.hui.terminal.PushKey(key::kEsc);
  print::EditControlCodes(f.p);
  EXPECT_EQ(f.p.driver.Codes(8), std::string("\x01\x02"));
  EXPECT_EQ(f.p.driver.code(8, 3), 0);
}

TEST(DriverEditor, TypingAnExistingNameInThePortFormLoadsIt) {
  test::PrintFixture f;
  print::PrinterDriver laser;
  print::ResetDriver(laser);
  laser.setName("LASER");
  laser.port() = print::kPortAsc;
  // 64 and 0 differ from the defaults 72 and 6, so finding 64 on the screen shows that the file
  // was read.
  laser.paperLength() = 64;
  laser.perforation() = 0;
  // A driver file is the plain record, byte for byte.
  f.dir.Write("LASER.PRN", std::string(laser.record.begin(), laser.record.end()));
  f.hui.terminal.PushText("LASER");
  Enter(f);
  // The idle round lets the form redraw with the loaded values before the action looks at it.
  f.hui.terminal.PushIdle(1);
  f.hui.terminal.PushAction([&] {
    // The third argument is the number of characters read.
    EXPECT_EQ(f.hui.ui.screen.Text(46, 12, 2), "64");
    EXPECT_EQ(f.hui.ui.screen.Text(27, 7, 1), "4");
    EXPECT_EQ(f.hui.ui.screen.Text(13, 16, 25), "\xC3 4. ASC mit  Steuercodes");
  });
  f.hui.terminal.PushKey(key::kEsc);
  print::EditPortAndPaper(f.p);
  EXPECT_EQ(f.p.driver.name(), "LASER");
  EXPECT_EQ(f.p.driver.paperLength(), 64);
  EXPECT_EQ(f.p.driver.port(), print::kPortAsc);
}

TEST(DriverEditor, ANewNameKeepsTheDriverAndThePortRepeatsUntilValid) {
  test::PrintFixture f;
  // No file of this name exists in the test directory, so the values in the form remain and only
  // the name changes.
  f.hui.terminal.PushText("NEU");
  Enter(f);
  Type(f, "7");  // refused: ports are 1..6
  Type(f, "4");
  Type(f, "5");   // left margin
  // Clearing the field gives 0, which is no usable paper length; the least value kept is 1.
  f.hui.terminal.PushKey(key::Ctrl('Y'));  // paper length: "72" emptied is 0, stored as 1
  Enter(f);
  Type(f, "12");  // perforation over "6"; the form ends after it
  print::EditPortAndPaper(f.p);
  EXPECT_EQ(f.p.driver.name(), "NEU");
  EXPECT_EQ(f.p.driver.port(), 4);
  EXPECT_EQ(f.p.driver.leftMargin(), 5);
  EXPECT_EQ(f.p.driver.paperLength(), 1);
  EXPECT_EQ(f.p.driver.perforation(), 12);
  // No ESC was queued: the form has to close by itself after the perforation field.
  EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);
}

TEST(DriverEditor, TheNoteFollowsUnsavedVisitsUntilSaved) {
  test::PrintFixture f;
  f.p.driver.setName("TEST");
  // Only looking: no note.
  f.hui.terminal.PushKey(key::kEsc);
  print::EditDriver(f.p);
  EXPECT_TRUE(f.p.driverSaved);
  EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);

  // The character sets visited: the note, every time the editor is left.
  for (int round = 0; round < 2; ++round) {
    // Round 0 opens a form and leaves it without a change, which is already enough to clear
    // driverSaved. Round 1 only leaves the editor, and the note appears again because the flag
    // outlives the call.
    if (round == 0) {
      f.hui.terminal.PushText("E");        // "Einstellungen für Papiergröße ändern..."
      f.hui.terminal.PushKey(key::kEsc);  // the name field: the form closes
    }
    f.hui.terminal.PushKey(key::kEsc);
    f.hui.terminal.PushIdle(1);
    // The action stands between ESC and the confirmation because the note is on the screen only in
    // that span.
    f.hui.terminal.PushAction([&] {
      std::string screen;
      // The rows are joined, so the note may stand on any line.
      for (int r = 1; r <= 25; ++r) screen += test::Row(f.hui.ui.screen, r) + "\n";
      EXPECT_NE(screen.find("Hinweis:"), std::string::npos) << screen;
      EXPECT_NE(screen.find("Bitte den Hinweis beachten!"), std::string::npos) << screen;
    });
    f.Confirm();
    print::EditDriver(f.p);
    EXPECT_FALSE(f.p.driverSaved);
    EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);
  }

  // Saved: no note.
  f.hui.ui.choiceList.rememberedItem = 1;
  // The choice list remembers its last item across calls. It was set to the first one, so that a
  // single step up reaches the last.
  f.hui.terminal.PushKey(key::kUp);     // wraps to "Druckertreiber speichern..."
  Enter(f);
  Enter(f);                             // "Ja"
  f.hui.terminal.PushKey(key::kEsc);
  print::EditDriver(f.p);
  EXPECT_TRUE(f.p.driverSaved);
  EXPECT_TRUE(f.dir.Exists("TEST.PRN"));
  EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);
}

// The key picks the set in the menu; the pairs are samples from the resulting table.
struct SetCase {
  const char* key;
  std::vector<std::pair<int, int>> mapped;  // byte, printed as
};

TEST(CharacterSets, ChoicesFillBytesBelow255) {
  // Byte 132 tells the sets apart: it is printed as 123 after B, 204 after R and 228 after W. N
  // maps its samples to themselves.
  const std::vector<SetCase> cases = {
      {"B", {{132, 123}, {179, 124}, {200, 32}, {65, 65}, {21, 21}}},
      {"R", {{21, 189}, {132, 204}, {200, 32}}},
      {"W", {{21, 167}, {132, 228}, {152, 255}}},
      {"N", {{200, 200}, {21, 21}}},
      {"\x1b", {{132, 7}, {21, 7}}},  // ESC changes nothing
  };
  for (const SetCase& c : cases) {
    test::PrintFixture f;
    // The table is filled with 7, a value none of the choices gives the sampled bytes, so a 7
    // found later means the byte was left alone.
    for (int b = 0; b < 256; ++b) f.p.driver.charTable()[b] = 7;
    f.hui.terminal.PushText(c.key);
    print::ChooseCharacterSet(f.p);
    for (auto [byte, printed] : c.mapped)
      EXPECT_EQ(f.p.driver.charTable()[byte], printed) << c.key << " " << byte;
    // Byte 255 keeps its old value whichever key was pressed.
    EXPECT_EQ(f.p.driver.charTable()[255], 7) << c.key;
  }
}

TEST(CharacterSets, TheTableIsEditedCellByCell) {
  // A cell holds one byte, so 300 does not fit and cell 0 keeps its 0 when ESC follows. 65 is
  // stored.
  for (const char* typed : {"300", "65"}) {
    test::PrintFixture f;
    Type(f, typed);  // 300 is refused: the cell asks again
    f.hui.terminal.PushKey(key::kEsc);
    print::EditCharacterTable(f.p);
    EXPECT_EQ(f.p.driver.charTable()[0], std::string(typed) == "65" ? 65 : 0) << typed;
    // The neighbour still has its starting value: accepting one cell must not spill into the next.
    EXPECT_EQ(f.p.driver.charTable()[1], 1);
    EXPECT_EQ(f.hui.ui.screen.OpenWindows(), 0);
  }
}

}  // namespace
