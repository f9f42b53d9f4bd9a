// Interface pieces that arrive with the input box, the file box and the
// menus. Until then the editor gets a cancel from each of them.
#include "editor/editor.h"

namespace editor {

bool Editor::Input(const std::string&, int, std::string&, int) { return false; }
std::string Editor::SelectFile(const std::string&) { return std::string(1, char(27)); }
void Editor::RestoreStartDirectory() {}
std::string Editor::FileBoxHint() const { return ""; }

}  // namespace editor
