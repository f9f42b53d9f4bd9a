#pragma once
// CSV as RFC 4180 describes it: fields separated by commas, records by line
// breaks, a field with a comma, quote or line break in double quotes with
// its quotes doubled. Written with CR LF; read with CR LF, LF or CR.
#include <string>
#include <string_view>
#include <vector>

namespace kittwerk {

struct CsvRecord {
  int line = 0;  // where the record starts, from 1
  std::vector<std::string> fields;
};

// The field as written in a record.
std::string CsvField(std::string_view text);
// The fields as one record, with its line break.
std::string CsvLine(const std::vector<std::string>& fields);

// Splits the text into records. False with `error` (German, naming the
// line) for a quote that is never closed or a quote inside an unquoted
// field. A line break at the very end starts no record.
bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, std::string& error);

}  // namespace kittwerk
