#pragma once
// The card form: the window in which a card is shown and edited (columns
// 20..79, rows 4..22), its labels and its five field groups, each at fixed
// screen cells and always black on light grey:
//
//   CODE  GROUP        CELLS                 EDITOR
//   1     mark         column 21, row 5      field, mask "X", 1 character
//   2     accessCode   columns 41..77, row 6 field, 37 letters X
//   3     address      columns 41..77, 8..13 text area, 6 lines x 37
//   9     phone        columns 41..77, 15..16 text area, 2 lines x 37
//   11    remarks      columns 23..77, 19..21 text area, 3 lines x 55
//
// A field list is a text of these codes; any other code is skipped.
// Edited block lines are stored at full width (37 or 55, blank-padded), the
// access code without trailing blanks.
#include <string_view>

#include "address/card_record.h"
#include "address/module.h"
#include "ui/text_area.h"

namespace address {

namespace field_list {
inline constexpr std::string_view kWholeCard{"\x03\x09\x0b\x01\x02", 5};
inline constexpr std::string_view kMark{"\x01", 1};
inline constexpr std::string_view kAccessCode{"\x02", 1};
inline constexpr std::string_view kContents{"\x03\x09\x0b", 3};
// The first display when the form opens: codes 1..14.
inline constexpr std::string_view kFirstDisplay{
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e", 14};
}  // namespace field_list

// Hides the cursor, opens the card window, draws the labels and shows the
// card. The window stays until CloseCardForm.
void OpenCardForm(ui::Ui& ui, const CardRecord& card);
void CloseCardForm(ui::Ui& ui);
void DrawCardLabels(ui::Ui& ui);
// Shows the groups of the list in list order.
void ShowCardFields(ui::Ui& ui, const CardRecord& card, std::string_view fields);
// Edits the groups of the list one after another; changes go straight into
// `card`. After each group: Esc (LastExit Cancelled) ends the edit at once,
// keeping what was typed; leaving upward goes back to the previous group of
// the list (or repeats the first); anything else goes on. The text-area settings of the
// form apply while it runs: Enter on the last line ends a block, Up on the
// first line and Down on the last leave it, no word wrap, no automatic exit
// when the last cell is typed.
void EditCardFields(ui::Ui& ui, CardRecord& card, std::string_view fields);

// The text-area editor as a caller leaves it: its area, buffer, source and
// settings come back when the scope ends (the form's blocks, the label).
class TextAreaScope {
 public:
  explicit TextAreaScope(ui::Ui& ui);
  ~TextAreaScope();
  TextAreaScope(const TextAreaScope&) = delete;
  TextAreaScope& operator=(const TextAreaScope&) = delete;

 private:
  ui::TextAreaState& ta_;
  bool autoExit_;
};

// The text window over the card area (columns 21..77, rows 5..23).
void SetCardArea(ui::Ui& ui);
// The current card: all of it, or its mark only.
void ShowCard(Module& m);
void ShowMark(Module& m);

}  // namespace address
