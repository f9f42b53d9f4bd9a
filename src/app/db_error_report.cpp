/*
 * Puts the failure code in a window, waits until the user has acknowledged it and then returns,
 * because the hook and the exit are left to the database's own failure sequence. The installed
 * callback captures both objects by reference, so the Ui must live as long as the database can
 * fail.
 */
#include "app/db_error_report.h"

#include <vector>

#include "db/error_texts.h"

namespace app {

void ShowDbError(db::Database& db, ui::Ui& ui, const std::string& fileName, int32_t record) {
  (void)fileName;
  (void)record;
  const int code = db.dbStatus;
  ui.keyboard.ClickSound();
  const std::string suffix = std::string(": ") + "E!";
  ui::Screen& s = ui.screen;
  s.OpenWindow(5, 13, 36, 16, 15, 0, 1, "TA E!", true, true);
  s.WriteInWindow(2, 2, 15, 0, std::to_string(code) + suffix);
  const std::vector<std::string> lines = db::DbErrorLines(code);
  if (!lines.empty()) {
    ui::MessageBox& box = ui.dialogs.messageBox;
    for (std::size_t i = 0; i < lines.size(); ++i) box.SetLine(int(i), lines[i]);
    box.Tell("");
  } else {
    // Without this wait the window would close again at once, as codes without explanatory lines
    // open no message box.
    ui.keyboard.GetKey();
  }
  s.CloseWindow();
}

void InstallDbErrorReport(db::Database& db, ui::Ui& ui) {
  db.reportError = [&db, &ui](const std::string& fileName, int32_t record) {
    ShowDbError(db, ui, fileName, record);
  };
}

}  // namespace app
