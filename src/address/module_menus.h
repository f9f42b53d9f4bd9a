#pragma once
// The address module's two entries and its menus.
//
// AddressModule ("Adressenverwaltung", Alt-A in the editor): opens the card
// file and the card form and runs the menu bar "M,[VA-Vivuvu]" with its
// submenus "Karte", "Suchen", "Markieren" and "Drucken" until "Exit" (or
// Esc in the bar). While the bar is the active menu the hot keys act on the
// current card: + mark, - unmark, F2 edit, F4 new card, F10 the browser,
// Ctrl-PgDn / Ctrl-PgUp next / previous card; F1 shows the help of the
// highlighted item in every menu of the module (help contexts 10 to 14).
//
// SelectAddress ("Adresse auswählen" in the letter menu): opens the card
// file only to choose a card in the browser; the chosen card stays the
// current card for the letterhead.
#include "address/module.h"
#include "ui/menus.h"

namespace address {

void AddressModule(Module& m);
void SelectAddress(Module& m);

// The module's menus as tables: the bar and its four submenus.
struct ModuleMenus {
  explicit ModuleMenus(Module& m);
  ModuleMenus(const ModuleMenus&) = delete;
  ModuleMenus& operator=(const ModuleMenus&) = delete;

  ui::MenuTable bar, card, search, marks, print;
  // The submenu of bar item 1..4, nullptr for "Exit".
  const ui::MenuTable* Submenu(int barChoice) const;
};

}  // namespace address
