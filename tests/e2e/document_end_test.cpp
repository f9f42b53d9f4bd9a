// The real program in a pseudo-terminal ended by a signal while a changed
// document is open, and two programs on one document.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pty_session.h"

namespace {

using e2e::PtySession;
namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The files of the directory whose names end in ".R01" .. ".R99".
std::vector<std::string> RecoveryCopies(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string ext = e.path().extension().string();
    if (ext.size() == 4 && ext[1] == 'R') found.push_back(e.path().filename().string());
  }
  return found;
}

// SIGTERM or SIGHUP with a changed document whose name CP437 lacks: one
// private recovery copy beside it under its own name, named after the
// terminal is back, and no lock file left.
TEST(DocumentEnd, ASignalLeavesOnePrivateNamedCopyAndNoLock) {
  for (int signo : {SIGTERM, SIGHUP}) {
    PtySession s;
    Write(s.Directory() / "Łódź.TXT", "alt\r\n");
    s.arguments = {"Łódź.TXT"};
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(
        s.WaitForText("Text:?\xC3\xB3"
                      "d?.TXT"))
        << s.Dump();  // the stand-ins
    EXPECT_TRUE(fs::exists(s.Directory() / ".~lock.Łódź.TXT#"));
    s.Send("\x1b");  // from the menu to the editor
    ASSERT_TRUE(s.WaitForTextGone("Editieren")) << s.Dump();
    s.Send("neu ");
    ASSERT_TRUE(s.WaitForText("alt      neu")) << s.Dump();  // typed at column 10
    s.Signal(signo);
    const e2e::ExitStatus end = s.WaitForExit();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, 128 + signo);
    EXPECT_EQ(RecoveryCopies(s.Directory()), std::vector<std::string>{"Łódź.R01"});
    EXPECT_EQ(Read(s.Directory() / "Łódź.R01"), "alt      neu\r\n");
    struct stat st {};
    ::stat((s.Directory() / "Łódź.R01").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Read(s.Directory() / "Łódź.TXT"), "alt\r\n");
    EXPECT_FALSE(fs::exists(s.Directory() / ".~lock.Łódź.TXT#"));
    EXPECT_NE(s.Output().find("Der ungesicherte Text steht in "), std::string::npos) << s.Output();
    EXPECT_NE(s.Output().find("d?.R01."), std::string::npos);
  }
}

// A second program opening a document the first has open warns before
// anything is edited; "Nein" leaves the document to the first.
TEST(DocumentEnd, ASecondProgramOnTheSameDocumentWarns) {
  PtySession first;
  Write(first.Directory() / "BRIEF.TXT", "Text\r\n");
  first.arguments = {(first.Directory() / "BRIEF.TXT").string()};
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(first.WaitForText("Text:BRIEF.TXT")) << first.Dump();

  PtySession second;
  second.arguments = first.arguments;
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(second.WaitForText("BRIEF.TXT ist schon geöffnet")) << second.Dump();
  EXPECT_TRUE(second.Screen().Contains("Prozeß " + std::to_string(first.Pid()))) << second.Dump();
  second.Send("n");
  ASSERT_TRUE(second.WaitForText("Text:NONAME.TXT")) << second.Dump();
  second.Send("\x1bx");
  EXPECT_EQ(second.WaitForExit().code, 0);
  EXPECT_TRUE(fs::exists(first.Directory() / ".~lock.BRIEF.TXT#"));  // still the first's

  first.Send("\x1bx");
  EXPECT_EQ(first.WaitForExit().code, 0);
  EXPECT_FALSE(fs::exists(first.Directory() / ".~lock.BRIEF.TXT#"));
}

}  // namespace
