// Interface pieces that arrive with the input box, the file box and the
// menus. Until then the editor gets a cancel from each of them.
#include "editor/editor.h"

namespace editor {

bool Editor::Input(const std::string&, int, std::string&, int) { return false; }
std::string Editor::SelectFile(const std::string&) { return std::string(1, char(27)); }
void Editor::RestoreStartDirectory() {}
std::string Editor::FileBoxHint() const { return ""; }
void Editor::PullMenu(int& choice, int&, int&, const std::string&, const std::string&) { choice = 0; }
void Editor::CloseMenu() {}
void Editor::SetMenuKeyHook(MenuKeyHook) {}

}  // namespace editor
