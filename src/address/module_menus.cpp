/*
 * Runs the module's menu bar and carries out the chosen item. ModuleMenus builds the tables once,
 * each row holding its action as a closure that may first check for marks or the printer.
 * AddressModule then loops: bar, submenu, close, action, until a bar choice has no submenu. While
 * a menu is up, HotKey gets the keys and reads m.helpContext to tell the bar from a submenu.
 * SelectAddress uses no menus and goes straight to the browser; both entries set a CardFilesGuard
 * before opening the files.
 */
#include "address/module_menus.h"

#include "address/address_printing.h"
#include "address/card_browser.h"
#include "address/card_form.h"
#include "address/card_operations.h"
#include "address/marks.h"
#include "address/module_files.h"
#include "address/word_search.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "ui/help_viewer.h"
#include "ui/keys.h"

namespace address {

namespace {

namespace k = ui::key;
using Then = ui::MenuItem::Then;

constexpr std::size_t kMinFreeMemory = 64000;
// Submenu n uses this value plus n, 11 to 14, which are also the help menu numbers given to the
// tables below.
constexpr int kBarContext = 10;

bool EnoughMemory(Module& m) {
  // Compares the largest single block, not the total: many small free pieces do not count as
  // enough.
  if (m.ui.screen.Budget().LargestFreeBlock() >= kMinFreeMemory) return true;
  Tell(m, "Zu wenig Speicher für Adressenmodul!"_cp);
  return false;
}

// Items of one menu, each with its help topic (menu, item number).
ui::MenuTable Table(std::string title, int width, int helpMenu,
                    std::initializer_list<std::pair<const char*, std::function<void()>>> rows) {
  ui::MenuTable t{std::move(title), width, {}};
  // The help number is taken from the list's size before the row is added, so the first row gets
  // 1. A row inserted in the middle shifts the help numbers of all rows after it.
  for (const auto& [text, action] : rows)
    t.items.push_back(
        {platform::Utf8ToCp437(text), action, {helpMenu, int(t.items.size()) + 1}, Then::Leave});
  return t;
}

// The hot keys of the bar.
struct HotKeyAction {
  ui::KeyCode key;
  // A plain pointer keeps the table constexpr. Lambdas fit only if they capture nothing, so the
  // module is passed in at the call.
  void (*action)(Module&);
};
constexpr HotKeyAction kHotKeys[] = {
    {'+', [](Module& m) { MarkCard(m, m.currentCard); }},
    {'-', [](Module& m) { UnmarkCard(m, m.currentCard); }},
    {k::F(2), EditCard},
    {k::F(4), [](Module& m) { NewCard(m); }},
    {k::kF10, BrowseCards},
    {k::kCtrlPgDn, NextCard},
    {k::kCtrlPgUp, PreviousCard},
};

// The key handler of the module's menus: the hot keys act only in the bar,
// F1 everywhere; the bottom row comes back after each key, and the status.
void HotKey(Module& m, ui::KeyCode key, int choice) {
  ui::Screen& s = m.ui.screen;
  const int rows = s.ScreenLines();
  // Covers the bottom row, where actions write their messages. CloseWindow below must be reached
  // to uncover it, so no branch in between may return early.
  s.OpenWindow(1, rows, 80, rows, 0, 0, 0, "", false, false);
  if (key == k::kF1) {
    // A topic with menu 0 means there is no help for this item.
    const ui::HelpTopic topic = m.ui.menus.HelpTopicOf(choice);
    if (topic.menu != 0) ui::ShowHelp(m.ui, topic.menu, topic.item);
  } else if (key == k::AltLetter('H')) {
    // Like F1, tested before the context, so it works in the submenus too.
    ui::ShowHelp(m.ui, 88, 88);
  } else if (m.helpContext == kBarContext) {
    for (const HotKeyAction& h : kHotKeys)
      if (h.key == key) h.action(m);
  }
  s.CloseWindow();
  // Marking or adding a card changes the counts in the status row.
  ShowStatus(m);
}

// Restores the menu engine's settings however the module ends.
class MenuSettings {
 public:
  // The old value is saved in the initialiser list, before the body switches moving off.
  explicit MenuSettings(ui::Menus& menus) : menus_(menus), moveAllowed_(menus.menuMoveAllowed) {
    menus_.menuMoveAllowed = false;
  }
  ~MenuSettings() { menus_.menuMoveAllowed = moveAllowed_; }
  MenuSettings(const MenuSettings&) = delete;
  MenuSettings& operator=(const MenuSettings&) = delete;

