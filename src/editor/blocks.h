#pragma once
// The block commands of ^K and the block keys Alt-W, Alt-M, Alt-R.
#include "editor/editor.h"

namespace editor {

// ^K with its second key as a letter ('A'..'Z'); ^K D is handled by the
// editor loop (it leaves the editor), and so is the redraw that ends every
// ^K command.
void BlockCommand(Editor& ed, char letter);
void MarkWord(Editor& ed);       // Alt-W
void MarkParagraph(Editor& ed);  // Alt-M
void FrameBlock(Editor& ed);     // Alt-R

}  // namespace editor
