/*
 * Sends cards to the printer as lines of text: the form read off the screen, labels and lists.
 * Selection loads one card after another into m.currentCard, where the printing functions find
 * their data, and PutBack has to end each walk so that the menu gets its own card again. A label
 * passes through the ui's text area, so what is printed is what stands there after any editing.
 */
#include "address/address_printing.h"

#include "address/card_form.h"
#include "platform/cp437.h"
#include "print/printing.h"
#include "ui/strings.h"
#include "ui/text_area.h"

namespace address {

namespace {

// The driver's entries for Elite on and off (".BE", ".EE" by default).
constexpr int kEntryEliteOn = 2, kEntryEliteOff = 3;
constexpr int kListColumn = 25;
// The address list's paper needs room for its headings and margins.
constexpr int kMinListPaper = 11;

bool Ready(Module& m) {
  return m.printing.channel.CheckPrinterReady();
}

void EmptyLines(Module& m, int n) {
  for (int i = 0; i < n; ++i) m.printing.PrintLine("");
}

template <int Max>
bool Blank(const CardText<Max>& t) {
  return ui::TrimRight(t.Text()).empty();
}

// The cards of a multi-card print, one after another in the current card;
// PutBack makes the card current again that was current before, with the
// file's position on it.
class Selection {
 public:
  Selection(Module& m, bool marked) : m_(m), marked_(marked), kept_(m.currentCard) {
    if (marked_)
      m_.cards.RewindMarks();
    else
      m_.cards.Rewind();
  }
  bool Next() {
    if (!marked_) return m_.cards.Next(m_.currentCard);
    std::string code;
    int32_t record = 0;
    // A mark whose card is missing is passed over.
    while (m_.cards.NextMark(code, record))
      if (m_.cards.Find(code, m_.currentCard)) return true;
    return false;
  }
  // The copy goes back first, so a card that Find no longer meets is still shown as it was; Find
  // then moves the file's position to it.
  void PutBack() {
    m_.currentCard = kept_;
    m_.cards.Find(kept_.accessCode.Text(), m_.currentCard);
  }

