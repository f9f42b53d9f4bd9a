#pragma once
// The editor of one run: the document, its state and the settings and
// remembered values of the editor commands. Every editor operation is a
// function over this one object.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/line_store.h"
#include "editor/text_form.h"
#include "platform/document_lock.h"
#include "platform/files.h"
#include "platform/memory_budget.h"
#include "ui/keys.h"
#include "ui/scope_exit.h"
#include "ui/ui.h"

namespace editor {

// Remembered between find and replace commands.
struct SearchState {
  std::string findWord, findOptions;
  std::string replaceWord, replacement, replaceOptions;
};

struct Editor {
  Editor(ui::Ui& ui, platform::MemoryBudget& budget,
         platform::Files& files = platform::SystemFiles());

  ui::Ui& ui;
  platform::MemoryBudget& budget;
  // Every file the editor reads or writes goes through it.
  platform::Files& files;
  // The lock file that keeps a second program off the document.
  platform::DocumentLock lock{files};
  EditorState state;
  LineStore store;
  // The form the document has on disk and is saved in; documents started
  // new take newTextForm (the user's setting).
  TextForm form;
  TextForm newTextForm;
  // Characters CP437 lacks that the document's file held (shown as the
  // stand-in), and that file: saving over it asks first.
  int standIns = 0;
  platform::FileInfo standInFile;

  // Screen settings.
  bool pageDisplay = false;
  // Page geometry of the current printer driver (its defaults until one is
  // loaded).
  int paperLength = 72;
  int perforation = 6;

  // Set while the document named at the start loads: what can wait for the
  // first screen (writing the pick list, looking through the directory for
  // recovery copies) is done when the program first waits for a key.
  bool startUpLoad = false;
  // The pick list as that load left it (its file and bytes), until written.
  struct PendingFile {
    std::string file, bytes;
  };
  std::optional<PendingFile> pendingPickList;

  // Editor loop.
  // The cursor line as it was when the cursor came to it (^Q L); nothing until
  // the editor has shown a line.
  std::optional<std::string> restoreBuffer;
  int previousCursorLine = 0;
  // The line order the restore buffer was taken in: once lines have moved,
  // the number may name another line, and the buffer is taken again.
  uint64_t restoreLineOrder = 0;
  // F5 and ^K A; the ASCII table's current character, one value with it.
  char& fillChar = ui.pickers.asciiChar;
  // A text module being typed in: while it is open, keys come from it.
  std::optional<platform::FileReader> textModule;
  std::string textModuleText;  // what textModule reads
  TextForm textModuleForm;     // the form of its file
  // The module is the text itself ("dtP laden"): when it ends, the history
  // starts empty as after any load.
  bool textModuleLoads = false;
  bool leaveEditor = false;    // the loop ends after this key
  bool quitRequested = false;  // Alt-X: leave the editor and the program

  SearchState search;
  std::string loadPattern;   // last text entered at "Text laden"
  std::string blockPattern;  // last text entered at "Block laden"
  bool blockPatternCancelled = false;

  // Commands of the printing, letter and address parts of the program; an
  // empty one answers "In dieser Version noch nicht vorhanden!".
  std::function<void()> controlCodeMenu;  // Alt-S, menu "steUercodes"
  std::function<void()> addressModule;    // Alt-A, menu "Adressenverwaltung"
  std::function<void()> printBlock;       // ^K P
  std::function<void()> printText;        // menu "Drucken"
  std::function<void()> previewPages;     // Alt-V, menu "seitenansicHt"
  // Ctrl-F5: the ASCII table; gives the chosen character.
  std::function<bool(uint8_t&)> pickCharacter;
  void RunFeature(const std::function<void()>& feature);

  // Empties the document for another text ("Neu", a load, "dtP laden"): the
  // line store, and the restore buffer of ^Q L, which held a line of the old
  // text.
  void ClearText();

  // The rows of the text area on the current screen.
  int Rows() const { return ui.screen.ScreenLines(); }
  int FirstTextRow() const { return 3; }
  int LastTextRow() const { return Rows() - 1; }

  // Messages and questions through the shared dialog objects.
  void Tell(const std::string& text);
  void TellLines(const std::vector<std::string>& lines);
  // "Der Text darf nicht länger als 9999 Zeilen werden!"
  void TellLineLimit();
  void TellNotAvailable();
  // AskFromFirst on the shared question box: 1 Ja, 2 Nein, 3 Zurück/Esc.
  int Ask(const std::string& question);
  // The shared input box; false on Esc (the value is then unchanged).
  bool Input(const std::string& prompt, int width, std::string& value, int maxLength);
  void ShowWait();  // the "Bitte warten" window
  void HideWait();
  void ShowKeyLine(const std::string& text);
  void PushMessage(const std::string& text);
  void PopMessage();
  // A small window with one line ("... wird geladen"), until HideWindow.
  void ShowWindow(const std::string& text);
  void HideWindow();
  // The pairs above as guards: undone when the scope ends, also when
  // platform::ProgramExit passes (see ui::ScopeExit).
  [[nodiscard]] auto WaitWindow() {
    ShowWait();
    return ui::ScopeExit([this] { HideWait(); });
  }
  [[nodiscard]] auto ShownWindow(const std::string& text) {
    ShowWindow(text);
    return ui::ScopeExit([this] { HideWindow(); });
  }
  // One command of the undo history: what changes the text until the scope
  // ends is one step.
  [[nodiscard]] auto HistoryCommand() {
    store.history.Command();
    return ui::ScopeExit([this] { store.history.EndCommand(); });
  }
  [[nodiscard]] auto PushedMessage(const std::string& text) {
    PushMessage(text);
    return ui::ScopeExit([this] { PopMessage(); });
  }

  // File selection and menus of the interface layer.
  std::optional<std::string> SelectFile(const std::string& mask);  // nothing when cancelled
  std::optional<std::string> SelectAnyFile() { return SelectFile("*.*"); }
  void RestoreStartDirectory();
  std::string FileBoxHint() const;
  bool allowDriveChange = false;
  void PullMenu(int& choice, int& x, int& y, const std::string& title, const std::string& items);
  void CloseMenu();

  // A file in the directory the program started in: the configuration and
  // the pick list live there whatever directory a file box left current.
  std::string HomeFile(const std::string& name) const;
  // The settings (the configuration, the pick list, the printer ports) live
  // in settingsDirectory, in the start directory when it is empty. For
  // writing, the directory is created when missing.
  std::string settingsDirectory;
  std::string SettingsFile(const std::string& name, bool forWriting = false) const;
  // The tall-screen switch moved the bottom row: the message line follows.
  void OnScreenRowsChanged();
};

}  // namespace editor
