/*
 * Provokes database failures on a headless screen and checks what the user is shown and how the
 * program ends. The fixture starts a database and installs the report on it; the tests then raise
 * a failure, by a real mismatch, by setting dbStatus or through FailDb, while scripted keys answer
 * the windows. The report must leave by a ProgramExit with code 0; when it waits for a key the
 * script does not have, InputExhausted comes out instead.
 */
#include "app/db_error_report.h"

#include <gtest/gtest.h>

#include "db/error_texts.h"
#include "db/keyed_table.h"
#include "platform/cp437.h"
#include "platform/headless_terminal.h"
#include "platform/program_exit.h"
#include "support/headless.h"
#include "support/message_boxes.h"
#include "unit/db/db_test_support.h"

namespace {

class ErrorReportTest : public dbtest::ScratchDir {
 protected:
  test::HeadlessUi h;
  db::Database db{h.budget};

  void SetUp() override {
    ScratchDir::SetUp();
    db::StartDatabase(db);
    app::InstallDbErrorReport(db, h.ui);
  }
  std::string Screen() {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += test::Row(h.ui.screen, r) + "\n";
    return all;
  }
  // Runs f, which must end the program with exit code 0.
  void ExpectProgramEnd(const std::function<void()>& f) {
    try {
      f();
      ADD_FAILURE() << "the program did not end";
    } catch (const platform::ProgramExit& e) {
      EXPECT_EQ(e.Code(), 0);
    }
  }
};

TEST_F(ErrorReportTest, OtherCodesShowTheWindowAndWaitForAKey) {
  db::RecordFile f(db);
  // The file is made with records of 100 bytes and opened below with 512; this mismatch is what
  // raises 1003.
  db::CreateRecordFile(f, "L100.DAT", 100);
  db::CloseRecordFile(f);
  const std::string before = Screen();
  // Without a key the report is caught waiting, its window on the screen.
  EXPECT_THROW(db::OpenRecordFile(f, "L100.DAT", 512), platform::InputExhausted);
  EXPECT_EQ(h.terminal.Bells(), 1);
  EXPECT_EQ(test::Row(h.ui.screen, 13), "    ┌TA E!─────────────────────────┐");
  EXPECT_EQ(test::Row(h.ui.screen, 15), "    │ 1003: E!                     │");
  EXPECT_EQ(test::Row(h.ui.screen, 16), "    └──────────────────────────────┘");
  EXPECT_EQ(h.ui.screen.At(7, 15).attr, 15);
  EXPECT_EQ(h.ui.screen.OpenWindows(), 1);
  // The exception left the report in the middle, so its window is still open. It has to go, or it
  // would still stand there when the second run is compared with the first picture.
  h.ui.screen.CloseWindow();

  h.terminal.PushKey('x');
  ExpectProgramEnd([&] { db::OpenRecordFile(f, "L100.DAT", 512); });
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(h.ui.screen.OpenWindows(), 0);
}

TEST_F(ErrorReportTest, ExplainingBoxes) {
  struct Case {
    int code;
    std::vector<const char*> lines;
  } cases[] = {
      {100,
       {"Datenverwaltungsfehler : TAE! 100E!",
        "In der ausgewählten Kartei befindet sich ein Fehler, der die Integrität",
        "der Datenstruktur durcheinandergebracht hat! In der Regel wurde ein",
        "solcher Fehler durch ein früheres Ausschalten oder Resetten des Computers",
        "während des Programmlaufes erzeugt. Versuchen Sie mit Hilfe des",
        "\"Kittwerk\" Programmes die Daten wiederherzustellen."}},
      {101,
       {"Datenverwaltungsfehler : TAE! 101E!",
        "Es können keine Daten auf Ihre Festplatte oder Diskette geschrieben",
        "werden! Vergewissern Sie sich, daß genügend freier Speicherplatz auf",
        "der Platte vorhanden ist und daß sie nicht schreibgeschützt ist!"}},
      {4,
       {"Datenverwaltungsfehler : TAE! 4E!",
        "Es können keine zusätzlichen Dateien geöffnet werden! Vergewissern Sie",
        "sich bitte, daß genügend FILES in der Datei CONFIG.SYS angegben sind",
        "und erhöhen Sie diesen Wert ggf.!"}},
  };
  const std::string before = Screen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    db::RecordFile f(db);
    // Setting the status is enough: CheckDbStatus reports the code it finds there, so none of
    // these failures has to be brought about.
    db.dbStatus = int16_t(c.code);
    test::MessageBoxes told(h.ui);
    // The texts must be looked for while the box stands, since the screen is back to its first
    // state once the program has ended.
    told.whileShown = [&](const ui::MessageBox&) {
      const std::string screen = Screen();
      EXPECT_EQ(h.ui.screen.OpenWindows(), 2);  // the box over the window "TA E!"
      for (const char* line : c.lines) EXPECT_NE(screen.find(line), std::string::npos) << line;
    };
    h.terminal.PushKey('x');  // for the window after the box
    ExpectProgramEnd([&] { db::CheckDbStatus(db, f, 0); });
    EXPECT_EQ(told.Texts().size(), 1u);
    EXPECT_EQ(Screen(), before);
  }
}

