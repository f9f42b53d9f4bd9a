/*
 * Connects the editor commands to the shared dialogs, menus and file box of the user interface,
 * and the line store to the screen and the message box. Most methods only pass a call on, so
 * commands need not know which dialog object serves them. The boxes are shared state: what is
 * shown must be hidden or popped again, for which the header offers scope guards.
 */
#include "editor/editor.h"

#include "editor/editor_screen.h"
#include "platform/dos_names.h"
#include "ui/file_box.h"
#include "ui/strings.h"

namespace editor {

// The store is built from state, which works because state is declared before it in the class.
Editor::Editor(ui::Ui& userInterface, platform::MemoryBudget& memory, platform::Files& fileSystem)
    : ui(userInterface), budget(memory), files(fileSystem), store(memory, state) {
  // Both callbacks capture this, so they hold only while the Editor stays at its address.
  store.onEvery64th = [this](int) { DrawFreeMemory(*this); };
  store.onMemoryFull = [this] { Tell("Textspeicher voll!"); };
}

void Editor::ClearText() {
  store.Clear();
  restoreBuffer.reset();
  // Text lines count from 1, so 0 matches no cursor line.
  previousCursorLine = 0;
}

std::string Editor::HomeFile(const std::string& name) const {
  const std::string& start = ui.fileBox.startDirectory;
  if (start.empty()) return name;
  // The slash is added only when missing: "/" gives "/name", "/a" gives "/a/name".
  return start + (start.back() == '/' ? "" : "/") + name;
}

std::optional<std::string> Editor::SelectFile(const std::string& mask) {
  // The permission is lent to the shared file box for this one call and withdrawn afterwards.
  // Before the double colon ui means the namespace, as an argument the member.
  ui.fileBox.allowDriveChange = allowDriveChange;
  std::optional<std::string> name = ui::SelectFile(ui, mask);
  ui.fileBox.allowDriveChange = false;
  return name;
}

void Editor::RestoreStartDirectory() {
  ui::RestoreStartDirectory(ui);
}

std::string Editor::FileBoxHint() const {
  return ui::FileBoxHint();
}

void Editor::Tell(const std::string& text) {
  ui.dialogs.messageBox.Tell(text);
}

void Editor::TellLines(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) ui.dialogs.messageBox.SetLine(int(i), lines[i]);
  ui.dialogs.messageBox.Tell();
}

void Editor::TellLineLimit() {
  Tell("Der Text darf nicht länger als 9999 Zeilen werden!"_cp);
}

void Editor::TellNotAvailable() {
  Tell("In dieser Version noch nicht vorhanden!");
}

void Editor::RunFeature(const std::function<void()>& feature) {
  // Calling an empty std::function would throw, so an unset feature gets the message instead.
  if (feature)
    feature();
  else
    TellNotAvailable();
}

int Editor::Ask(const std::string& question) {
  return ui.dialogs.questionBox.AskFromFirst(question);
}

bool Editor::Input(const std::string& prompt, int width, std::string& value, int maxLength) {
  // The row of X characters is as long as width; maxLength limits the input separately.
  ui.dialogs.inputBox.Ask(prompt, std::string(std::size_t(width), 'X'), value, maxLength);
  return ui.lastExit != ui::LastExit::Cancelled;
}

void Editor::ShowWait() {
  ShowWindow("Bitte warten");
}
void Editor::HideWait() {
  HideWindow();
}

void Editor::ShowWindow(const std::string& text) {
  ui.dialogs.textBox.Show(text);
  // Flushed at once, since callers go on working behind the window instead of waiting for a key.
  ui.screen.Flush();
}

void Editor::HideWindow() {
  ui.dialogs.textBox.Hide();
}

void Editor::ShowKeyLine(const std::string& text) {
  ui.dialogs.messageLine.Show(text);
}

void Editor::PushMessage(const std::string& text) {
  ui.dialogs.messageLine.Push(text);
}

void Editor::PopMessage() {
  ui.dialogs.messageLine.Pop();
}

void Editor::PullMenu(int& choice, int& x, int& y, const std::string& title,
                      const std::string& items) {
  ui.menus.PullMenu(choice, x, y, title, items);
}

void Editor::CloseMenu() {
  ui.menus.CloseMenu();
}

// Call this after the screen has its new size, because the row count is read here. With 25 rows
// the message line goes to row 25 and rows 2 to 24 are cleared; row 1 stays.
void Editor::OnScreenRowsChanged() {
  const auto& c = ui.colours;
  ui.dialogs.messageLine.Init(ui.screen.ScreenLines(), 1, 80, c.messageFg, c.messageBg);
  ui.screen.ClearArea(1, 2, 80, ui.screen.ScreenLines() - 1, c.textFg, c.textBg);
}

}  // namespace editor
