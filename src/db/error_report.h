#pragma once
// The database error report: every file failure of the database ends here.
// A window "TA E!" shows the failure code; for the three failures a user can
// do something about (100 damaged files, 101 disk full, 4 too many open
// files) the shared message box explains what to do. Then the address card
// file's hook closes its files and the program ends with exit code 0
// (platform::ProgramExit; main restores the terminal).
#include <cstdint>
#include <string>
#include <vector>

#include "db/database.h"
#include "ui/ui.h"

namespace db {

// The lines of the explanatory box for a code (CP437; line 0 is its
// heading); empty for codes without one.
std::vector<std::string> DbErrorLines(int code);

// Shows the report for db.dbStatus and ends the program. A failure while the
// hook runs ends the program at once, without a second window. The file name
// and record number are accepted but not shown.
[[noreturn]] void ReportDbError(Database& db, ui::Ui& ui, const std::string& fileName,
                                int32_t record);

// Makes ReportDbError the database's report for this run.
void InstallDbErrorReport(Database& db, ui::Ui& ui);

}  // namespace db
