// The keys of the terminals users run, as each sends them, reach the real
// program in the pseudo-terminal and act there: the Linux console's Shift-Tab
// (ESC Tab) and F-keys (ESC [ [ C), rxvt's Shift-F1/F2 (ESC [23~, ESC [24~)
// and Ctrl-F3 (ESC [13^), xterm's Alt-letters once the program has switched
// its 8-bit meta keys to ESC-prefixed ones (ESC [?1036h).
#include <gtest/gtest.h>

#include <csignal>

#include "pty_session.h"

namespace {

using e2e::PtySession;

TEST(TerminalKeys, EachTerminalsKeysActInTheEditor) {
  struct Case {
    const char* term;
    const char* what;
    std::string keys;   // sent after "abc" was typed into the editor
    const char* line;   // the text line afterwards, or
    const char* shows;  // a text on the screen afterwards
  } cases[] = {
      {"linux", "Shift-Tab as ESC Tab stays in the editor (no Esc)", "\x1b\tx", "abcx", nullptr},
      {"linux", "F3 as ESC [ [ C asks before loading", "\x1b[[C", nullptr,
       "wurde verändert! Speichern?"},
      {"rxvt-unicode", "Shift-F1, Shift-F2 leave nothing in the text", "\x1b[23~\x1b[24~x", "abcx",
       nullptr},
      {"rxvt-unicode", "Ctrl-F3 as ESC [13^ opens the file box", "\x1b[13^", nullptr, "\\.."},
      {"xterm-256color", "Alt-G as ESC g", "\x1bg", "ABC", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + ": " + c.what);
    PtySession s;
    s.term = c.term;
    ASSERT_TRUE(s.Start()) << e2e::ProgramPath();
    ASSERT_TRUE(s.WaitForText("[ RA-ZODO 2.03 ]")) << s.Dump();
    // xterm (and what may be one) is told to send Alt-letters as ESC +
    // letter, not as 8-bit meta; the Linux console gets no xterm mode.
    EXPECT_EQ(s.Output().find("\x1b[?1036h") != std::string::npos, std::string(c.term) != "linux");
    s.Send("\x1b");
    ASSERT_TRUE(s.WaitForTextGone("[ RA-ZODO 2.03 ]")) << s.Dump();
    s.Send("abc");
    ASSERT_TRUE(s.WaitFor([&] { return s.Row(3).find("abc") != std::string::npos; })) << s.Dump();
    s.Send(c.keys);
    if (c.line) {
      EXPECT_TRUE(s.WaitFor([&] { return s.Row(3) == std::string("         ") + c.line; }))
          << s.Dump();
    }
    if (c.shows) {
      EXPECT_TRUE(s.WaitForText(c.shows)) << s.Dump();
    }
    s.Signal(SIGTERM);
    EXPECT_TRUE(s.WaitForExit().ended);
  }
}

}  // namespace
