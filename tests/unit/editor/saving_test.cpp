// Saving never loses a text: at every failure the old or the new text is
// complete on disk and the user is told which; the document's file stays the
// same file (its links, mode and owner); recovery copies are whole or absent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "editor/editor.h"
#include "editor/pick_list.h"
#include "editor/text_files.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "support/faulty_files.h"
#include "support/headless.h"
#include "support/other_user.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using Step = test::FaultyFiles::Step;

const std::string kOld = "alter Text\r\n";
// What the editor has to write for its single line "neuer Text", line end included, so files can
// be compared byte for byte.
const std::string kNew = "neuer Text\r\n";

// Uses lstat, so a symbolic link is described itself and not the file it points to. If the call
// fails, the zeroed struct comes back.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// An editor holding the new text of a document BRIEF.TXT, saving through
// `files`.
struct Saving {
  // The editor is handed `files` by reference, so a FaultyFiles must be declared before the Saving
  // that uses it. The document's name is built from the current directory; the TempDirectory
  // therefore has to exist first.
  explicit Saving(platform::Files& files = platform::SystemFiles())
      : ed(hui.ui, hui.budget, files) {
    ed.store.Create();
    ed.store.Clear();
    ed.store.Put(1, "neuer Text");
    ed.state.documentName = platform::CurrentDirectory() + "/BRIEF.TXT";
  }
  // Saves; every box is confirmed (a message, an identification text).
  bool Save() {
    // Four confirmations are queued, whether they are needed or not. A save that wants more runs
    // out of input, which is caught here and reported as a failure of the test.
    for (int i = 0; i < 4; ++i) {
      hui.terminal.PushIdle(1);
      hui.terminal.PushKey(13);
    }
    bool saved = false;
    try {
      saved = editor::SaveAll(ed);
    } catch (const platform::InputExhausted&) {
      ADD_FAILURE() << "the save asked more than expected";
    }
    return saved;
  }
  std::string Message() const {
    std::string all;
    // Joins the lines of the message box with bars, so a test can search for a sentence without
    // knowing which line it is on.
    for (int i = 0; i < 6; ++i) all += ed.ui.dialogs.messageBox.Line(i) + "|";
    return all;
  }
  // Must come before the editor, which is built from its ui and its budget.
  test::HeadlessUi hui;
  editor::Editor ed;
};

// Step k of a save fails, for every k: a save reported done wrote the new
// text; one reported failed left the old text in the file, or — told to the
// user — complete in the backup; the text stays in memory.
TEST(Saving, EveryFailingStepLeavesTheOldOrTheNewTextAndTheUserIsTold) {
  for (bool existing : {true, false}) {
    // k goes up until a save meets no failing step at all, so the test follows the code by itself
    // when steps are added or removed.
    int k = 1;
    for (;; ++k) {
      test::TempDirectory dir;
      if (existing) dir.Write("BRIEF.TXT", kOld);
      dir.Write("BRIEF.BAK", "ganz alt\r\n");
      test::FaultyFiles files;
      Saving s(files);
      // Set directly before the save, on files that are new in each round, so the count starts
      // again at one.
      files.FailAt(k);
      const bool saved = s.Save();
      const std::string what = "step " + std::to_string(k) + (existing ? "" : " new") + "\n" +
                               files.Journal() + s.Message();
      const std::string now = dir.Exists("BRIEF.TXT") ? dir.Read("BRIEF.TXT") : "(none)";
      // A save may report success although step k failed, if that step was not essential. It is
      // then held to the full result: new text, old text in the backup, and no change mark.
      if (saved) {
        EXPECT_EQ(now, kNew) << what;
        if (existing) {
          EXPECT_EQ(dir.Read("BRIEF.BAK"), kOld) << what;
        }
        EXPECT_TRUE(s.ed.store.unchanged) << what;
      } else {
        EXPECT_EQ(s.ed.ui.dialogs.messageBox.Line(0), "BRIEF.TXT konnte nicht gespeichert werden")
            << what;
        EXPECT_FALSE(s.ed.store.unchanged) << what;
        EXPECT_EQ(s.ed.store.Stored(1), "neuer Text");
        // The file is as it was before, or was never made. The message must then say that it is
        // unchanged; any other content obliges it to point to the backup, which must hold the old
        // text whole.
        if (now == (existing ? kOld : "(none)")) {
          EXPECT_NE(s.Message().find("bisherige Datei ist unverändert"_cp), std::string::npos)
              << what;
        } else {
          EXPECT_NE(s.Message().find("bisherige Fassung steht in BRIEF.BAK"), std::string::npos)
              << what;
          EXPECT_EQ(dir.Read("BRIEF.BAK"), kOld) << what;
        }
      }
      // The work file must be gone after success and failure alike.
      EXPECT_FALSE(dir.Exists("BRIEF.$$S")) << what;
      if (files.Failures() == 0) break;
    }
    // k is now the first number at which nothing failed. The bound makes sure that at least 12
    // steps, or 5 for a new file, were really made to fail, and that the loop did not end at once.
    EXPECT_GT(k, existing ? 12 : 5);
  }
}

