/*
 * Shows the sorted cards in a window and runs a loop of drawing, reading a key and acting on it.
 * The visible cards are kept in rows_, and m_.cursorRow picks one of them. The card file has a
 * position of its own, which moves with every lookup, so scrolling first finds the card at the
 * edge of the window and then steps from there. On leaving, the card under the cursor becomes the
 * current one and the top row is remembered for the next start.
 */
#include "address/card_browser.h"

#include <algorithm>
#include <array>

#include "address/card_form.h"
#include "address/card_operations.h"
#include "address/marks.h"
#include "ui/keys.h"
#include "ui/strings.h"

namespace address {

namespace {

namespace k = ui::key;

constexpr int kQuickSearchFrom = 21;  // cards in the file
constexpr int kMaxQuickText = 37;

const std::string kHeading = "            Aufsteigend sortierte Karteikarten-Liste             ";
const std::string kStartBanner = "----------------------- Anfang der Liste -----------------------";
const std::string kEndBanner = "------------------------ Ende der Liste ------------------------";
const std::string kHelp =
    "[Up,Down,PgUp,PgDn,Home,End]:Blättern/Anfang/Ende  [+,-]:Auswahl  [ESC]:Abbruch"_cp;

struct Row {
  CardRecord card;
  bool marked = false;
  bool Empty() const { return EmptyCode(card); }
};

// ü ä Ä ö Ö Ü ß
bool IsUmlaut(ui::KeyCode k) {
  return k == 129 || k == 132 || k == 142 || k == 148 || k == 153 || k == 154 || k == 225;
}

class Browser {
 public:
  explicit Browser(Module& m) : m_(m), s_(m.ui.screen) {}
  void Run();

 private:
  // Rows count from 1, like m_.cursorRow and the screen lines in Draw.
  Row& R(int i) { return rows_[std::size_t(i - 1)]; }
  Row RowOf(const CardRecord& card) { return {card, IsMarked(m_, card)}; }
  static Row EmptyRow() {
    Row r;
    ClearCard(r.card);
    r.card.mark.Set(" ");
    return r;
  }
  int LastFilledRow() {
    int n = kBrowseRows;
    while (n > 1 && R(n).Empty()) --n;
    return n;
  }

  void Fill(bool setCursor);
  bool ScrollBack();
  void ScrollForward();
  void InsertAtTop(const CardRecord& card);
  void StartBanner();
  void EndBanner();
  void Draw();
  void QuickSearch(ui::KeyCode key);
  bool Act(ui::KeyCode key);  // false: leave
  void Down();
  void PageDown();
  void PageUp();
  void ToMarked(bool forward);
  bool FirstOfFile();
  bool LastOfFile();

