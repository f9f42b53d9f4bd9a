#pragma once
// Find (^Q F), find again (Ctrl-L) and find and replace (^Q A) over the text.
#include <string>

#include "editor/editor.h"

namespace editor {

void Find(Editor& ed, bool prompt);
void Replace(Editor& ed);

}  // namespace editor
