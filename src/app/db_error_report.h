#pragma once
// The program's window for a database failure. A window "TA E!" shows the
// failure code; for the three failures a user can do something about (100
// damaged files, 101 disk full, 4 too many open files) the shared message
// box explains what to do (db/error_texts.h). The database then runs the
// card files' hook once and ends the program with exit code 0
// (db/database.h); main restores the terminal.
#include <cstdint>
#include <string>

#include "db/database.h"
#include "ui/ui.h"

namespace app {

// Shows the report for db.dbStatus and waits for the user. The file name
// and record number are accepted but not shown.
void ShowDbError(db::Database& db, ui::Ui& ui, const std::string& fileName, int32_t record);

// Makes ShowDbError the database's report for this run.
void InstallDbErrorReport(db::Database& db, ui::Ui& ui);

}  // namespace app