// The disk stops at step k (every later step fails too) and the power goes:
// what was not synced is lost. The old text or the new one is still there
// whole, in the file or in its backup.
TEST(Saving, ACrashAtAnyStepLeavesTheOldOrTheNewTextOnDisk) {
  int k = 1;
  for (;; ++k) {
    test::TempDirectory dir;
    dir.Write("BRIEF.TXT", kOld);
    test::FaultyFiles files;
    Saving s(files);
    files.FailAt(k, test::FaultyFiles::Changing(), true);
    // The result is ignored: after a power cut only what is on the disk counts.
    s.Save();
    files.LoseUnsyncedData();
    const std::string now = dir.Read("BRIEF.TXT");
    // The backup is read only if the file holds neither text whole.
    EXPECT_TRUE(now == kOld || now == kNew || dir.Read("BRIEF.BAK") == kOld) << "step " << k << "\n"
                                                                             << files.Journal();
    if (files.Failures() == 0) break;
  }
}

TEST(Saving, TheDocumentsOwnFileGetsTheTextAndKeepsLinksModeAndOwner) {
  test::TempDirectory dir;
  fs::create_directory("echt");
  dir.Write("echt/ZIEL.TXT", kOld);
  fs::create_symlink("echt/ZIEL.TXT", "BRIEF.TXT");
  // A second name for the same file. If saving put a new file in place of the old one, this name
  // would keep the old text and the inode number compared below would change.
  fs::create_hard_link("echt/ZIEL.TXT", "echt/ZWEITER.TXT");
  ASSERT_EQ(::chmod("echt/ZIEL.TXT", 0600), 0);
  const bool root = ::geteuid() == 0;
  // Giving a file to another user needs root, so the owner is set and checked only then.
  if (root) {
    ASSERT_EQ(::chown("echt/ZIEL.TXT", 65534, 65534), 0);
  }
  const ino_t inode = StatOf("echt/ZIEL.TXT").st_ino;
  Saving s;
  ASSERT_TRUE(s.Save()) << s.Message();
  EXPECT_TRUE(fs::is_symlink("BRIEF.TXT"));
  EXPECT_EQ(dir.Read("echt/ZIEL.TXT"), kNew);
  EXPECT_EQ(dir.Read("echt/ZWEITER.TXT"), kNew);
  const struct stat st = StatOf("echt/ZIEL.TXT");
  EXPECT_EQ(st.st_ino, inode);
  // The mask removes the bits for the file type and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
  }
  // The backup lies beside the name the user knows, as private as the file.
  EXPECT_EQ(dir.Read("BRIEF.BAK"), kOld);
  EXPECT_EQ(StatOf("BRIEF.BAK").st_mode & 07777, 0600u);
}

TEST(Saving, AWriteProtectedFileIsRefusedNotReplaced) {
  test::TempDirectory dir;
  dir.Write("BRIEF.TXT", kOld);
  ASSERT_EQ(::chmod("BRIEF.TXT", 0444), 0);
  Saving s;
  // Root may write to the file whatever its mode, and the test makes no exception for root, so the
  // refusal cannot be left to a failing open.
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(s.ed.ui.dialogs.messageBox.Line(2), "Die Datei ist schreibgeschützt."_cp);
  EXPECT_EQ(dir.Read("BRIEF.TXT"), kOld);
  // The refusal comes before any backup is made, so nothing is left behind.
  EXPECT_FALSE(dir.Exists("BRIEF.BAK"));
  EXPECT_FALSE(s.ed.store.unchanged);
}

