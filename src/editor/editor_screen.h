#pragma once
// The editor's full-screen view: status line (row 1), ruler (row 2), the
// text area (rows 3 to R-1) and the key line (row R), with horizontal
// offsets 1/21/41/61, the block shown in attribute 15, the optional page
// display, and the switch between 25 and 43/50 rows.
#include <string>

#include "editor/editor.h"

namespace editor {

void DrawStatusLine(Editor& ed);
// Row 1 blanked, the key line with the document's name, "INS"/"BLK", ruler.
void DrawKeyLine(Editor& ed);
void DrawRuler(Editor& ed);
void DrawModeFields(Editor& ed);
// The pending command prefix ("^K", "^Q", "^O"; "" blanks it) at column 40.
void DrawPrefix(Editor& ed, const std::string& prefix);
void DrawFreeMemory(Editor& ed);
void DrawLine(Editor& ed, int row, int n, std::string_view text);
void DrawCursorLine(Editor& ed);
void RedrawTextArea(Editor& ed);
void ScrollDownOne(Editor& ed);
void ScrollUpOne(Editor& ed);
int PageNumber(const Editor& ed, int line);
int OffsetForColumn(int column);
void PlaceCursor(Editor& ed);
void ToggleTallScreen(Editor& ed);

// The key line's text for a document name.
std::string KeyLineText(const std::string& documentName);

}  // namespace editor
