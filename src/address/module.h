#pragma once
// The address module ("VA-Vivuvu") of one run: the card file's user
// interface with its current card, the card deleted last, the search words,
// the browser's place and the menus' places, and the form letters' own
// access to the marked cards. The program owns one Module for the whole
// run; the card files are open only while the module or the address
// selection runs (module_menus.h), the form letters' handles only during a
// form-letter run (letter_cards.h).
//
// The card file is "VU-ZEV" in the current directory: VU-ZEV.DAT, the index
// VU-ZEV.ZPA and the marks VU-ZEV.TAG (card_file.h).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "address/card_file.h"
#include "address/card_record.h"
#include "db/database.h"
#include "print/printing.h"
#include "ui/ui.h"

namespace address {

constexpr int kBrowseRows = 16;

// The form letters' handles: a card file of their own, read-only, and the
// card read last.
struct LetterAccess {
  explicit LetterAccess(db::Database& db) : cards(db) {}
  CardFile cards;
  CardRecord letterCard;
  std::string cardFileBase;  // set by the form letters ("VU-ZEV")
  int32_t letterMarkedCount = 0;
};

struct Module {
  Module(ui::Ui& ui, db::Database& db, print::Printing& printing);
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  ui::Ui& ui;
  db::Database& db;
  // The current printer driver and output channel of the "Drucken" menu.
  print::Printing& printing;
  CardFile cards;

  // The card the module works on; it keeps its contents after the module
  // ends (the letterhead reads it).
  CardRecord currentCard;
  // The card removed by the last DeleteCard, until a restore attempt or the
  // next opening.
  CardRecord deletedCard;
  // Marked cards: the entries of the marks file while the files are open.
  int32_t MarkedCount() const { return cards.MarkCount(); }

  // The card form is in use (cleared only during the address selection).
  bool showCards = true;
  // The browser runs: marking does not redraw the card form.
  bool browserActive = false;
  // The browser's highlighted row (1..16) and the access code of its top
  // row when it was last left.
  int cursorRow = 1;
  std::string startCode;
  // The words searched last (at most 35 characters each).
  std::string addressSearchWord, remarkSearchWord;

  // Menus: the bar's choice from one pass to the next, the places of the
  // bar and of its submenus, and the help context (10 the bar, 11 "Karte",
  // 12 "Suchen", 13 "Markieren", 14 "Drucken").
  int barChoice = 0;
  int barColumn = 2, barRow = 4;
  int subColumn = 20, subRow = 4;
  int helpContext = 10;

  LetterAccess letters;
};

// The card file's names: VU-ZEV.DAT, .ZPA, .TAG.
CardFileNames ModuleCardFile();

// The colours of the module's windows (card form, browser, label): the
// window colours of the configuration, light grey on black on a monochrome
// screen.
struct WindowColour {
  int foreground, background;
};
WindowColour ModuleWindowColours(const ui::Ui& ui);

// The shared dialogs as the module uses them (texts in CP437): the message
// box, several lines in it, the message line, and the question box, whose
// answer 1 ("Ja") confirms.
void Tell(Module& m, std::string_view text);
void TellLines(Module& m, std::initializer_list<std::string_view> lines);
void ShowMessage(Module& m, std::string_view text);
bool Confirm(Module& m, std::string_view question);

}  // namespace address
