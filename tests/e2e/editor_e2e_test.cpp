// The real program in a pseudo-terminal: the main menu, typing umlauts into a
// saved file, undo and redo, and the recovery copy left by SIGTERM.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "pty_session.h"

namespace {

using e2e::PtySession;
using namespace std::chrono_literals;

// Binary mode keeps CR LF and the CP437 bytes as they are on disk. A file that cannot be opened
// reads as an empty string, so a missing file shows up as a failed comparison.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A failed ASSERT here returns only from this helper, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to end the test as well.
void StartAtMenu(PtySession& s) {
  ASSERT_TRUE(s.Start()) << e2e::ProgramPath();
  ASSERT_TRUE(s.WaitForText("[ RA-ZODO 2.03 ]")) << s.Dump();
}

TEST(EditorProgram, MainMenuEscToTheEditorAndAltXFromTheMenu) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAtMenu(s));
  EXPECT_TRUE(s.Screen().Contains("►Editieren")) << s.Dump();
  EXPECT_TRUE(s.Screen().Contains("Quit          Alt-X")) << s.Dump();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitForTextGone("[ RA-ZODO 2.03 ]")) << s.Dump();
  EXPECT_TRUE(s.Screen().Contains("F1:Hilfe  F2:Speichern")) << s.Dump();
  s.Send("\x1b");  // back to the menu
  ASSERT_TRUE(s.WaitForText("[ RA-ZODO 2.03 ]")) << s.Dump();
  // Alt-X is the Esc byte directly followed by x, so both go in one Send; Esc alone is a key of
  // its own, as above.
  s.Send("\x1bx");
  e2e::ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended) << s.Dump();
  EXPECT_EQ(end.code, 0);
  EXPECT_TRUE(std::filesystem::exists(s.Directory() / "RA-ZODO.CFG"));
}

TEST(EditorProgram, UmlautsTypedAsUtf8AreSavedAsCp437) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAtMenu(s));
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitForTextGone("[ RA-ZODO 2.03 ]"));
  s.Send("Grüße aus Köln");
  ASSERT_TRUE(s.WaitForText("Grüße aus Köln")) << s.Dump();
  s.Send("\x1bOQ");  // F2: NONAME.TXT asks for a name
  ASSERT_TRUE(s.WaitForText("Text speichern")) << s.Dump();
  // The literal is split because b is a hex digit and would be read as part of the \x19 escape.
  s.Send("\x19" "brief\r");  // Ctrl-Y empties the field
  ASSERT_TRUE(s.WaitForText("Erkennungstext")) << s.Dump();
  s.Send("\r");
  // The new name on the screen shows that saving has got through, so the file is read only after
  // it.
  ASSERT_TRUE(s.WaitForText("Text:BRIEF.TXT")) << s.Dump();
  // Typing starts at column 10, hence nine spaces in front. In CP437 ü is 81, ß is E1 and ö is 94;
  // the line gets its CR LF though Enter was never typed in the text.
  EXPECT_EQ(ReadFile(s.Directory() / "BRIEF.TXT"), "         Gr\x81\xE1" "e aus K\x94ln\r\n");
  s.Send("\x1bx");
  EXPECT_TRUE(s.WaitForExit().ended);
}

TEST(EditorProgram, AltUUndoesAWordAndAltYRedoesIt) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAtMenu(s));
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitForTextGone("[ RA-ZODO 2.03 ]"));
  s.Send("Hallo Welt");
  ASSERT_TRUE(s.WaitForText("Hallo Welt")) << s.Dump();
  s.Send("\x1bu");  // Alt-U: the last word goes
  ASSERT_TRUE(s.WaitForTextGone("Welt")) << s.Dump();
  EXPECT_TRUE(s.Screen().Contains("Hallo")) << s.Dump();
  s.Send("\x1by");  // Alt-Y: and comes back
  ASSERT_TRUE(s.WaitForText("Hallo Welt")) << s.Dump();
  // Two undo steps in a row: the first takes "Welt", the second "Hallo".
  s.Send("\x1bu\x1bu");
  ASSERT_TRUE(s.WaitForTextGone("Hallo")) << s.Dump();
  s.Send("\x1bx");
  EXPECT_TRUE(s.WaitForExit().ended) << s.Dump();  // unchanged again: no question
}

TEST(EditorProgram, SigtermLeavesTheChangedTextInOneRecoveryCopy) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAtMenu(s));
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitForTextGone("[ RA-ZODO 2.03 ]"));
  s.Send("ungesichert");
  ASSERT_TRUE(s.WaitForText("ungesichert")) << s.Dump();
  // Sent only once the text is on the screen, since a signal overtaking the keys would find
  // nothing changed to keep.
  s.Signal(SIGTERM);
  e2e::ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended) << s.Dump();
  // With SIGTERM as 15 this is 143, an ordinary exit code: WaitForExit must see the program end by
  // itself.
  EXPECT_EQ(end.code, 128 + SIGTERM);
  EXPECT_EQ(ReadFile(s.Directory() / "NONAME.R01"), "         ungesichert\r\n");
  EXPECT_FALSE(std::filesystem::exists(s.Directory() / "NONAME.R02")) << "one copy only";
  EXPECT_FALSE(s.Screen().AltScreen());
}

}  // namespace
