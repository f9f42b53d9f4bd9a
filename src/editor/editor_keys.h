#pragma once
// The full-screen editor: the loop that reads keys, types characters and
// runs the command bound to every other key, with the ^K, ^Q and ^O prefixes.
#include "editor/editor.h"
#include "ui/keys.h"

namespace editor {

// Runs the editor until a leaving key (Esc, F10, ^K D, right button; Alt-X
// also sets quitRequested).
void RunEditor(Editor& ed);
// One pass of the command dispatch for a key that was not typed, as if it
// had been pressed in the editor.
void RunEditorCommand(Editor& ed, ui::KeyCode key);
// The prefix handlers; with second 0 the prefix is shown and a key read.
void BlockPrefix(Editor& ed, ui::KeyCode second = 0);
void QuickPrefix(Editor& ed, ui::KeyCode second = 0);
void FormatPrefix(Editor& ed, ui::KeyCode second = 0);

void TypeCharacter(Editor& ed, char c);
// Inserts a text at the cursor and moves the cursor `advance` columns on;
// refused with the click when it would push characters past column 140.
void InsertAtCursor(Editor& ed, const std::string& text, int advance);

// The word at the cursor (columns first..last), false on a blank.
bool WordAtCursor(const Editor& ed, int& first, int& last);
// The paragraph at the cursor (lines first..last), false on a blank line.
bool ParagraphAtCursor(const Editor& ed, int& first, int& last);

// Joins two line texts; what passes column 140 is given back as `rest`
// (cut at a blank where one is) so that nothing is lost.
struct Joined {
  std::string line, rest;
};
Joined JoinTexts(std::string_view first, std::string_view second);

std::string DateText(const platform::LocalTime& t);       // DD.MM.YY
std::string TimeOfDayText(const platform::LocalTime& t);  // HH:MM:SS

}  // namespace editor
