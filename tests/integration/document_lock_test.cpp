// Two programs, one document: the lock file beside it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;

std::string HostName() {
  // One byte less than the zeroed array is offered, so a name that is cut off still ends in a
  // zero.
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// A process number that no process has any more.
long GoneProcess() {
  // The child exits at once and waitpid reaps it; without the wait it would stay a zombie and its
  // number would still count as existing.
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return long(child);
}

const std::string kLock = ".~lock.BRIEF.TXT#";

TEST(DocumentLock, ALoadWarnsWhileAnotherProgramHasTheDocument) {
  const struct {
    const char* what;
    // Process number, a space, host name; the line end is added when the lock is written.
    std::string holder;
    char answer;
    bool loaded;
  } cases[] = {
      {"a running program here, Nein", "1 " + HostName(), 'n', false},
      {"a running program here, Ja", "1 " + HostName(), 'j', true},
      {"a program of another host", "4711 anderswo", 'n', false},
  };
  for (const auto& c : cases) {
    test::ProgramRun p;
    p.dir.Write("BRIEF.TXT", "Brief\r\n");
    p.dir.Write(kLock, c.holder + "\n");
    // Only queued here: it runs inside Run, before the answer is typed, so p and c must live until
    // then.
    p.Then([&] {
      EXPECT_TRUE(p.ScreenShows("BRIEF.TXT ist schon geöffnet:")) << c.what << p.Screen();
      EXPECT_TRUE(
          p.ScreenShows("RA-ZODO (Prozeß " + c.holder.substr(0, c.holder.find(' ')) + " auf "))
          << c.what;
    });
    p.Type(std::string(1, c.answer));
    p.Run({"BRIEF.TXT"});
    EXPECT_EQ(p.app->editor.store.Stored(1), c.loaded ? "Brief" : "") << c.what;
    // After "j" the lock names this test's own process, since the program runs inside it; after
    // "n" the holder's line must be unchanged.
    const std::string lock = p.dir.Read(kLock);
    EXPECT_EQ(lock, (c.loaded ? std::to_string(::getpid()) + " " + HostName() : c.holder) + "\n")
        << c.what;
  }
}

TEST(DocumentLock, ALockWhoseProgramIsGoneIsTakenOverAndGoesAtTheEnd) {
  test::ProgramRun p;
  p.dir.Write("BRIEF.TXT", "Brief\r\n");
  p.dir.Write(kLock, std::to_string(GoneProcess()) + " " + HostName() + "\n");
  // Checked while the document is open, because Alt-X then removes the lock.
  p.Then(
      [&] { EXPECT_EQ(p.dir.Read(kLock), std::to_string(::getpid()) + " " + HostName() + "\n"); });
  p.Keys({k::AltLetter('X')});
  p.Run({"BRIEF.TXT"});
  ASSERT_TRUE(p.Ended()) << p.Screen();
  EXPECT_FALSE(p.dir.Exists(kLock));
}

TEST(DocumentLock, TheLockFollowsTheDocumentAndGoesWithNeu) {
  test::ProgramRun p;
  p.dir.Write("BRIEF.TXT", "Brief\r\n");
  p.dir.Write("ANDERS.TXT", "Anders\r\n");
  // Ctrl-Y empties the name field before the new name is typed.
  p.Keys({k::kEsc, k::F(3), k::Ctrl('Y')});
  p.Type("ANDERS.TXT");
  p.Keys({k::kEnter});
  p.Then([&] {
    EXPECT_FALSE(p.dir.Exists(kLock));
    EXPECT_TRUE(p.dir.Exists(".~lock.ANDERS.TXT#"));
  });
  p.Keys({k::kEsc});
  // Counted from the highlighted item: a menu item added or removed on the way to "Neu" changes
  // the 13.
  for (int i = 0; i < 13; ++i) p.Keys({k::kDown});
  p.Keys({k::kEnter});  // "Neu"
  p.Then([&] { EXPECT_FALSE(p.dir.Exists(".~lock.ANDERS.TXT#")); });
  p.Run({"BRIEF.TXT"});
}

}  // namespace
