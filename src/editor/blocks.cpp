#include "editor/blocks.h"

namespace editor {

void BlockCommand(Editor& ed, char) { ed.TellNotAvailable(); }
void MarkWord(Editor& ed) { ed.TellNotAvailable(); }
void MarkParagraph(Editor& ed) { ed.TellNotAvailable(); }
void FrameBlock(Editor& ed) { ed.TellNotAvailable(); }

}  // namespace editor