  Module& m_;
  ui::Screen& s_;
  std::array<Row, kBrowseRows> rows_;
  std::string quickText_;
  // Set by either banner; Run wipes both banner lines at the next key.
  bool bannerShown_ = false;
  ui::KeyCode lastKey_ = 0;
};

// Takes the current card as row 1 and reads on below it. In a file of 20 cards started at card 18,
// rows 1 to 3 get cards 18 to 20 and n stops at 4; 13 steps back then bring in cards 17 down to 5,
// and the cursor moves along to row 14, still on card 18. m_.currentCard ends on the last card
// read, not on the cursor's.
void Browser::Fill(bool setCursor) {
  R(1) = RowOf(m_.currentCard);
  int n = 1;
  bool found = true;
  while (n < kBrowseRows && found) {
    ++n;
    found = m_.cards.Next(m_.currentCard);
    R(n) = found ? RowOf(m_.currentCard) : EmptyRow();
  }
  if (setCursor) m_.cursorRow = 1;
  if (found) return;
  // Near the end of the file the list is filled from before; the cursor
  // stays on the card the list was filled from.
  for (int i = n; i <= kBrowseRows; ++i) R(i) = EmptyRow();
  for (int i = 0; i < kBrowseRows + 1 - n; ++i)
    if (ScrollBack() && setCursor) ++m_.cursorRow;
}

void Browser::InsertAtTop(const CardRecord& card) {
  for (int i = kBrowseRows; i >= 2; --i) R(i) = R(i - 1);
  R(1) = RowOf(card);
}

bool Browser::ScrollBack() {
  // Previous steps from where the file stands, so the card of the top row is looked up first.
  if (!R(1).Empty() && m_.cards.Find(CodeOf(R(1).card), m_.currentCard) &&
      m_.cards.Previous(m_.currentCard)) {
    InsertAtTop(m_.currentCard);
    return true;
  }
  // After End, Fill can run into the start of a list shorter than the window; the end banner is
  // the one to show then.
  if (lastKey_ != k::kEnd) StartBanner();
  return false;
}

// Expects the next card in m_.currentCard already; the top row drops out.
void Browser::ScrollForward() {
  for (int i = 1; i < kBrowseRows; ++i) R(i) = R(i + 1);
  R(kBrowseRows) = RowOf(m_.currentCard);
}

void Browser::StartBanner() {
  s_.WriteCharsAt(8, 5, kStartBanner);
  bannerShown_ = true;
}

void Browser::EndBanner() {
  s_.WriteCharsAt(8, 22, kEndBanner);
  bannerShown_ = true;
}

void Browser::Draw() {
  const WindowColour c = ModuleWindowColours(m_.ui);
  for (int i = 1; i <= kBrowseRows; ++i) {
    const Row& r = R(i);
    std::string text(62, ' ');
    if (!r.Empty()) {
      text = "  " + ui::AlignLeft(r.card.accessCode.Text().substr(0, 30), 30) +
             ui::AlignLeft(r.card.town.Text().substr(0, 30), 30);
      if (r.marked) text[0] = '*';
    }
    if (i == m_.cursorRow)
      s_.WriteAt(9, 5 + i, 0, 7, text);
    else
      s_.WriteAt(9, 5 + i, c.foreground, c.background, text);
  }
}

void Browser::QuickSearch(ui::KeyCode key) {
  CardRecord found;
  // The character joins the search text only when a card matches the longer text; otherwise text,
  // list and current card stay as they are and a click sounds.
  if (int(quickText_.size()) < kMaxQuickText &&
      m_.cards.FindContaining(quickText_ + char(key), found)) {
    quickText_ += char(key);
    m_.currentCard = found;
    m_.startCode = CodeOf(found);
    m_.cards.Find(m_.startCode, m_.currentCard);
    Fill(true);
  } else {
    m_.ui.keyboard.ClickSound();
  }
  ShowMessage(m_, quickText_ + "*");
}

void Browser::Down() {
  const int row = m_.cursorRow;
  if (row < kBrowseRows && !R(row + 1).Empty()) {
    ++m_.cursorRow;
  } else if (row == kBrowseRows) {
    if (m_.cards.Find(CodeOf(R(row).card), m_.currentCard) && m_.cards.Next(m_.currentCard))
      ScrollForward();
    else
      EndBanner();
  } else {
    EndBanner();
  }
}

void Browser::PageDown() {
  // An empty last row means that the end is in view; Act then puts the cursor on the last card.
  if (R(kBrowseRows).Empty()) return;
  m_.cards.Find(CodeOf(R(kBrowseRows).card), m_.currentCard);
  for (int i = 0; i < kBrowseRows; ++i) {
    if (!m_.cards.Next(m_.currentCard)) {
      m_.cursorRow = kBrowseRows;
      EndBanner();
      return;
    }
    ScrollForward();
  }
}

void Browser::PageUp() {
  m_.cards.Find(CodeOf(R(1).card), m_.currentCard);
  for (int i = 0; i < kBrowseRows; ++i) {
    if (!m_.cards.Previous(m_.currentCard)) {
      m_.cursorRow = 1;
      StartBanner();
      return;
    }
    InsertAtTop(m_.currentCard);
  }
}

bool Browser::FirstOfFile() {
  m_.cards.Rewind();
  return m_.cards.Next(m_.currentCard);
}

bool Browser::LastOfFile() {
  // With the position rewound, a step back gives the last card.
  m_.cards.Rewind();
  return m_.cards.Previous(m_.currentCard);
}

void Browser::ToMarked(bool forward) {
  Row& row = R(m_.cursorRow);
  if (row.Empty()) return;
  // NextMarkedCard and PreviousMarkedCard get nothing but m_, so the cursor's card is made the
  // current one first.
  m_.cards.Find(CodeOf(row.card), row.card);
  m_.currentCard = row.card;
  if (forward ? NextMarkedCard(m_) : PreviousMarkedCard(m_)) Fill(true);
}

bool Browser::Act(ui::KeyCode key) {
  Row& row = R(m_.cursorRow);
  switch (key) {
    case '+':
    case '-':
      if (!row.Empty()) {
        if (key == '+')
          MarkCard(m_, row.card);
        else
          UnmarkCard(m_, row.card);
        // Asked again instead of assumed, since marking can fail.
        row.marked = IsMarked(m_, row.card);
      }
      break;
    case k::kUp:
    case k::kMouseUp:
      if (m_.cursorRow > 1)
        --m_.cursorRow;
      else
        ScrollBack();
      break;
    case k::kDown:
    case k::kMouseDown:
      Down();
      break;
    case k::kPgDn:
      PageDown();
      break;
    case k::kPgUp:
      PageUp();
      break;
    case k::kHome:
      if (FirstOfFile()) Fill(true);
      StartBanner();
      break;
    case k::kEnd:
      if (LastOfFile()) Fill(true);
      EndBanner();
      break;
    case k::kCtrlRight:
      ToMarked(true);
      break;
    case k::kCtrlLeft:
      ToMarked(false);
      break;
    case k::kEnter:
    case k::kEsc:
    case k::kMouseLeftButton:
    case k::kMouseRightButton:
      return false;
    default:
      break;
  }
  if ((key == k::kPgDn || key == k::kEnd) && R(kBrowseRows).Empty()) {
    m_.cursorRow = LastFilledRow();
    EndBanner();
  }
  return true;
}

void Browser::Run() {
  m_.browserActive = true;
  const WindowColour c = ModuleWindowColours(m_.ui);
  s_.OpenWindow(6, 3, 73, 23, c.foreground, c.background, 1, "", true, m_.ui.colours.shadows);
  s_.WriteAt(7, 4, c.foreground, c.background, kHeading);
  for (Row& r : rows_) r = EmptyRow();
  m_.cursorRow = std::clamp(m_.cursorRow, 1, kBrowseRows);
  if (!m_.cards.Find(m_.startCode, m_.currentCard)) FirstOfFile();
  Fill(true);

  ui::Keyboard& kb = m_.ui.keyboard;
  for (;;) {
    if (quickText_.empty()) ShowMessage(m_, kHelp);
    Draw();
    const ui::KeyCode key = kb.GetKey();
    const bool typed = kb.LastKeyLiteral();
    // Set before Act, because ScrollBack looks at it.
    lastKey_ = key;
    // Wiped before the key acts, so that a banner the key itself brings up stays until the next
    // one.
    if (bannerShown_) {
      bannerShown_ = false;
      s_.WriteCharsAt(8, 5, std::string(64, ' '));
      s_.WriteCharsAt(8, 22, std::string(64, ' '));
    }
    // Clears the whole search text, not just its last character.
    if (key == k::kBackspace) quickText_.clear();
    const bool character = typed && ((key >= 32 && key <= 126) || IsUmlaut(key));
    // Plus and minus mark cards and so never reach the search text.
    if (character && key != '+' && key != '-' && m_.cards.CardCount() >= kQuickSearchFrom)
      QuickSearch(key);
    // Typed characters above 127 are umlauts, not the extended keys that
    // share their codes.
    if (!(typed && key > 127) && !Act(key)) break;
  }

  Row chosen = R(m_.cursorRow);
  s_.CloseWindow();
  if (!chosen.Empty()) {
    // Moving about leaves m_.currentCard and the file's position on some other card, so both are
    // set to the chosen one here.
    m_.currentCard = chosen.card;
    m_.cards.Find(CodeOf(chosen.card), m_.currentCard);
  }
  if (m_.showCards) ShowCard(m_);
  m_.startCode = CodeOf(R(1).card);
  m_.browserActive = false;
}

}  // namespace

void BrowseCards(Module& m) {
  Browser(m).Run();
}

}  // namespace address
