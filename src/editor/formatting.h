#pragma once
// Line layout: squeezing blanks, justifying between the margins, centring,
// word wrap while typing and formatting a block or paragraph into justified
// lines. Lines are 140-column texts; the left margin is the column where
// text starts, the right margin the first column text is wrapped away from.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"

namespace editor {

struct Squeezed {
  std::string line;  // padded to 140
  int words = 0;     // words of two or more characters
};
// left-1 blanks, then the words separated by single blanks. Where the words
// would pass column 140 the indent gives way: no character is ever cut off
// (so justifying never cuts either).
Squeezed SqueezeLine(std::string_view text, int left);
// SqueezeLine's text (the same guarantee, spelled out for the line commands).
std::string SqueezeLineFitting(std::string_view text, int left);
std::string JustifyLine(std::string_view text, int left, int right);
// A text too long to start at the left margin stays where it is.
std::string CentreLine(std::string_view text, int left, int right);
int LongestWord(std::string_view text);
// The paragraph fill of ^K F and Alt-F, on texts alone (form letters fill
// their paragraphs with it too): the words of `lines` (paragraph marks
// dropped) laid into lines from column `left`, each line that a word wrapped
// away from justified up to `right`, the last one with single blanks and the
// paragraph mark; all but the last padded to 140. Nothing when the words need more
// than `maxLines` lines, a word is wider than right - left, or text would pass
// column 140.
std::optional<std::vector<std::string>> FillParagraph(const std::vector<std::string>& lines,
                                                      int left, int right, int maxLines);

// Editor commands.
void WrapWord(Editor& ed);            // after typing made the cursor column right margin + 1
void ReformatCursorLine(Editor& ed);  // Ctrl-B
void JustifyCursorLine(Editor& ed);   // ^O M
void CentreCursorLine(Editor& ed);    // ^O C
// Formats lines b..e into one justified paragraph; `needsBlock` for ^K F.
// False when a message refused it (nothing changed).
bool FormatBlock(Editor& ed, int b, int e, bool needsBlock);
void FormatBlockCommand(Editor& ed);   // ^K F
void ReformatBlockLines(Editor& ed);   // ^K N
void CentreBlockLines(Editor& ed);     // ^K Z
void SetLeftMargin(Editor& ed);        // ^O L
void SetRightMargin(Editor& ed);       // ^O R
void SwitchJustification(Editor& ed);  // ^O X

}  // namespace editor
