#pragma once
// The letterhead (a *.KPF text file, its first nine lines) and the letter
// frame: "Briefkopf erstellen" writes the letterhead, the recipient from the
// current address card, the date and the subject line into lines 1..20 of
// the document.
#include <string>

#include "letters/letters.h"
#include "platform/clock.h"

namespace letters {

// "briefkopf laden" (choose: the file box with "*.KPF" first; Esc changes
// nothing) and the start of the program (letterheadFile as configured). A
// file that is not there leaves the letterhead in memory as it was.
void LoadLetterhead(Letters& l, bool choose);
// "Briefkopf erstellen".
void CreateLetterFrame(Letters& l);
// The date as DD.MM.YY.
std::string TodayText(const platform::LocalTime& t);

}  // namespace letters