 private:
  ui::Menus& menus_;
  bool moveAllowed_;
};

bool PrinterReady(Module& m) {
  return m.printing.channel.CheckPrinterReady();
}

}  // namespace

ModuleMenus::ModuleMenus(Module& m) {
  // The inner closure copies f, since op's parameter is gone when the menu calls the action. The
  // module is held by reference and must outlive the tables.
  auto op = [&m](void (*f)(Module&)) { return [&m, f] { f(m); }; };
  auto ifMarked = [&m](void (*f)(Module&)) {
    return [&m, f] {
      if (AnyMarked(m)) f(m);
    };
  };
  // These functions report whether they found a card; the form is redrawn only if they did.
  auto toMarked = [&m](bool (*f)(Module&)) {
    return [&m, f] {
      if (AnyMarked(m) && f(m)) ShowCard(m);
    };
  };
  // Printing: all cards once the printer is ready, the marked ones only
  // when there are any.
  auto whenReady = [&m](std::function<void()> f) {
    return [&m, f] {
      if (PrinterReady(m)) f();
    };
  };
  // Marks are checked first, so without any the printer is not asked at all.
  auto markedWhenReady = [&m](std::function<void()> f) {
    return [&m, f] {
      if (AnyMarked(m) && PrinterReady(m)) f();
    };
  };
  // The order of the rows is tied to Submenu, which maps 1 to 4 to the tables. The byte 0x1A shows
  // as an arrow to the right in code page 437.
  bar = Table("M,[VA-Vivuvu]", 10, 10,
              {{"Karte    \x1a", nullptr},
               {"Suchen   \x1a", nullptr},
               {"Markieren\x1a", nullptr},
               {"Drucken  \x1a", nullptr},
               {"Exit      ", nullptr}});
  card = Table("M,[Karte]", 17, 11,
               {{"Editieren", op(EditCard)},
                {"Neu", [&m] { NewCard(m); }},
                {"Löschen", op(DeleteCard)},
                {"Wiederherstellen", op(RestoreCard)},
                {"Duplizieren", op(DuplicateCard)},
                {"Zugriffscode änd.", op(ChangeAccessCode)},
                {"Exit", nullptr}});
  // The word searches get false here and stop at each hit; the rows in the marks table pass true
  // and mark the hits instead.
  search = Table("M,[Suchen]", 14, 12,
                 {{"Zugriffscode", op(GoToAccessCode)},
                  {"Adresse", [&m] { SearchAddressWord(m, false); }},
                  {"Bemerkung", [&m] { SearchRemarkWord(m, false); }},
                  {"Vorwärts", op(NextCard)},
                  {"Zurück", op(PreviousCard)},
                  {"Erste Adresse", op(FirstCard)},
                  {"Letzte Adresse", op(LastCard)},
                  {"Adressenliste", op(BrowseCards)},
                  {"Exit", nullptr}});
  marks = Table("M,[Markieren]", 15, 13,
                {{"Markieren", [&m] { MarkCard(m, m.currentCard); }},
                 {"Mark. Aufheben", [&m] { UnmarkCard(m, m.currentCard); }},
                 {"nach Adresse", [&m] { SearchAddressWord(m, true); }},
                 {"nach Bemerkung", [&m] { SearchRemarkWord(m, true); }},
                 {"Alle aufheben", op(UnmarkAll)},
                 {"Nächste Karte", toMarked(NextMarkedCard)},
                 {"Vorherige Karte", toMarked(PreviousMarkedCard)},
                 {"Alle löschen", ifMarked(DeleteMarked)},
                 {"Exit", nullptr}});
  // The flag passed to the list and card printing picks the cards: false for all, true for the
  // marked ones. The wrappers nest: the labels row checks the marks, then the printer, then
  // prints.
  print = Table("M,[Drucken]", 24, 14,
                {{"Karteikarte  (eine)", whenReady(op(PrintCardScreen))},
                 {"Etikett      (eine)", [&m] { PrintLabel(m, false); }},
                 {"Adressenliste(alle)", whenReady([&m] { PrintAddressList(m, false); })},
                 {"karteikarten (alle)", whenReady([&m] { PrintCards(m, false); })},
                 {"Liste        (markierte)", markedWhenReady([&m] { PrintAddressList(m, true); })},
                 {"karteikarten (markierte)", markedWhenReady([&m] { PrintCards(m, true); })},
                 {"Etiketten    (markierte)", markedWhenReady(op(PrintLabels))},
                 {"Zurück", nullptr}});
}

// The pointer leads into this object and is valid only as long as it lives. "Exit", item 5, falls
// to the default like any other number.
const ui::MenuTable* ModuleMenus::Submenu(int barChoice) const {
  switch (barChoice) {
    case 1:
      return &card;
    case 2:
      return &search;
    case 3:
      return &marks;
    case 4:
      return &print;
    default:
      return nullptr;
  }
}

void AddressModule(Module& m) {
  ui::Menus& menus = m.ui.menus;
  MenuSettings settings(menus);
  if (!EnoughMemory(m)) return;
  // HotKey takes the key by value, so the menu engine gets it back unchanged. The hook is removed
  // when the module returns.
  ui::ScopedMenuKeyHook hook(menus, [&m](ui::KeyCode& key, int choice) { HotKey(m, key, choice); });
  m.ui.screen.CursorOff();
  // Cleared before OpenCardForm, which is given the current card.
  ClearCard(m.currentCard);
  ClearCard(m.deletedCard);
  OpenCardForm(m.ui, m.currentCard);
  CardFilesGuard guard(m);
  if (!OpenCardFiles(m)) {
    // On false the card files need no closing here; only the form has to go.
    CloseCardForm(m.ui);
    return;
  }
  const ModuleMenus tables(m);
  // Reset only here. The choice is kept in the module, so each later pass hands the last one back
  // to PullMenu.
  m.barChoice = 0;
  for (;;) {
    // A printout aborted in one pass does not silence the next.
    m.printing.channel.ResetAbort();
    // Must be set before PullMenu, because HotKey reads it while the bar is up.
    m.helpContext = kBarContext;
    ShowStatus(m);
    ShowMessage(
        m, "^PgUp/^PgDn:Blättern  F2:Editieren  F10:Liste  F4:Neu  +/-:Markieren  ESC:Text"_cp);
    menus.PullMenu(m.barChoice, m.barColumn, m.barRow, tables.bar);
    ShowMessage(m, "VA-VIVUVU      ESC:VA-Vivuvu Hauptmenü"_cp);
    const ui::MenuTable* sub = tables.Submenu(m.barChoice);
    int subChoice = 0;
    if (sub) {
      // Bar item 3 gives 13, the help menu of the marks table; any value but 10 also turns the
      // bar's hot keys off.
      m.helpContext = kBarContext + m.barChoice;
      menus.PullMenu(subChoice, m.subColumn, m.subRow, *sub);
    }
    // The choice is held in subChoice, so the menus can be closed before the action uses the
    // screen.
    menus.CloseMenu();
    if (!sub) break;
    // No row, or one without an action such as "Exit", simply leads back to the bar.
    if (const ui::MenuItem* row = sub->Row(subChoice); row && row->action) row->action();
    if (sub == &tables.marks) ShowMark(m);
  }
  CloseCardFiles(m);
  CloseCardForm(m.ui);
}

void SelectAddress(Module& m) {
  if (!EnoughMemory(m)) return;
  // Checked before OpenCardFiles, which would create a missing card file instead of reporting it.
  if (!platform::FileExists(ModuleCardFile().data)) {
    Tell(m, "Keine Adressendaten gefunden!");
    return;
  }
  // Sets the switch back on every way out, exceptions included. It is declared before the guard
  // and so is destroyed after it.
  struct ShowCardsAgain {
    Module& m;
    ~ShowCardsAgain() { m.showCards = true; }
  } again{m};
  // Makes OpenCardFiles fail on an empty file rather than ask for a first card.
  m.showCards = false;
  CardFilesGuard guard(m);
  if (!OpenCardFiles(m)) return;
  BrowseCards(m);
  CloseCardFiles(m);
}

}  // namespace address
