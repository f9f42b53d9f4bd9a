#pragma once
// Form letters: the document printed once per recipient with its
// placeholders filled — "&&" from the lines of a data file, ".NAME",
// ".VORNAME", ".FIRMA", ".ZUSATZ", ".STRASSE" and ".ORT" from each marked
// address card. A "!" right behind a placeholder goes with it and has the
// paragraph formatted again once the copy is filled.
//
// The letter is first saved as MAIL.$$$ (the earlier one becomes MAIL.BAK);
// when that is not possible nothing is printed. Every copy is its own print
// job, and after each the editor has the letter back as saved. A value is
// put in as it is: placeholders in it are never filled, so every copy takes
// as many data lines as the letter has "&&", and a run ends with its data.
// A letter without "&&" is not printed from a data file (it would never use
// the data up).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/card_record.h"
#include "letters/letters.h"

namespace letters {

// One line filled: the text (at most 140 characters) and whether a "!"
// asked for the paragraph to be formatted.
struct FilledLine {
  std::string text;
  bool reformat = false;
};
// Each "&&" takes the next value; once there is none, "Fehler!".
FilledLine FillDataLine(std::string_view line,
                        const std::function<std::optional<std::string>()>& nextValue);
// The card's fields without their trailing blanks; placeholders are
// case-sensitive.
FilledLine FillAddressLine(std::string_view line, const address::CardRecord& card);

// The data file's values: one per line, each cut at 140 characters. A file
// in UTF-8 is turned into CP437; a character CP437 lacks gives the number of
// the first line that has one and no values.
struct DataValues {
  std::vector<std::string> lines;
  int badLine = 0;
};
DataValues ReadDataValues(const std::string& bytes);

// "Serienbriefe drucken" with the data file named by "Datendatei
// definieren".
void PrintMailFromDataFile(Letters& l, const std::string& mailDataFile);
// "VU-ZEV Serienbriefe".
void PrintMailFromAddresses(Letters& l);

}  // namespace letters
