// Interface pieces that arrive with the file box. Until then the editor gets a cancel from each of them.
#include "editor/editor.h"

namespace editor {

std::string Editor::SelectFile(const std::string&) { return std::string(1, char(27)); }
void Editor::RestoreStartDirectory() {}
std::string Editor::FileBoxHint() const { return ""; }

}  // namespace editor
