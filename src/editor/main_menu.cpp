/*
 * Builds the menu tables and runs the loop in which menus and editor take turns. A chosen row's
 * action runs inside a history command, and many rows call the same handlers as the editor keys.
 * Two flags of MainMenu steer what follows: toEditor, set before each main menu and cleared by a
 * back row, decides between editor and main menu, and quit asks for the end. Neither ends the
 * program by itself, as RunMainLoop first has UnsavedChangesWarning agree. InstallMenuKeyHook is a
 * separate step that RunMainLoop does not take.
 */
#include "editor/main_menu.h"

#include "editor/editor_keys.h"
#include "editor/editor_screen.h"
#include "editor/text_files.h"
#include "platform/cp437.h"

namespace editor {

namespace k = ui::key;
using Then = ui::MenuItem::Then;

namespace {

constexpr char kArrow = ui::MenuTable::kSubmenuArrow;

// A false answer to the warning leaves lock, text and name as they are. The unchanged flag is set
// after the clearing, since LineStore::Clear does not touch it.
void NewText(Editor& ed) {
  if (!UnsavedChangesWarning(ed)) return;
  ed.lock.Release();
  ed.ClearText();
  ed.store.unchanged = true;
  ed.state.documentName = "NONAME.TXT";
  ed.form = ed.newTextForm;
  ed.standIns = 0;
  RedrawTextArea(ed);
  DrawStatusLine(ed);
}

// Input works on a copy, so the name in m changes only when Input returns true.
void DefineDataFile(Editor& ed, MainMenu& m) {
  std::string name = m.dataFileName;
  if (ed.Input("Name der Daten-Datei:", 60, name, 79)) m.dataFileName = name;
}

}  // namespace

// The actions keep references to ed, m and the submenu tables, so both objects must outlive this
// one, and the tables must stay where they are.
MainMenuTables::MainMenuTables(Editor& ed, MainMenu& m) {
  // Actions of the rows: an editor key, a ^K/^Q/^O command with its letter,
  // a command of another part (which may not be there yet).
  auto key = [&ed](ui::KeyCode code) { return [&ed, code] { RunEditorCommand(ed, code); }; };
  auto prefixed = [&ed](void (*prefix)(Editor&, ui::KeyCode), char second) {
    return [&ed, prefix, second] { prefix(ed, ui::KeyCode(second)); };
  };
  // These three call prefixed while the tables are being built; the action that comes back has its
  // own copy of the function pointer and the letter, so it does not depend on the locals of this
  // constructor.
  auto blockKey = [&](char second) { return prefixed(BlockPrefix, second); };
  auto quickKey = [&](char second) { return prefixed(QuickPrefix, second); };
  auto formatKey = [&](char second) { return prefixed(FormatPrefix, second); };
  // Holds a reference to the function, not a copy: one assigned after the tables are built is
  // still found when the row is chosen. It must therefore be given a member of ed or m, never a
  // temporary.
  auto feature = [&ed](const std::function<void()>& f) { return [&ed, &f] { ed.RunFeature(f); }; };
  auto notAvailable = [&ed] { ed.TellNotAvailable(); };
  auto submenu = [&ed, &m](const ui::MenuTable& table) {
    return [&ed, &m, &table] { RunSubmenu(ed, m, table); };
  };

  // In each row the braces hold the help topic, menu and item. A back row has no action; its
  // Then::Back alone makes RunSubmenu clear toEditor.
  block = {
      "M,[ Blockbefehle ]",
      25,
      {
          {"beginn markieren    (^kB)", blockKey('B'), {2, 1}},
          {"ende markieren      (^kK)", blockKey('K'), {2, 2}},
          {"absatz markieren  (alt-M)", key(k::AltLetter('M')), {2, 3}},
          {"erweitern           (^kX)", blockKey('X'), {2, 4}},
          {"löschen             (^kY)"_cp, blockKey('Y'), {2, 5}},
          {"kopieren            (^kC)", blockKey('C'), {2, 6}},
          {"verschieben         (^kV)", blockKey('V'), {2, 7}},
          {"formatieren         (^kF)", blockKey('F'), {2, 8}},
          {"re-formatieren      (^kN)", blockKey('N'), {2, 9}},
          {"zentrieren          (^kZ)", blockKey('Z'), {2, 10}},
          {"umrahmem          (Alt-R)", key(k::AltLetter('R')), {2, 11}},
          {"block aufheben      (^kH)", blockKey('H'), {2, 12}},
          {"block laden         (^kR)", blockKey('R'), {2, 13}},
          {"block speichern     (^kW)", blockKey('W'), {2, 14}},
          {"linien zeichnen", notAvailable, {2, 15}},
          {"zurück                ESC"_cp, nullptr, {2, 16}, Then::Back},
      },
  };
  cursor = {
      "M,[ Cursor ]",
      19,
      {
          {"textbeginn    (^qR)", quickKey('R'), {3, 1}},
          {"textende      (^qC)", quickKey('C'), {3, 2}},
          {"blockbeginn   (^qB)", quickKey('B'), {3, 3}},
          {"blockende     (^qK)", quickKey('K'), {3, 4}},
          {"wort suchen   (^qF)", quickKey('F'), {3, 5}},
          {"wort ersetzen (^qA)", quickKey('A'), {3, 6}},
          {"zurück          ESC"_cp, nullptr, {3, 7}, Then::Back},
      },
  };
  format = {
      "M,[ Formatieren ]",
      26,
      {
          {"zeile zentrieren     (^oC)", formatKey('C'), {4, 1}},
          {"zeile formatieren    (^oM)", formatKey('M'), {4, 2}},
          {"zeile reformatieren   (^B)", key(k::Ctrl('B')), {4, 3}},
          {"absatz formatieren (alt-F)", key(k::AltLetter('F')), {4, 4}},
          {"linken rand setzen   (^oL)", formatKey('L'), {4, 5}},
          {"rechten rand setzen  (^oR)", formatKey('R'), {4, 6}},
          // The editor key ^O X switches automatic justification.
          {"automatik blocksatz", notAvailable, {4, 7}},
          {"zurück                 ESC"_cp, nullptr, {4, 8}, Then::Back},
      },
  };
  // Shown again after each item until "Zurück", except after the first.
  letter = {
      "M,[ Brief/Drucker ]",
      21,
      {
          {"Briefkopf erstellen", feature(m.createLetterhead), {5, 1}},
          {"Adresse auswählen"_cp,
           [&ed, &m] {
             // Written out instead of using feature because a second step follows: the key line is
             // drawn again before RunSubmenu opens this menu once more.
             ed.RunFeature(m.selectAddress);
             DrawKeyLine(ed);
           },
           {5, 2},
           Then::Again},
          {"VU-ZEV Serienbriefe", feature(m.formLettersFromCards), {5, 3}, Then::Again},
          {"Datendatei definieren", [&ed, &m] { DefineDataFile(ed, m); }, {5, 4}, Then::Again},
          {"Serienbriefe drucken", feature(m.formLettersFromFile), {5, 5}, Then::Again},
          {"drucker Wählen"_cp, feature(m.choosePrinter), {5, 6}, Then::Again},
          {"druckerCodes anpassen", feature(m.editPrinterDriver), {5, 7}, Then::Again},
          {"briefkopf laden", feature(m.loadLetterhead), {5, 8}, Then::Again},
          {"seitenansicHt (Alt-V)", feature(ed.previewPages), {5, 10}, Then::Again},
          {"Zurück            ESC"_cp, nullptr, {5, 9}, Then::Back},
      },
  };
  // "Editieren" needs no action: toEditor is still true after it, so RunMainLoop goes on to the
  // editor.
  main = {
      "M,[ RA-ZODO 2.03 ]",
      19,
      {
          {"Editieren", nullptr, {1, 1}},
          {"Laden          (F3)",
           [&ed] {
             if (UnsavedChangesWarning(ed)) LoadTextWithPrompt(ed);
           },
           {1, 2}},
          {"Pick-Liste (Alt-F3)", key(k::AltF(3)), {1, 3}},
          {"Speichern      (F2)",
           [&ed] { SaveText(ed, true, 1, ed.store.highest, FileFormat::Text); },
           {1, 4}},
          {"dTp speichern",
           [&ed] { SaveText(ed, true, 1, ed.store.highest, FileFormat::Export); },
           {1, 5}},
          {"dtP laden",
           [&ed] {
             // Typed into the empty document, so that its paragraphs are wrapped
             // to the current margins; the document keeps its name.
             if (!UnsavedChangesWarning(ed)) return;
             ed.ClearText();
             RunEditorCommand(ed, k::CtrlF(3));
             // Stays false when the command left no text module, and then there is nothing to join
             // either.
             ed.textModuleLoads = ed.textModule.has_value();
             // A Linux text's paragraphs are blocks of lines: each is typed
             // as one line, as a DTP text's paragraph is, and so wrapped.
             if (ed.textModuleLoads && ed.textModuleForm.blankLineParagraphs) {
               // The module is built on textModuleText, so it is dropped before that string is
               // replaced and then made anew from the joined text.
               ed.textModule.reset();
               ed.textModuleText = JoinParagraphLines(ed.textModuleText);
               ed.textModule.emplace(ed.textModuleText);
             }
           },
           {1, 6}},
          {"Drucken", feature(ed.printText), {1, 7}},
          {"Textbaustein  (^F3)", key(k::CtrlF(3)), {1, 8}},
          {std::string("Blockbefehle") + kArrow, submenu(block), {1, 9}},
          {std::string("Cursor") + kArrow, submenu(cursor), {1, 10}},
          {std::string("foRmatieren") + kArrow, submenu(format), {1, 11}},
          // The control-code menu: help context 6, every item's topic (6, 1).
          {std::string("steUercodes") + kArrow, feature(ed.controlCodeMenu), {1, 12}},
          {std::string("brIef/Drucker") + kArrow, submenu(letter), {1, 13}},
          {"Neu", [&ed] { NewText(ed); }, {1, 14}},
          {"Adressenverwaltung", feature(ed.addressModule), {1, 15}},
          // Esc chooses this item too, but only returns to the editor.
          {"Quit          Alt-X",
           [&ed, &m] {
             // After Esc quit stays false while toEditor is true, which ends the menu loop and
             // leads to the editor.
             if (ed.ui.lastExit != ui::LastExit::Cancelled) m.quit = true;
           },
           {1, 16}},
      },
  };
}

// The choice starts at 0 at each opening, unlike the main menu's, which is kept while that menu
// comes back. A choice without a row returns with toEditor untouched, so the editor follows.
void RunSubmenu(Editor& ed, MainMenu& m, const ui::MenuTable& table) {
  for (;;) {
    int choice = 0;
    ed.ui.menus.PullMenu(choice, m.subColumn, m.subRow, table);
    ed.CloseMenu();
    const ui::MenuItem* row = table.Row(choice);
    if (!row) return;
    if (row->action) {
      // The guard needs a name to live until the action is done; a temporary would be gone before
      // it. In a menu that opens again, each choice gets a guard of its own.
      auto command = ed.HistoryCommand();
      row->action();
    }
    if (row->then == Then::Back) m.toEditor = false;
    if (row->then != Then::Again) return;
  }
}

// The hook keeps references to the menus and to menu, so both must live as long as it is
// installed. showHelp is looked up at each key press and may be set later; while it is empty, the
// help keys do nothing.
void InstallMenuKeyHook(Editor& ed, MainMenu& menu) {
  ui::Menus& menus = ed.ui.menus;
  menus.menuKeyHook = [&menus, &menu](ui::KeyCode& key, int choice) {
    if (key == k::F(1)) {
      const ui::HelpTopic topic = menus.HelpTopicOf(choice);
      // A topic with menu 0 means that the row has no help.
      if (menu.showHelp && topic.menu != 0) menu.showHelp(topic.menu, topic.item);
    } else if (key == k::AltLetter('H')) {
      if (menu.showHelp) menu.showHelp(88, 88);
    } else if (key == k::AltLetter('X')) {
      // Ends only the menu. As this counts as choosing the last row, "Quit" has to stay last in
      // the main menu and the back row last in each submenu.
      menus.menuRunning = false;
    }
  };
}

void RunMainLoop(Editor& ed, MainMenu& m) {
  auto& s = ed.ui.screen;
  const auto& c = ed.ui.colours;
  const MainMenuTables tables(ed, m);
  m.quit = false;
  bool menuFirst = true;
  while (!m.quit) {
    if (menuFirst) {
      DrawStatusLine(ed);
      if (m.resetPrinterCheck) m.resetPrinterCheck();
      int mainChoice = 0;
      do {
        // Set anew for each turn, or a back row chosen once would keep the user in the menus for
        // good.
        m.toEditor = true;
        ed.ui.menus.PullMenu(mainChoice, m.mainColumn, m.mainRow, tables.main);
        if (const ui::MenuItem* row = tables.main.Row(mainChoice); row && row->action) {
          auto command = ed.HistoryCommand();
          row->action();
        }
      } while (!m.toEditor && !m.quit);
      ed.CloseMenu();
      // A changed text is settled before the program ends: "Zurück", or a
      // save that failed, goes on to the editor with the text.
      if (m.quit && UnsavedChangesWarning(ed)) break;
      // The warning said no, so the wish to quit is withdrawn; otherwise the outer loop would end
      // after the editor without asking again.
      m.quit = false;
    }
    menuFirst = true;
    // Blanks columns 1 to 72 only; the last eight of the top line keep what they show, while the
    // bottom line is cleared in full.
    s.WriteAt(1, 1, c.statusFg, c.statusBg, std::string(72, ' '));
    s.WriteAt(1, s.ScreenLines(), c.statusFg, c.statusBg, std::string(80, ' '));
    s.SetFullTextWindow();
    RunEditor(ed);
    if (ed.quitRequested) {
      // Taken back before the question, so that a request that was turned down does not count
      // again when the editor returns the next time.
      ed.quitRequested = false;
      m.quit = UnsavedChangesWarning(ed);
      // A refused quit goes straight back into the editor, past the menu; an agreed one ends the
      // loop. When the editor was left without a quit request, menuFirst is still true and the
      // main menu follows.
      menuFirst = m.quit;
    }
  }
}

}  // namespace editor
