#include "editor/main_menu.h"

#include <initializer_list>

#include "editor/editor_keys.h"
#include "editor/editor_screen.h"
#include "editor/text_files.h"
#include "platform/cp437.h"
#include "ui/strings.h"

namespace editor {

namespace k = ui::key;

namespace {

constexpr char kArrow = char(26);

std::string Items(int width, std::initializer_list<std::string> items) {
  std::string list;
  for (const std::string& item : items) {
    std::string padded = ui::AlignLeft(item, width);
    if (!item.empty() && item.back() == kArrow)
      padded = ui::AlignLeft(item.substr(0, item.size() - 1), width - 1) + kArrow;
    list += padded + "\\";
  }
  list += '\0';
  return list;
}

void Run(const std::function<void()>& f, Editor& ed) {
  ed.RunFeature(f);
}

void NewText(Editor& ed) {
  UnsavedChangesWarning(ed);
  ed.ClearText();
  ed.store.unchanged = true;
  ed.state.documentName = "NONAME.TXT";
  RedrawTextArea(ed);
}

void BlockMenu(Editor& ed, MainMenu& m) {
  int choice = 0;
  m.helpContext = 2;
  ed.PullMenu(choice, m.subColumn, m.subRow, "M,[ Blockbefehle ]", BlockMenuItems());
  ed.CloseMenu();
  static constexpr char kLetters[] = "BK?XYCVFNZ?HRW";
  switch (choice) {
    case 3:
      RunEditorCommand(ed, k::AltLetter('M'));
      break;
    case 11:
      RunEditorCommand(ed, k::AltLetter('R'));
      break;
    case 15:
      ed.TellNotAvailable();
      break;
    case 16:
      m.toEditor = false;
      break;
    default:
      if (choice >= 1 && choice <= 14) BlockPrefix(ed, ui::KeyCode(kLetters[choice - 1]));
  }
}

void CursorMenu(Editor& ed, MainMenu& m) {
  int choice = 0;
  m.helpContext = 3;
  ed.PullMenu(choice, m.subColumn, m.subRow, "M,[ Cursor ]", CursorMenuItems());
  ed.CloseMenu();
  static constexpr char kLetters[] = "RCBKFA";
  if (choice >= 1 && choice <= 6)
    QuickPrefix(ed, ui::KeyCode(kLetters[choice - 1]));
  else
    m.toEditor = false;
}

void FormatMenu(Editor& ed, MainMenu& m) {
  int choice = 0;
  m.helpContext = 4;
  ed.PullMenu(choice, m.subColumn, m.subRow, "M,[ Formatieren ]", FormatMenuItems());
  ed.CloseMenu();
  switch (choice) {
    case 1:
      FormatPrefix(ed, 'C');
      break;
    case 2:
      FormatPrefix(ed, 'M');
      break;
    case 3:
      RunEditorCommand(ed, k::Ctrl('B'));
      break;
    case 4:
      RunEditorCommand(ed, k::AltLetter('F'));
      break;
    case 5:
      FormatPrefix(ed, 'L');
      break;
    case 6:
      FormatPrefix(ed, 'R');
      break;
    case 7:
      ed.TellNotAvailable();
      break;
    default:
      m.toEditor = false;
  }
}

void LetterMenu(Editor& ed, MainMenu& m) {
  for (;;) {
    int choice = 0;
    m.helpContext = 5;
    ed.PullMenu(choice, m.subColumn, m.subRow, "M,[ Brief/Drucker ]", LetterMenuItems());
    ed.CloseMenu();
    switch (choice) {
      case 1:
        Run(m.createLetterhead, ed);
        return;
      case 2:
        Run(m.selectAddress, ed);
        DrawKeyLine(ed);
        break;
      case 3:
        Run(m.formLettersFromCards, ed);
        break;
      case 4: {
        std::string name = m.dataFileName;
        if (ed.Input("Name der Daten-Datei:", 60, name, 79)) m.dataFileName = name;
        break;
      }
      case 5:
        Run(m.formLettersFromFile, ed);
        break;
      case 6:
        Run(m.choosePrinter, ed);
        break;
      case 7:
        Run(m.editPrinterDriver, ed);
        break;
      case 8:
        Run(m.loadLetterhead, ed);
        break;
      default:
        m.toEditor = false;
        return;
    }
  }
}

// One main menu choice.
void Dispatch(Editor& ed, MainMenu& m, int choice, bool escaped) {
  switch (choice) {
    case 1:
      break;
    case 2:
      UnsavedChangesWarning(ed);
      LoadTextWithPrompt(ed);
      break;
    case 3:
      RunEditorCommand(ed, k::AltF(3));
      break;
    case 4:
      SaveText(ed, true, 1, ed.store.highest, FileFormat::Text);
      break;
    case 5:
      SaveText(ed, true, 1, ed.store.highest, FileFormat::Export);
      break;
    case 6:
      UnsavedChangesWarning(ed);
      ed.ClearText();
      RunEditorCommand(ed, k::CtrlF(3));
      break;
    case 7:
      Run(ed.printText, ed);
      break;
    case 8:
      RunEditorCommand(ed, k::CtrlF(3));
      break;
    case 9:
      BlockMenu(ed, m);
      break;
    case 10:
      CursorMenu(ed, m);
      break;
    case 11:
      FormatMenu(ed, m);
      break;
    case 12:
      m.helpContext = 6;
      Run(ed.controlCodeMenu, ed);
      break;
    case 13:
      LetterMenu(ed, m);
      break;
    case 14:
      NewText(ed);
      break;
    case 15:
      Run(ed.addressModule, ed);
      break;
    case 16:
      if (!escaped) m.quit = true;
      break;
    default:
      break;
  }
}

}  // namespace

std::string MainMenuItems() {
  return Items(19, {"Editieren", "Laden          (F3)", "Pick-Liste (Alt-F3)",
                    "Speichern      (F2)", "dTp speichern", "dtP laden", "Drucken",
                    "Textbaustein  (^F3)", std::string("Blockbefehle") + kArrow,
                    std::string("Cursor") + kArrow, std::string("foRmatieren") + kArrow,
                    std::string("steUercodes") + kArrow, std::string("brIef/Drucker") + kArrow,
                    "Neu", "Adressenverwaltung", "Quit          Alt-X"});
}

std::string BlockMenuItems() {
  return Items(
      25, {"beginn markieren    (^kB)", "ende markieren      (^kK)", "absatz markieren  (alt-M)",
           "erweitern           (^kX)", "löschen             (^kY)"_cp, "kopieren            (^kC)",
           "verschieben         (^kV)", "formatieren         (^kF)", "re-formatieren      (^kN)",
           "zentrieren          (^kZ)", "umrahmem          (Alt-R)", "block aufheben      (^kH)",
           "block laden         (^kR)", "block speichern     (^kW)", "linien zeichnen",
           "zurück                ESC"_cp});
}

std::string CursorMenuItems() {
  return Items(19, {"textbeginn    (^qR)", "textende      (^qC)", "blockbeginn   (^qB)",
                    "blockende     (^qK)", "wort suchen   (^qF)", "wort ersetzen (^qA)",
                    "zurück          ESC"_cp});
}

std::string FormatMenuItems() {
  return Items(
      26, {"zeile zentrieren     (^oC)", "zeile formatieren    (^oM)", "zeile reformatieren   (^B)",
           "absatz formatieren (alt-F)", "linken rand setzen   (^oL)", "rechten rand setzen  (^oR)",
           "automatik blocksatz", "zurück                 ESC"_cp});
}

std::string LetterMenuItems() {
  return Items(21, {"Briefkopf erstellen", "Adresse auswählen"_cp, "VU-ZEV Serienbriefe",
                    "Datendatei definieren", "Serienbriefe drucken", "drucker Wählen"_cp,
                    "druckerCodes anpassen", "briefkopf laden", "Zurück            ESC"_cp});
}

void InstallMenuKeyHook(Editor& ed, MainMenu& menu) {
  ui::Menus& menus = ed.ui.menus;
  menus.menuKeyHook = [&menus, &menu](ui::KeyCode& key, int choice) {
    menu.highlighted = choice;
    if (key == k::F(1)) {
      if (menu.showHelp) menu.showHelp(menu.helpContext, menu.helpContext == 6 ? 1 : choice);
    } else if (key == k::AltLetter('H')) {
      if (menu.showHelp) menu.showHelp(88, 88);
    } else if (key == k::AltLetter('X')) {
      menus.menuRunning = false;
    }
  };
}

void RunMainLoop(Editor& ed, MainMenu& m) {
  auto& s = ed.ui.screen;
  const auto& c = ed.ui.colours;
  m.quit = false;
  while (!m.quit) {
    DrawStatusLine(ed);
    if (m.resetPrinterCheck) m.resetPrinterCheck();
    int mainChoice = 0;
    do {
      m.toEditor = true;
      m.helpContext = 1;
      ed.PullMenu(mainChoice, m.mainColumn, m.mainRow, "M,[ RA-ZODO 2.03 ]", MainMenuItems());
      Dispatch(ed, m, mainChoice, ed.ui.lastExit == 1);
    } while (!m.toEditor && !m.quit);
    ed.CloseMenu();
    if (m.quit) break;
    s.WriteAt(1, 1, c.statusFg, c.statusBg, std::string(72, ' '));
    s.WriteAt(1, s.ScreenLines(), c.statusFg, c.statusBg, std::string(80, ' '));
    s.SetFullTextWindow();
    RunEditor(ed);
    if (ed.quitRequested) {
      ed.quitRequested = false;
      m.quit = true;
    }
  }
}

}  // namespace editor
