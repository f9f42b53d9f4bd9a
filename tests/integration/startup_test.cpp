/*
 * Starts the program under differing conditions and checks what it has done by the first screen
 * and at its end. The first two tests call app::Main directly with a memory limit, an output
 * function and a terminal factory; the others use ProgramRun, which queues input and then runs the
 * program in a directory of its own. Files a test needs must be written before Run(), since the
 * program reads them as it starts.
 */
#include <gtest/gtest.h>

#include "app/main_program.h"
#include "editor/pick_list.h"
#include "platform/headless_terminal.h"
#include "platform/memory_budget.h"
#include "support/program.h"
#include "ui/keys.h"

#include <chrono>
#include <filesystem>

namespace {

TEST(Startup, RefusesToRunWithTooLittleMemory) {
  std::string out;
  // Set by the terminal factory, so it shows whether the program got as far as asking for a
  // terminal. The refusal has to come earlier, and its message goes to the plain output.
  bool opened = false;
  int code = app::Main({{}, 63999, {}}, [&out](std::string_view s) { out += s; }, [&] {
    opened = true;
    return std::make_unique<platform::HeadlessTerminal>();
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(opened);
  EXPECT_EQ(out, "\nRA-Zodo  Version 2.03\nNicht genügend freier Speicher vorhanden!\n");
}

TEST(Startup, AltXEndsWithExitCodeZero) {
  int code = app::Main({{}, platform::MemoryBudget::kDefaultLimit, {}}, [](std::string_view) {}, [] {
    auto t = std::make_unique<platform::HeadlessTerminal>();
    // The key is queued before the terminal is handed over, because the returned unique_ptr passes
    // ownership to the program.
    t->PushKey(ui::key::AltLetter('X'));
    return t;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace

namespace {

TEST(Startup, TheClockTicksInVirtualTime) {
  test::ProgramRun p;
  // The terminal's idle time moves the clock, not real waiting: 3000 milliseconds show as three
  // seconds.
  p.terminal.PushIdle(3000);
  p.Run();
  // The time takes the last eight characters of the row, hence column 73 for its first digit on an
  // 80-column screen.
  EXPECT_EQ(p.Row(1).substr(p.Row(1).size() - 8), "10:00:03") << p.Screen();
  EXPECT_EQ(p.app->ui.screen.At(73, 1).attr, 79);
}

TEST(Startup, AConfigurationThatCannotBeWrittenDoesNotStopTheEnd) {
  test::ProgramRun p;
  std::filesystem::create_directory(p.dir.Path() / "RA-ZODO.CFG");  // a directory in its way
  p.Keys({ui::key::AltLetter('X')});
  p.Run();
  EXPECT_TRUE(p.Ended());
  EXPECT_EQ(p.ExitCode(), 0);
}

TEST(Startup, SwitchesAndSeveralParametersLoadNothing) {
  // The first element spells out its type so that the list's element type can be deduced; the
  // second pair of braces is then converted to it.
  for (std::vector<std::string> args : {std::vector<std::string>{"/NOSTAT"}, {"A.TXT", "B.TXT"}}) {
    test::ProgramRun p;
    // The file exists, so a blank first line means that the parameters were not taken as a
    // document, not that loading failed.
    p.dir.Write("A.TXT", "Inhalt\r\n");
    p.Run(args);
    EXPECT_EQ(p.app->editor.state.documentName, "NONAME.TXT");
    EXPECT_TRUE(p.app->editor.store.IsBlank(1));
    EXPECT_FALSE(p.dir.Exists("RA-ZODO.PCK"));
  }
  test::ProgramRun p;
  p.dir.Write("A.TXT", "Inhalt\r\n");
  // The counter-check: a single name does load. It is found despite its small letters, and the
  // document takes the full path with the name as it is on disk.
  p.Run({"a.txt"});
  EXPECT_EQ(p.app->editor.store.Stored(1), "Inhalt");
  EXPECT_EQ(p.app->editor.state.documentName, p.dir.Path().string() + "/A.TXT");
}

}  // namespace

namespace {

// The start-up document's pick list entry is written after the first screen,
// at the first wait for a key, and before anything reads the list again.
TEST(Startup, TheStartDocumentIsInThePickListOnceTheProgramWaits) {
  test::ProgramRun p;
  p.dir.Write("A.TXT", "Inhalt\r\n");
  p.Then([&] {
    editor::Editor& ed = p.app->editor;
    EXPECT_FALSE(ed.pendingPickList.has_value());
    // Reads the list back from its file, which shows that the entry was written and not merely
    // kept in memory.
    const editor::PickList list =
        editor::ReadPickList(ed.SettingsFile(editor::kPickListFile), ed.files);
    EXPECT_EQ(list[0].name, p.dir.Path().string() + "/A.TXT");
  });
  p.Keys({ui::key::AltLetter('X')});
  p.Run({"a.txt"});
  EXPECT_TRUE(p.Ended());
}

}  // namespace

namespace {

// A recovery copy of the document named at the start is told once the first
// screen (the text under the main menu) is shown, the newest of them.
TEST(Startup, ARecoveryCopyOfTheStartDocumentIsToldOverTheFirstScreen) {
  test::ProgramRun p;
  p.dir.Write("BRIEF.TXT", "alt\r\n");
  p.dir.Write("BRIEF.R01", "alt neu\r\n");
  p.dir.Write("brief.r02", "alt neuer\r\n");
  // Both copies were written moments apart; setting this one back an hour makes brief.r02 clearly
  // the newer by file time.
  std::filesystem::last_write_time(p.dir.Path() / "BRIEF.R01",
                                   std::filesystem::file_time_type::clock::now() -
                                       std::chrono::hours(1));
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("Zu diesem Text gibt es eine Sicherungskopie")) << p.Screen();
    EXPECT_TRUE(p.ScreenShows("brief.r02")) << p.Screen();
    EXPECT_TRUE(p.ScreenShows("RA-ZODO 2.03")) << p.Screen();
  });
  p.Keys({ui::key::kEnter});
  p.Then([&] {
    EXPECT_FALSE(p.ScreenShows("Sicherungskopie")) << p.Screen();
    EXPECT_TRUE(p.ScreenShows("alt")) << p.Screen();
  });
  // The notice changed nothing in the text, so Alt-X ends the program without a question to
  // answer.
  p.Keys({ui::key::AltLetter('X')});
  p.Run({"BRIEF.TXT"});
  EXPECT_TRUE(p.Ended());
}

}  // namespace
