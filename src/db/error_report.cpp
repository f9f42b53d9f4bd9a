/*
 * Shows a database failure in a window, adds advice where a text exists for the code, lets the
 * card files close through the hook and ends the program by exception. Since this function throws,
 * a caller that uses it as the database's report does not get control back, and the hook has to be
 * run here.
 */
#include "db/error_report.h"

#include "platform/cp437.h"
#include "platform/program_exit.h"

namespace db {

std::vector<std::string> DbErrorLines(int code) {
  std::vector<std::string> lines;
  switch (code) {
    case kReadFailed:
      lines = {FailureHeading(code),
               " ",
               "In der ausgewählten Kartei befindet sich ein Fehler, der die Integrität"_cp,
               "der Datenstruktur durcheinandergebracht hat! In der Regel wurde ein"_cp,
               "solcher Fehler durch ein früheres Ausschalten oder Resetten des Computers"_cp,
               "während des Programmlaufes erzeugt. Versuchen Sie mit Hilfe des"_cp,
               "\"Kittwerk\" Programmes die Daten wiederherzustellen."_cp};
      break;
    case kWriteFailed:
      lines = {FailureHeading(code), " ",
               "Es können keine Daten auf Ihre Festplatte oder Diskette geschrieben"_cp,
               "werden! Vergewissern Sie sich, daß genügend freier Speicherplatz auf"_cp,
               "der Platte vorhanden ist und daß sie nicht schreibgeschützt ist!"_cp};
      break;
    case kTooManyOpenFiles:
      lines = {FailureHeading(code), " ",
               "Es können keine zusätzlichen Dateien geöffnet werden! Vergewissern Sie"_cp,
               "sich bitte, daß genügend FILES in der Datei CONFIG.SYS angegben sind"_cp,
               "und erhöhen Sie diesen Wert ggf.!"_cp};
      break;
    default:
      break;
  }
  return lines;
}

void ReportDbError(Database& db, ui::Ui& ui, const std::string& fileName, int32_t record) {
  (void)fileName;
  (void)record;
  // A set flag means that the failure arose inside the hook. Going on would open a second window
  // and run the hook again while it is still active.
  if (db.inErrorHook) throw platform::ProgramExit(0);
  const int code = db.dbStatus;
  ui.keyboard.ClickSound();
  const std::string suffix = std::string(": ") + "E!";
  ui::Screen& s = ui.screen;
  s.OpenWindow(5, 13, 36, 16, 15, 0, 1, "TA E!", true, true);
  s.WriteInWindow(2, 2, 15, 0, std::to_string(code) + suffix);
  const std::vector<std::string> lines = DbErrorLines(code);
  if (!lines.empty()) {
    ui::MessageBox& box = ui.dialogs.messageBox;
    for (std::size_t i = 0; i < lines.size(); ++i) box.SetLine(int(i), lines[i]);
    box.Tell("");
  } else {
    ui.keyboard.GetKey();
  }
  s.CloseWindow();
  if (db.dbErrorHook) {
    // The flag must be set before the call, or a failure while closing files would not be
    // recognised as one from the hook. It is not cleared, because the program ends right after.
    db.inErrorHook = true;
    db.dbErrorHook();
  }
  throw platform::ProgramExit(0);
}

void InstallDbErrorReport(Database& db, ui::Ui& ui) {
  db.reportError = [&db, &ui](const std::string& fileName, int32_t record) {
    ReportDbError(db, ui, fileName, record);
  };
}

}  // namespace db
