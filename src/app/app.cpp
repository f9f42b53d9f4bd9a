#include "app/app.h"

#include "address/module_files.h"
#include "address/module_menus.h"
#include "app/db_error_report.h"
#include "editor/editor_screen.h"
#include "editor/text_files.h"
#include "platform/dos_names.h"
#include "platform/install_dirs.h"
#include "ui/keys.h"

namespace app {

App::App(platform::Terminal& terminal, std::size_t memoryLimit, platform::Files& files)
    : budget(memoryLimit),
      ui(terminal, budget),
      database(budget),
      editor(ui, budget, files),
      address(ui, database) {
  ui.files = &files;
}

bool IsSwitch(const std::string& parameter) {
  return !parameter.empty() && parameter[0] == '/' && parameter.find('/', 1) == std::string::npos;
}

void App::ApplyConfiguration() {
  const editor::Configuration& c = configuration;
  ui.colours = c.colours;
  editor.state.overwrite = c.overwrite;
  editor.state.autoJustify = c.autoJustify;
  ui.keyboard.screenSaverEnabled = c.screenSaver;
  editor.pageDisplay = c.pageDisplay;
  editor.fillChar = c.fillChar;
  mainMenu.mainColumn = c.mainMenuColumn;
  mainMenu.mainRow = c.mainMenuRow;
  mainMenu.subColumn = c.subMenuColumn;
  mainMenu.subRow = c.subMenuRow;
}

editor::Configuration App::CollectConfiguration() const {
  editor::Configuration c = configuration;
  c.colours = ui.colours;
  c.overwrite = editor.state.overwrite;
  c.autoJustify = editor.state.autoJustify;
  c.screenSaver = ui.keyboard.screenSaverEnabled;
  c.pageDisplay = editor.pageDisplay;
  c.fillChar = editor.fillChar;
  c.tallScreen = ui.screen.ScreenLines() > 30;
  c.mainMenuColumn = uint8_t(mainMenu.mainColumn);
  c.mainMenuRow = uint8_t(mainMenu.mainRow);
  c.subMenuColumn = uint8_t(mainMenu.subColumn);
  c.subMenuRow = uint8_t(mainMenu.subRow);
  return c;
}

// One owner for the cleanups of an abnormal end. Lower layers keep no exit
// hooks of their own: they end by throwing platform::ProgramExit, what they
// opened is closed by the scope that opened it as the exception passes, and
// whatever must be saved or closed after that is one step here, in order.
// Nothing here reads a key: the signal that ended the program is still set.
void App::EndAbnormally() noexcept {
  try {
    // Whatever went wrong, the text typed so far is not lost.
    if (!editor.store.unchanged) editor::WriteRecoveryFile(editor);
  } catch (...) {
    // The end that is under way keeps its exit code and text.
  }
}

void App::StartUp(const std::vector<std::string>& arguments) {
  auto& s = ui.screen;
  InstallDbErrorReport(database, ui);
  db::StartDatabase(database);
  address::InstallAddressHook(address);
  editor::InstallMenuKeyHook(editor, mainMenu);
  editor.addressModule = [this] {
    address::AddressModule(address);
    editor::DrawStatusLine(editor);
  };
  mainMenu.selectAddress = [this] { address::SelectAddress(address); };
  mainMenu.showHelp = [this](int menu, int item) { ui::ShowHelp(ui, menu, item); };
  // The help file of the current directory comes first, then the program's
  // own: beside it (the build), in the data directory it was built for, and
  // in the one beside its "bin" (installed under another prefix).
  const std::string programDirectory = platform::ProgramDirectory();
  ui.help.directories = {programDirectory, platform::InstalledDataDirectory()};
  if (!programDirectory.empty())
    ui.help.directories.push_back(programDirectory + "/../share/ra-zodo");
  // Ctrl-F5: the ASCII table with its hint, as Ctrl-A in a field.
  editor.pickCharacter = [this](uint8_t& character) {
    return ui.keyboard.asciiPickerHook && ui.keyboard.asciiPickerHook(character);
  };

  // Defaults, then the configuration file.
  configuration = editor::Configuration{};
  s.SetBrightBackgrounds(true);
  configuration = editor::ReadConfiguration(
      editor.files, editor.HomeFile(editor::kConfigurationFile), configuration);
  ApplyConfiguration();

  ui.dialogs.ApplyDialogColours();
  ui.dialogs.ApplyDialogShadow(ui.colours.shadows);
  ui.menus.SetMenuShadow(ui.colours.shadows);
  ui.menus.SetMenuColours(ui.colours.statusFg, ui.colours.statusBg, 15, 0, ui.colours.highlight);
  s.CursorOff();

  s.OpenWindow(1, 1, 80, s.ScreenLines(), 7, 0, 0, "", true, false);
  s.SetFullTextWindow();
  const auto& c = ui.colours;
  s.ClearArea(1, 2, 80, 24, c.textFg, c.textBg);

  editor.store.Create();
  editor.store.Clear();
  editor.store.unchanged = true;

  if (configuration.tallScreen) {
    s.ToggleScreenLines();
    editor.OnScreenRowsChanged();
  }
  editor.state.topLine = 1;
  editor.state.leftMargin = 10;
  editor.state.rightMargin = 70;

  if (arguments.size() == 1 && !IsSwitch(arguments[0])) {
    // A name without directories is cut to the DOS limit; a path is kept
    // whole, since a cut one would name another file.
    const std::string& name = arguments[0];
    editor::LoadText(editor, name.find('/') == std::string::npos
                                 ? name.substr(0, platform::kMaxFileName)
                                 : name);
  }

  editor::RedrawTextArea(editor);
  editor::DrawStatusLine(editor);
  editor::DrawKeyLine(editor);
  ui.keyboard.InstallClock();
}

void App::ShutDown() {
  auto& s = ui.screen;
  editor::UnsavedChangesWarning(editor);
  editor::WriteConfiguration(editor.files, editor.HomeFile(editor::kConfigurationFile),
                             CollectConfiguration());
  ui.keyboard.RemoveClock();
  if (s.ScreenLines() > 25 && !s.StartedTall()) s.ToggleScreenLines();
  s.CloseWindow();
  s.CursorNormal();
  editor.store.Clear();
  // The form letters' work files: in the current directory, and in the start
  // directory where the program's own files are kept.
  for (const std::string& name : {std::string("MAIL.$$$"), std::string("MAIL.BAK")}) {
    platform::DeleteFile(name);
    platform::DeleteFile(editor.HomeFile(name));
  }
  editor.RestoreStartDirectory();
  s.Flush();
}

int App::Run(const std::vector<std::string>& arguments) {
  try {
    StartUp(arguments);
    editor::RunMainLoop(editor, mainMenu);
    ShutDown();
  } catch (const std::exception&) {
    EndAbnormally();
    throw;
  }
  return 0;
}

}  // namespace app
