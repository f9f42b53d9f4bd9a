#pragma once
// The texts of the database error report, for whoever shows it: the
// program's window (app/db_error_report.h) or kittwerk's standard error.
#include <string>
#include <vector>

namespace db {

// "Datenverwaltungsfehler : TAE! <code>E!" — the heading of every report.
std::string FailureHeading(int code);

// The lines of the explanatory box for a code (CP437; line 0 is its
// heading); empty for codes without one (all but 100, 101 and 4).
std::vector<std::string> DbErrorLines(int code);

// A German sentence (CP437) for every code: what happened and what to do.
// kittwerk prints it beneath the heading; the program's window keeps the
// texts of the DOS program.
std::string DbErrorAdvice(int code);

}  // namespace db