// A full disk with the card file's hook: the box for 101, then the hook
// closes the table, then the program ends; everything stored stays.
TEST_F(ErrorReportTest, HookClosesTheFilesAfterTheBox) {
  db::KeyedTable table(db);
  db::CreateTable(table, "C.DAT", 512, "C.ZPA", 37);
  std::vector<uint8_t> card(512, 'c');
  for (int i = 0; i < 40; ++i) {
    std::string k = "card" + std::to_string(i);
    ASSERT_TRUE(db::InsertRecord(table, card.data(), k));
  }
  std::vector<std::string> order;
  // The hook notes how many windows are open when it runs; "hook 0" means the report had taken its
  // windows off before the table was closed.
  db.dbErrorHook = [&] {
    order.push_back("hook " + std::to_string(h.ui.screen.OpenWindows()));
    db::CloseTable(table);
  };
  h.terminal.PushKey(13);  // OK
  ExpectProgramEnd([&] { db::FailDb(db, table.data, db::kWriteFailed, 41); });
  EXPECT_EQ(order, std::vector<std::string>{"hook 0"});
  EXPECT_TRUE(db.inErrorHook);
  EXPECT_FALSE(table.data.IsOpen());

  dbtest::TestDb t;
  db::KeyedTable again(t.db);
  db::OpenTable(again, "C.DAT", 512, "C.ZPA", 37);
  ASSERT_TRUE(t.db.dbOk);
  // card39 was the last one inserted; finding it through a fresh database shows that the close in
  // the hook left complete files behind.
  std::string k = "card39";
  EXPECT_TRUE(db::FindRecord(again, card.data(), k, true));
  db::CloseTable(again);
}

TEST_F(ErrorReportTest, AFailureInTheHookEndsWithoutASecondWindow) {
  db::RecordFile f(db);
  int hookRuns = 0;
  db.dbErrorHook = [&] {
    ++hookRuns;
    db::FailDb(db, f, db::kWriteFailed, 0);
  };
  // A second window would wait for a key that is not there and end in InputExhausted, which
  // ExpectProgramEnd does not catch.
  h.terminal.PushKey('x');  // for the first window only
  db.dbStatus = 1004;
  ExpectProgramEnd([&] { db::CheckDbStatus(db, f, 0); });
  EXPECT_EQ(hookRuns, 1);
  EXPECT_EQ(h.terminal.Bells(), 1);
  EXPECT_EQ(h.ui.screen.OpenWindows(), 0);
}

TEST_F(ErrorReportTest, CacheThatDoesNotFitEndsTheProgram) {
  test::HeadlessUi small(25, true, 20000);
  // Takes 20000 - 14557 = 5443 from the budget beforehand, so that too little is left for the
  // cache.
  small.budget.Reserve(20000 - 14557);
  db::Database tight(small.budget);
  // The report has to be installed before StartDatabase here, because the start itself is what
  // fails.
  app::InstallDbErrorReport(tight, small.ui);
  small.terminal.PushKey('x');
  ExpectProgramEnd([&] { db::StartDatabase(tight); });
  EXPECT_EQ(tight.dbStatus, 1005);
}

}  // namespace