TEST(Saving, AWritableFileInADirectoryTheUserMayNotWriteIsSaved) {
  test::TempDirectory dir;
  fs::create_directory("fest");
  dir.Write("fest/BRIEF.TXT", kOld);
  ASSERT_EQ(::chown("fest/BRIEF.TXT", test::CheckUser(), test::CheckGroup()), 0);
  // Nothing can be created in this directory, neither a work file nor a backup beside the
  // document, but the file itself can be written. The save has to manage with that.
  ASSERT_EQ(::chmod("fest", 0555), 0);
  // Runs as an ordinary user because root is not bound by the directory's mode. The body returns a
  // description of what went wrong, or an empty string, and the check follows outside.
  std::string failure = test::AsCheckUser([] {
    Saving s;
    s.ed.state.documentName = platform::CurrentDirectory() + "/fest/BRIEF.TXT";
    return s.Save() ? std::string() : "not saved: " + s.Message();
  });
  ::chmod("fest", 0755);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(dir.Read("fest/BRIEF.TXT"), kNew);
}

TEST(Saving, AFileTheUserCannotReadIsAskedForAndNotReplacedWithoutABackup) {
  test::TempDirectory dir;
  dir.Write("BRIEF.TXT", kOld);
  ::chmod(".", 0777);
  ASSERT_EQ(::chown("BRIEF.TXT", test::CheckUser(), test::CheckGroup()), 0);
  // The owner may write but not read, so the old text cannot be copied to a backup. Overwriting
  // would succeed and would destroy the only copy.
  ASSERT_EQ(::chmod("BRIEF.TXT", 0200), 0);
  std::string failure = test::AsCheckUser([] {
    // The key string below is split in two because a hex escape takes in every hex digit after it:
    // written in one piece, the b of "brief" would become part of the escape.
    Saving s;
    // The overwrite question: the file is there although it cannot be read.
    s.hui.terminal.PushText(
        "\x19"
        "brief.txt\rj");
    s.hui.terminal.PushIdle(1);
    s.hui.terminal.PushKey(13);
    bool saved = true;
    try {
      saved = editor::SaveText(s.ed, true, 1, 1, editor::FileFormat::Text);
    } catch (const platform::InputExhausted&) {
      return std::string("waits for a key");
    }
    // Each early return names the point that failed, in the order the user would meet them: no
    // save, the question, the reason, and then the load.
    if (saved) return std::string("saved");
    if (s.ed.ui.dialogs.questionBox.Line(0) != "BRIEF.TXT existiert bereits. Überschreiben?"_cp)
      return "not asked: " + s.ed.ui.dialogs.questionBox.Line(0);
    if (s.ed.ui.dialogs.messageBox.Line(2) != "Die bisherige Datei kann nicht gelesen werden;")
      return "told: " + s.Message();
    // And loading it says so instead of "nicht gefunden".
    s.hui.terminal.PushKey(13);
    editor::LoadText(s.ed, "BRIEF.TXT");
    if (s.ed.ui.dialogs.messageBox.Line(0) != "BRIEF.TXT kann nicht gelesen werden.")
      return "load told: " + s.Message();
    return std::string();
  });
  ::chmod("BRIEF.TXT", 0600);
  ::chmod(".", 0755);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(dir.Read("BRIEF.TXT"), kOld);
}

TEST(Saving, ALinkSomeoneElsePlacedAtTheNameIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another owner needs root to be made";
  test::TempDirectory dir;
  dir.Write("OPFER", kOld);
  fs::create_symlink("OPFER", "BRIEF.TXT");
  // lchown changes the owner of the link itself; chown would follow it and change OPFER.
  ASSERT_EQ(::lchown("BRIEF.TXT", 65534, 65534), 0);
  Saving s;
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(s.ed.ui.dialogs.messageBox.Line(2),
            "Unter diesem Namen steht ein Verweis eines anderen Benutzers.");
  EXPECT_EQ(dir.Read("OPFER"), kOld);
  EXPECT_TRUE(fs::is_symlink("BRIEF.TXT"));
}

TEST(Saving, OlderSpellingsOfTheBackupGoAndNoLinkAtTheWorkFileIsFollowed) {
  test::TempDirectory dir;
  dir.Write("Brief.txt", kOld);
  dir.Write("brief.bak", "alt");
  dir.Write("BRIEF.bak", "älter");
  dir.Write("OPFER", "bleibt");
  fs::create_symlink("OPFER", "Brief.$$S");
  Saving s;
  s.ed.state.documentName = platform::CurrentDirectory() + "/Brief.txt";
  ASSERT_TRUE(s.Save()) << s.Message();
  EXPECT_EQ(dir.Read("Brief.txt"), kNew);
  // Of the two older spellings BRIEF.bak is overwritten with the old text and brief.bak is
  // removed, so one backup remains.
  EXPECT_EQ(dir.Read("BRIEF.bak"), kOld);  // the first spelling on disk is the backup
  EXPECT_FALSE(dir.Exists("brief.bak"));
  EXPECT_EQ(dir.Read("OPFER"), "bleibt");
  // Both questions are needed: exists follows a link and says no for a dangling one, which
  // is_symlink still finds.
  EXPECT_FALSE(fs::is_symlink("Brief.$$S") || fs::exists("Brief.$$S"));
}