 private:
  Module& m_;
  bool marked_;
  CardRecord kept_;
};

void PrintLabelLines(Module& m) {
  if (!Ready(m)) return;
  for (int i = 1; i <= kLabelLines; ++i)
    m.printing.PrintLine(m.ui.textArea.lines[std::size_t(i)].substr(0, kLabelWidth));
  EmptyLines(m, 1);
}

}  // namespace

std::array<std::string, kLabelLines> LabelLines(const CardRecord& card) {
  std::array<std::string, kLabelLines> label;
  // n is the next slot to fill, counted from 0. With all fields present, company, addition and
  // name take 1 to 3, the street 4, slot 5 is skipped and the town gets 6, so 8 slots are enough.
  int n = 1;  // line 1 stays blank
  auto add = [&](std::string line) {
    label[std::size_t(n++)] = ui::AlignLeft(line, kLabelWidth).substr(0, kLabelWidth);
  };
  if (!Blank(card.company)) add("    " + card.company.Text());
  if (!Blank(card.addition)) add("    " + card.addition.Text());
  if (!Blank(card.firstName))
    add((n > 1 ? "    z.H. " : "    ") + ui::TrimRight(card.firstName.Text()) + " " +
        card.name.Text());
  add("    " + card.street.Text());
  ++n;
  add("    " + card.town.Text());
  // PrintLabel replaces 31 characters with each line, so a skipped line needs its full width of
  // blanks.
  for (std::string& line : label)
    if (line.empty()) line.assign(kLabelWidth, ' ');
  return label;
}

std::string AddressListLine(const CardRecord& card) {
  return ui::AlignLeft(ui::TrimRight(card.name.Text()) + ", " + card.firstName.Text(),
                       kListColumn) +
         " " + ui::AlignLeft(card.street.Text(), kListColumn) + " " +
         ui::AlignLeft(card.town.Text(), kListColumn) + " ";
}

void PrintCardScreen(Module& m) {
  print::Printing& p = m.printing;
  print::PrintJob job(p.channel);
  SetCardArea(m.ui);
  p.PrintLine(p.driver.command(kEntryEliteOn));
  // The form from the access code down to its lower frame; the row below
  // the window belongs to whatever the form covers and goes out empty.
  print::PrintScreenRegion(p, 2, 57, 2, 18);
  EmptyLines(m, 1);
  p.PrintLine(p.driver.command(kEntryEliteOff));
  EmptyLines(m, 7);
}

void PrintCards(Module& m, bool marked) {
  print::PrintJob job(m.printing.channel);
  Selection cards(m, marked);
  int counter = 0;
  while (Ready(m) && cards.Next()) {
    ++counter;
    ShowMessage(m, "Drucke Karte Nr. " + ui::IntToText(counter));
    if (Ready(m)) {
      // PrintCardScreen copies the screen, so the card has to be drawn before it.
      ShowCard(m);
      PrintCardScreen(m);
    }
  }
  cards.PutBack();
  // The form shows the card the menu acts on again.
  ShowCard(m);
}

void PrintLabel(Module& m, bool batch) {
  ui::Ui& ui = m.ui;
  ui::TextAreaState& ta = ui.textArea;
  TextAreaScope scope(ui);
  ui::ClearEditBuffer(ta);
  const auto label = LabelLines(m.currentCard);
  for (int i = 0; i < kLabelLines; ++i)
    ta.lines[std::size_t(i + 1)].replace(0, kLabelWidth, label[std::size_t(i)]);
  const WindowColour c = ModuleWindowColours(ui);
  ui.screen.OpenWindow(10, 10, 42, 19, c.foreground, c.background, 1, "Adressen-Etikett", true,
                       ui.colours.shadows);
  ui::SetEditArea(ta, 1, 1, kLabelWidth, kLabelLines, c.foreground, c.background);
  if (batch) {
    ui::DrawEditArea(ui);
    print::PrintJob job(m.printing.channel);
    PrintLabelLines(m);
  } else {
    ui::EditTextArea(ui);
    // Each confirmation prints the text area once more, in a job of its own.
    while (Confirm(m, "Etikett drucken")) {
      print::PrintJob job(m.printing.channel);
      PrintLabelLines(m);
    }
  }
  ui.screen.CloseWindow();
}

void PrintLabels(Module& m) {
  print::PrintJob job(m.printing.channel);
  Selection cards(m, true);
  int counter = 0;
  while (cards.Next()) {
    ++counter;
    ShowMessage(m, "Drucke Etikett Nr. " + ui::IntToText(counter));
    if (Ready(m)) PrintLabel(m, true);
  }
  cards.PutBack();
}

void PrintAddressList(Module& m, bool marked) {
  print::Printing& p = m.printing;
  print::PrintJob job(p.channel);
  const int paper = p.driver.paperLength();
  // The heading takes 5 lines and the foot 3. Paper of 8 lines would leave no room for a card, and
  // the held back card would come round for ever; paper below the minimum therefore gets a plain
  // list without headings.
  const bool pages = paper >= kMinListPaper;
  Selection cards(m, marked);
  ui::TextBox& box = m.ui.dialogs.textBox;
  const bool shown = Ready(m);
  if (shown) box.Show("Ich drucke...");
  int pageLine = 0;
  bool came = true, heldBack = false;
  while (came && Ready(m)) {
    if (!heldBack) came = cards.Next();
    heldBack = false;
    if (came && pages) {
      if (pageLine == 0) {
        EmptyLines(m, 3);
        p.PrintLine("Name                      Straße                    Wohnort"_cp);
        p.PrintLine("------------------------- ------------------------- --------------------");
        pageLine = 5;
      }
      if (pageLine == paper - 3) {
        EmptyLines(m, 3);
        pageLine = 0;
        heldBack = true;
      }
    }
    if (came && !heldBack) {
      p.PrintLine(AddressListLine(m.currentCard));
      ++pageLine;
    }
    // KeyWaiting keeps GetKey from holding up the printing; a key other than Esc is read and
    // dropped.
    if (m.ui.keyboard.KeyWaiting() && m.ui.keyboard.GetKey() == 27) {
      Tell(m, "Ausdruck vom Benutzer abgebrochen");
      break;
    }
  }
  // pageLine 0 means that the last page is already complete or that nothing was printed.
  if (pageLine > 0)
    for (; pageLine < paper; ++pageLine) p.PrintLine("");
  if (shown) box.Hide();
  cards.PutBack();
}

}  // namespace address
