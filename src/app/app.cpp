#include "app/app.h"

#include "address/module_files.h"
#include "address/module_menus.h"
#include "app/db_error_report.h"
#include "editor/editor_keys.h"
#include "editor/editor_screen.h"
#include "editor/pick_list.h"
#include "editor/text_files.h"
#include "letters/form_letters.h"
#include "letters/letterhead.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/install_dirs.h"
#include "platform/program_exit.h"
#include "print/driver_editor.h"
#include "print/driver_file.h"
#include "print/preview.h"
#include "ui/keys.h"

namespace app {

App::App(platform::Terminal& terminal, std::size_t memoryLimit, platform::Files& files)
    : budget(memoryLimit),
      ui(terminal, budget),
      database(budget),
      editor(ui, budget, files),
      printing(ui),
      address(ui, database, printing),
      letters(editor, printing, address) {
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
  c.letterheadName = letters.letterheadFile;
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
std::string App::EndAbnormally() noexcept {
  try {
    editor.lock.Release();  // no lock file outlives the program
    // Whatever went wrong, the text typed so far is not lost: beside the
    // document, or where the program keeps its own files when the
    // document's directory takes no file.
    if (editor.store.unchanged) return "";
    std::string copy = editor::WriteRecoveryFile(editor);
    if (copy.empty())
      copy = editor::WriteRecoveryFile(
          editor, editor.HomeFile(platform::FileNamePart(editor.state.documentName)));
    if (copy.empty()) return "Der ungesicherte Text konnte nicht gerettet werden!";
    return "Der ungesicherte Text steht in " + platform::ShownName(platform::MakeFullPath(copy)) +
           ".";
  } catch (...) {
    // The end that is under way keeps its exit code and text.
    return "";
  }
}

print::DocumentLines App::Document() {
  return {editor.store.highest, [this](int n) { return std::string(editor.store.Stored(n)); }};
}

// The printing subsystem's start: "/NOSTAT", the port targets, the default
// driver on LST1, and the commands of the menus and keys.
void App::StartPrinting(const std::vector<std::string>& arguments) {
  auto& p = printing;
  for (const std::string& a : arguments)
    if (platform::UpperCaseGerman(a) == "/NOSTAT") p.channel.noStatusCheck = true;
  if (!printerPorts) {
    platform::PortSettings settings =
        platform::ReadPortSettings(editor.files, editor.SettingsFile(platform::kPortSettingsFile));
    portProblems_ = settings.problems;
    printerPorts = platform::OpenLinuxPrinterPorts(settings);
  }
  p.channel.SetPorts(printerPorts.get());
  p.channel.SetFiles(editor.files);
  p.channel.documentName = [this] { return editor.state.documentName; };
  p.files = &editor.files;
  p.driverDirectories = {platform::ProgramDirectory(), platform::InstalledDataDirectory()};
  p.onDriverChanged = [this] {
    editor.paperLength = printing.driver.paperLength();
    editor.perforation = printing.driver.perforation();
  };
  print::ResetDriver(p.driver);
  p.channel.Open();
  p.DriverChanged();

  editor.printText = [this] { print::PrintDocument(printing, Document(), true); };
  editor.previewPages = [this] { print::ShowPreview(printing, Document()); };
  editor.printBlock = [this] {
    const auto& st = editor.state;
    print::PrintBlock(printing, Document(), st.blockBeginLine, st.blockEndLine, st.blockBeginColumn,
                      st.blockEndColumn);
  };
  editor.controlCodeMenu = [this] {
    std::optional<std::string> command =
        print::InsertControlCode(printing, mainMenu.subColumn, mainMenu.subRow);
    if (!command)
      mainMenu.toEditor = false;
    else if (editor.state.cursorColumn < 137 && !command->empty())
      editor::InsertAtCursor(editor, *command, 3);
  };
  mainMenu.choosePrinter = [this] {
    print::ChooseDriverFile(printing);
    configuration.printerName = print::CurrentDriverName(printing.driver);
  };
  mainMenu.editPrinterDriver = [this] {
    print::EditDriver(printing);
    configuration.printerName = print::CurrentDriverName(printing.driver);
  };
  mainMenu.resetPrinterCheck = [this] { printing.channel.ResetAbort(); };
}

void App::StartUp(const std::vector<std::string>& arguments) {
  auto& s = ui.screen;
  InstallDbErrorReport(database, ui);
  db::StartDatabase(database);
  // The settings: in the user's settings directory, unless the start
  // directory holds an RA-ZODO.CFG (an installation from before, kept as it
  // was).
  editor.settingsDirectory =
      editor::SettingsDirectoryFor(settingsDirectory, editor.HomeFile(editor::kConfigurationFile));
  StartPrinting(arguments);
  address::InstallAddressHook(address);
  editor::InstallMenuKeyHook(editor, mainMenu);
  editor.addressModule = [this] {
    address::AddressModule(address);
    editor::DrawStatusLine(editor);
  };
  mainMenu.selectAddress = [this] { address::SelectAddress(address); };
  mainMenu.createLetterhead = [this] { letters::CreateLetterFrame(letters); };
  mainMenu.loadLetterhead = [this] { letters::LoadLetterhead(letters, true); };
  mainMenu.formLettersFromFile = [this] {
    letters::PrintMailFromDataFile(letters, mainMenu.dataFileName);
  };
  mainMenu.formLettersFromCards = [this] { letters::PrintMailFromAddresses(letters); };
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
      editor.files, editor.SettingsFile(editor::kConfigurationFile), configuration);
  ApplyConfiguration();
  // The form of new documents: the program's own unless the user chose UTF-8.
  std::string textSettings, textProblems;
  platform::ReadWholeFile(editor.files,
                          platform::NativePath(editor.SettingsFile(editor::kTextSettingsFile)),
                          textSettings);  // a missing file: the program's own form
  editor.newTextForm = editor::ParseTextSettings(textSettings, textProblems);
  editor.form = editor.newTextForm;
  letters.letterheadFile = configuration.letterheadName;
  letters::LoadLetterhead(letters, false);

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

  print::LoadConfiguredDriver(printing, configuration.printerName);
  if (!portProblems_.empty())
    ui.dialogs.messageBox.Tell("Fehlerhafte Einstellung der Druckeranschlüsse: "_cp +
                               portProblems_);
  if (!textProblems.empty())
    ui.dialogs.messageBox.Tell("Fehlerhafte Einstellung: "_cp + textProblems);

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
    editor.startUpLoad = true;
    editor::LoadText(editor, name.find('/') == std::string::npos
                                 ? name.substr(0, platform::kMaxFileName)
                                 : name);
    editor.startUpLoad = false;
  }

  editor::RedrawTextArea(editor);
  editor::DrawStatusLine(editor);
  editor::DrawKeyLine(editor);
  ui.keyboard.InstallClock();
}

void App::ShutDown() {
  auto& s = ui.screen;
  editor::WritePendingPickList(editor);
  editor.lock.Release();
  editor::WriteConfiguration(editor.files, editor.SettingsFile(editor::kConfigurationFile, true),
                             CollectConfiguration());
  printing.channel.Close();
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
  } catch (const platform::ProgramExit& e) {
    // The copy is named only once it is complete on disk.
    const std::string notice = EndAbnormally();
    if (notice.empty()) throw;
    throw platform::ProgramExit(e.Code(), e.Text().empty() ? notice : e.Text() + "\n" + notice);
  } catch (const std::exception&) {
    EndAbnormally();
    throw;
  }
  return platform::kExitNormal;
}

}  // namespace app
