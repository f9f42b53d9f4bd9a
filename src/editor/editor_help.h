#pragma once
#include "editor/editor.h"

namespace editor {

// F1: the second help screen (cursor, commands, search), then the first
// (blocks, printer control); each waits for a key.
void ShowEditorHelp(Editor& ed);

}  // namespace editor