// --- Recovery copies ------------------------------------------------------------

TEST(Recovery, ACopyIsPrivateNeverThroughALinkAndTakesTheNextFreeNumber) {
  test::TempDirectory dir;
  // A link to nothing looks like a free name to a test that follows links. Writing there would
  // create NIRGENDS.TXT, so the number has to count as taken.
  fs::create_symlink("NIRGENDS.TXT", "BRIEF.R01");  // dangling
  dir.Write("BRIEF.R02", "ältere Kopie\r\n");
  Saving s;
  const std::string name = editor::WriteRecoveryFile(s.ed);
  EXPECT_EQ(platform::FileNamePart(name), "BRIEF.R03");
  EXPECT_EQ(dir.Read("BRIEF.R03"), kNew);
  EXPECT_EQ(StatOf("BRIEF.R03").st_mode & 07777, 0600u);
  EXPECT_FALSE(dir.Exists("NIRGENDS.TXT"));
  EXPECT_TRUE(fs::is_symlink("BRIEF.R01"));
  EXPECT_EQ(dir.Read("BRIEF.R02"), "ältere Kopie\r\n");
}

TEST(Recovery, ACopyThatCouldNotBeWrittenWholeIsRemovedAndNotNamed) {
  for (Step step : {Step::Write, Step::Sync, Step::Close}) {
    test::TempDirectory dir;
    test::FaultyFiles files;
    Saving s(files);
    // Fails the first step of the given kind only. An incomplete copy would be taken for a good
    // one later, so it must be removed, and the empty name tells the caller that there is none.
    files.FailAt(1, {step});
    EXPECT_EQ(editor::WriteRecoveryFile(s.ed), "") << files.Journal();
    EXPECT_FALSE(dir.Exists("BRIEF.R01")) << files.Journal();
  }
}

TEST(Recovery, TheNoticeAtTheNextLoadNamesTheNewestCopy) {
  test::TempDirectory dir;
  dir.Write("BRIEF.TXT", kOld);
  dir.Write("BRIEF.R01", "neuer\r\n");
  dir.Write("BRIEF.R02", "älter\r\n");
  const auto now = fs::file_time_type::clock::now();
  // The higher number gets the older time, so the notice can name BRIEF.R01 only if it goes by
  // time and not by number.
  fs::last_write_time("BRIEF.R02", now - std::chrono::hours(2));
  fs::last_write_time("BRIEF.R01", now - std::chrono::hours(1));
  Saving s;
  // The Enter that closes the notice has to be queued before the load, which waits for it.
  s.hui.terminal.PushKey(13);
  editor::LoadText(s.ed, "BRIEF.TXT");
  EXPECT_EQ(s.ed.ui.dialogs.messageBox.Line(2), "BRIEF.R01");
}

// --- What is not a text ----------------------------------------------------------

TEST(Loading, ADirectoryADeviceOrAPipeIsRefusedWithAMessage) {
  test::TempDirectory dir;
  fs::create_directory("BRIEFE");
  // Opening a pipe without a writer would block, and /dev/zero never ends. The kind of file must
  // therefore be known before anything is read.
  ASSERT_EQ(::mkfifo("ROHR", 0600), 0);
  const struct {
    std::string name, message;
  } cases[] = {
      {"BRIEFE", "BRIEFE ist ein Verzeichnis, kein Text."},
      {"ROHR", "ROHR ist keine gewöhnliche Datei und wird nicht geladen."_cp},
      {"/dev/zero", "zero ist keine gewöhnliche Datei und wird nicht geladen."_cp},
  };
  for (const auto& c : cases) {
    Saving s;
    s.ed.state.documentName = "VORHER.TXT";
    s.hui.terminal.PushKey(13);
    editor::LoadText(s.ed, c.name);
    EXPECT_EQ(s.ed.ui.dialogs.messageBox.Line(0), c.message);
    // After a refusal the editor is as before: same name, same text, and no entry in the pick
    // list.
    EXPECT_EQ(s.ed.state.documentName, "VORHER.TXT");
    EXPECT_EQ(s.ed.store.Stored(1), "neuer Text");
    EXPECT_TRUE(editor::ReadPickList()[0].Empty());
  }
}

}  // namespace
