#pragma once
// Single-line input fields. A mask says, position by position, which
// characters the value may hold:
//   "9" digits            "Z" blank, "+", "-", digits
//   "A" blank, letters    "N" digits and letters (no blank)
//   "F" file-name characters and the German umlauts
//   "X" every character 32..126 and the German umlauts
//   " ", ",", "." literal positions the cursor skips
//   "+", "-" (first position only) the sign, changed with the + and - keys
// A mask of "X" only is free text, edited by the text-area editor as one row.
// A mask of "+", "-" or "9", then only "9", "," and "." with exactly one
// comma (or full stop), is numeric: typing a comma aligns the number on it.
//
// The settings AutoExitWhenFull and MouseLeavesField are shared with the
// text-area editor and live in ui.textArea.
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

struct Ui;

struct FieldState {
  uint8_t foreground = 7, background = 0;
  // One pair kept by SetFieldColours for RestoreFieldColours.
  uint8_t previousForeground = 7, previousBackground = 0;
};

// Edits the value at the text cursor under the mask; sets ui.lastExit
// (Accepted, Cancelled by Esc, Up, Down). Trailing blanks, commas and full stops
// are removed from the result, which holds at most maxLength characters.
void EditField(Ui& ui, std::string_view mask, std::string& value, int maxLength);
// The answer to an empty field (at most 80 characters).
std::string EditNew(Ui& ui, std::string_view mask);
// Free text of `width` columns.
void EditText(Ui& ui, std::string& value, int width, int maxLength);
// A number of at most 4 digits typed into an empty field of `digits` "9"
// positions; shown right-aligned there afterwards. An invalid entry is 0.
int32_t ReadNumber(Ui& ui, int digits);
// Edits an existing number the same way (0 is entered as by ReadNumber).
void EditNumber(Ui& ui, int32_t& number, int digits);

// A monochrome screen shows fields black on grey.
void SetFieldColours(Ui& ui, int f, int b);
void RestoreFieldColours(Ui& ui);
void SetAutoExit(Ui& ui, bool on);

}  // namespace ui
