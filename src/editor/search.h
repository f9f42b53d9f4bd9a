#pragma once
// Find (^Q F), find again (Ctrl-L) and find and replace (^Q A) over the text.
// The words and options are remembered in Editor::search; the prompts only
// fill them in, the searching works on what is remembered.
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace editor {

// Option letters anywhere in the (upper-cased) option text.
struct SearchOptions {
  bool global = false;      // G: from line 1
  bool ignoreCase = false;  // U: a..z and ä ö ü equal to their capitals
  bool noQuestion = false;  // N: replace without asking
};
SearchOptions ParseSearchOptions(std::string_view options);

// The 1-based column of the first occurrence of word in the line padded to
// 140 columns that starts after column `after`; 0 when there is none. An
// empty word is never found.
int FindInLine(std::string_view line, std::string_view word, bool ignoreCase, int after = 0);

// With prompt: "Suchwort" and "Optionen (G,U)"; then the cursor goes to the
// next line holding the find word (from line 1 with G, which is then
// forgotten), or to the line after the text when none does.
void Find(Editor& ed, bool prompt);
// "Suchwort", "Ersatzwort", "Optionen (G,U,N)", then ReplaceWords.
void Replace(Editor& ed);
// Replaces the remembered word from the cursor line (from line 1 with G) to
// the end of the text, asking "Wort ersetzen? (J/N/ESC)" unless N is given.
// An occurrence whose replacement would push text past column 140 is left
// as it is and reported at the end.
void ReplaceWords(Editor& ed);

}  // namespace editor
