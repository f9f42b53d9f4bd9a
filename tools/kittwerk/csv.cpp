/*
 * Writes records as CSV text and splits CSV text back into records. CsvLine passes its fields
 * through CsvField, which quotes only where needed. ParseCsv walks the text once with a single
 * index, counting lines as it goes, so that errors and records can name their place in the source.
 * It stops at the first error.
 */
#include "csv.h"

namespace kittwerk {

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvField(fields[i]);
  }
  return line + "\r\n";
}

bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, std::string& error) {
  records.clear();
  std::size_t i = 0;
  int line = 1;
  // CR LF counts as one break of two bytes, so a line is not counted twice. The caller must ensure
  // that `at` lies inside the text.
  auto lineBreak = [&](std::size_t at) -> std::size_t {  // length of a break at `at`, 0 if none
    if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    return text[at] == '\n' ? 1 : 0;
  };
  while (i < text.size()) {
    CsvRecord record;
    record.line = line;
    for (;;) {
      std::string field;
      // The bounds check matters after a trailing comma: "a," at the end of the text still yields
      // a second, empty field.
      if (i < text.size() && text[i] == '"') {
        const int startLine = line;
        ++i;
        for (;;) {
          if (i >= text.size()) {
            error =
                "Zeile " + std::to_string(startLine) + ": Anführungszeichen wird nicht geschlossen";
            return false;
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (std::size_t n = lineBreak(i)) {
            // The break goes into the field as written, but the line counter must move on for
            // later messages.
            field.append(text.substr(i, n));
            i += n;
            ++line;
            continue;
          }
          field += text[i++];
        }
        if (i < text.size() && text[i] != ',' && !lineBreak(i)) {
          error = "Zeile " + std::to_string(line) +
                  ": nach einem Feld in Anführungszeichen fehlt das Komma";
          return false;
        }
      } else {
        while (i < text.size() && text[i] != ',' && !lineBreak(i)) {
          if (text[i] == '"') {
            error = "Zeile " + std::to_string(line) + ": Anführungszeichen mitten im Feld";
            return false;
          }
          field += text[i++];
        }
      }
      record.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      // An empty line between records yields a record with one empty field.
      if (i < text.size()) {
        i += lineBreak(i);
        ++line;
      }
      break;
    }
    records.push_back(std::move(record));
  }
  return true;
}

}  // namespace kittwerk
