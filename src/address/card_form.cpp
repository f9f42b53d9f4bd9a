/*
 * Shows and edits a card by interpreting lists of field codes. ShowCardFields and EditCardFields
 * walk such a list, treating the mark and the access code as single-line fields and passing
 * address, phone and remarks through the text-area editor as blocks. A block's lines are packed
 * into a byte array, loaded into the editor and, after editing, unpacked into the card. Block
 * coordinates depend on the current text window, so both walks set the card area first. The
 * editor's state is shared, hence the scope object around its use.
 */
#include "address/card_form.h"

#include <vector>

#include "platform/cp437.h"
#include "ui/fields.h"
#include "ui/text_area.h"

namespace address {

namespace {

constexpr int kFieldFg = 0, kFieldBg = 7;

enum Code : char { kMark = 1, kAccessCode = 2, kAddress = 3, kPhone = 9, kRemarks = 11 };

// Cells are absolute and inclusive, and capacity is the characters per line: 77 - 41 + 1 = 37 for
// address and phone, 77 - 23 + 1 = 55 for remarks.
struct Block {
  int left, top, right, bottom;
  int capacity;
};

bool IsBlock(char code) {
  return code == kAddress || code == kPhone || code == kRemarks;
}

Block BlockOf(char code) {
  switch (code) {
    case kAddress:
      return {41, 8, 77, 13, 37};
    case kPhone:
      return {41, 15, 77, 16, 37};
    default:
      return {23, 19, 77, 21, 55};
  }
}

// Visits the lines of a block in their order.
template <typename Card, typename F>
void ForBlockLines(Card& card, char code, F&& f) {
  switch (code) {
    case kAddress:
      for (int i = 1; i <= CardRecord::kAddressLines; ++i) f(card.AddressLine(i));
      break;
    case kPhone:
      f(card.phone);
      f(card.fax);
      break;
    default:
      for (auto& r : card.remarks) f(r);
  }
}

// A block as the text-area editor's array of length-prefixed lines.
std::vector<uint8_t> BlockBytes(const CardRecord& card, char code) {
  std::vector<uint8_t> bytes;
  ForBlockLines(card, code, [&](const auto& line) {
    bytes.push_back(line.length);
    bytes.insert(bytes.end(), line.chars.begin(), line.chars.end());
  });
  return bytes;
}

// Inverse of BlockBytes, visiting the same lines in the same order. The reads are unchecked, so
// bytes must still have the size BlockBytes gave it, for example 6 * (1 + 37) = 228 for the
// address.
void TakeBlockBytes(CardRecord& card, char code, const std::vector<uint8_t>& bytes) {
  std::size_t at = 0;
  ForBlockLines(card, code, [&](auto& line) {
    line.length = bytes[at];
    std::copy_n(bytes.begin() + long(at) + 1, line.chars.size(), line.chars.begin());
    at += 1 + line.chars.size();
  });
}

// The block's cells as an area of the text-area editor (relative to the
// card area).
void SetBlockArea(ui::Ui& ui, char code) {
  const Block b = BlockOf(code);
  const ui::Rect& w = ui.screen.TextWindow();
  // With the card area at column 21, row 5, the address block's corner 41, 8 becomes 41 - 21 + 1 =
  // 21 and 8 - 5 + 1 = 4.
  ui::SetEditArea(ui.textArea, b.left - w.left + 1, b.top - w.top + 1, b.right - w.left + 1,
                  b.bottom - w.top + 1, kFieldFg, kFieldBg);
}

void ShowBlock(ui::Ui& ui, const CardRecord& card, char code) {
  TextAreaScope scope(ui);
  std::vector<uint8_t> bytes = BlockBytes(card, code);
  SetBlockArea(ui, code);
  ui::LoadEditBuffer(ui.textArea, bytes, BlockOf(code).capacity);
  ui::DrawEditArea(ui);
}

// Relies on the scope that EditCardFields holds. The buffer is stored whatever key ended the edit,
// which is why typed text survives Esc.
void EditBlock(ui::Ui& ui, CardRecord& card, char code) {
  std::vector<uint8_t> bytes = BlockBytes(card, code);
  const int capacity = BlockOf(code).capacity;
  SetBlockArea(ui, code);
  ui::LoadEditBuffer(ui.textArea, bytes, capacity);
  ui::EditTextArea(ui);
  ui::StoreEditBuffer(ui.textArea, bytes, capacity);
  TakeBlockBytes(card, code, bytes);
}

template <int Max>
void EditLine(ui::Ui& ui, CardText<Max>& text, int column, int row, std::string_view mask) {
  ui.screen.SetCursorPosition(column, row);
  std::string value = text.Text();
  ui::EditField(ui, mask, value, Max);
  text.Set(value);
}

}  // namespace

TextAreaScope::TextAreaScope(ui::Ui& ui) : ta_(ui.textArea), autoExit_(ta_.autoExitWhenFull) {
  ui::SaveEditorState(ta_);
  ui::SaveSource(ta_);
}

// Undoes the constructor's saves in reverse order. The flag goes back last, so its value from
// before the scope wins over whatever the restore calls leave in it.
TextAreaScope::~TextAreaScope() {
  ui::RestoreSource(ta_);
  ui::RestoreEditorState(ta_);
  ta_.autoExitWhenFull = autoExit_;
}

void SetCardArea(ui::Ui& ui) {
  ui.screen.SetTextWindow(21, 5, 77, 23);
}

void OpenCardForm(ui::Ui& ui, const CardRecord& card) {
  ui.screen.CursorOff();
  const WindowColour c = ModuleWindowColours(ui);
  ui.screen.OpenWindow(20, 4, 79, 22, c.foreground, c.background, 1, "", true, ui.colours.shadows);
  DrawCardLabels(ui);
  ShowCardFields(ui, card, field_list::kFirstDisplay);
}

void CloseCardForm(ui::Ui& ui) {
  ui.screen.CloseWindow();
}

void DrawCardLabels(ui::Ui& ui) {
  static constexpr struct {
    int row;
    const char* label;
  } kLabels[] = {
      {6, "Zugriffscode....:"},  {8, "Name............:"},  {9, "Vorname.........:"},
      {10, "Firma...........:"}, {11, "Zusatz..........:"}, {12, "Straße/Postfach.:"},
      {13, "PLZ + Wohnort...:"}, {15, "Telefon.........:"}, {16, "Telex/Telefax...:"},
      {18, "Bemerkungen.....:"},
  };
  // Each label takes columns 23..39 once ß has become a single CP437 byte.
  for (const auto& l : kLabels) ui.screen.WriteCharsAt(23, l.row, platform::Utf8ToCp437(l.label));
}

void ShowCardFields(ui::Ui& ui, const CardRecord& card, std::string_view fields) {
  ui::Screen& s = ui.screen;
  SetCardArea(ui);
  for (char code : fields) {
    if (code == kMark) {
      // Blanked first, because an empty mark writes nothing and the old character would stay.
      s.WriteAt(21, 5, kFieldFg, kFieldBg, " ");
      s.WriteAt(21, 5, kFieldFg, kFieldBg, card.mark.Text());
    } else if (code == kAccessCode) {
      // The 37 blanks wipe the rest of a longer code shown before.
      s.WriteAt(41, 6, kFieldFg, kFieldBg, std::string(37, ' '));
      s.WriteAt(41, 6, kFieldFg, kFieldBg, card.accessCode.Text());
    } else if (IsBlock(code)) {
      ShowBlock(ui, card, code);
    }
  }
}

void EditCardFields(ui::Ui& ui, CardRecord& card, std::string_view fields) {
  SetCardArea(ui);
  ui::SetFieldColours(ui, kFieldFg, kFieldBg);
  {
    // One scope covers the whole walk, so the settings below hold for each block and are undone at
    // the closing brace.
    TextAreaScope scope(ui);
    ui::TextAreaState& ta = ui.textArea;
    ta.enterEndsOnLastLine = true;
    ta.leaveAtEdges = true;
    ta.wordWrap = false;
    ta.autoExitWhenFull = false;
    ta.startOnLastLineWhenBack = false;
    ta.scrollMode = false;
    std::size_t i = 0;
    while (i < fields.size()) {
      const char code = fields[i];
      if (code == kMark) {
        EditLine(ui, card.mark, 21, 5, "X");
      } else if (code == kAccessCode) {
        EditLine(ui, card.accessCode, 41, 6, std::string(37, 'X'));
      } else if (IsBlock(code)) {
        EditBlock(ui, card, code);
      } else {
        // Nothing was edited here, so lastExit still belongs to an earlier action and must not
        // steer the walk.
        ++i;
        continue;
      }
      if (!IsBlock(code)) ShowCardFields(ui, card, std::string_view(&fields[i], 1));
      if (ui.lastExit == ui::LastExit::Cancelled) break;
      if (ui.lastExit == ui::LastExit::Up) {
        // In the list 3, 9, 11, Up from 9 returns to 3, and Up from 3 edits 3 again.
        if (i > 0) --i;
      } else {
        ++i;
      }
    }
  }
  ui::RestoreFieldColours(ui);
}

void ShowCard(Module& m) {
  ShowCardFields(m.ui, m.currentCard, field_list::kWholeCard);
}

void ShowMark(Module& m) {
  ShowCardFields(m.ui, m.currentCard, field_list::kMark);
}

}  // namespace address
