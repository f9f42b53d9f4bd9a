#pragma once
// The module's "Drucken" menu: the card as the form shows it, address
// labels and address lists, for the current card, all cards or the marked
// ones. Everything goes line by line through the current printer driver to
// the output channel, so dot commands in a card become control codes. Each
// command is one print job (an interactive label: one job per label).
//
// A command over several cards walks them in ascending access-code order
// and puts the current card and the file's position back at the end.
#include <array>
#include <string>

#include "address/module.h"

namespace address {

// The label of a card: 8 lines, each at most 31 characters. Line 1 is
// blank; then the company and the addition when not empty, the first name
// and surname when a first name is there ("    z.H. " in front when a line
// stands above it), the street, a blank line and the town.
constexpr int kLabelLines = 8;
constexpr int kLabelWidth = 31;
std::array<std::string, kLabelLines> LabelLines(const CardRecord& card);

// One line of the address list: "name, first name", street and town, each
// in 25 columns, each followed by a blank.
std::string AddressListLine(const CardRecord& card);

// "Karteikarte  (eine)": the card form as on screen, in Elite.
void PrintCardScreen(Module& m);
// "Etikett      (eine)" (interactive: the label may be changed and is
// printed once per "Ja"); batch: printed once as built.
void PrintLabel(Module& m, bool batch);
// "Adressenliste(alle)", "Liste        (markierte)".
void PrintAddressList(Module& m, bool marked);
// "karteikarten (alle)", "karteikarten (markierte)".
void PrintCards(Module& m, bool marked);
// "Etiketten    (markierte)".
void PrintLabels(Module& m);

}  // namespace address
