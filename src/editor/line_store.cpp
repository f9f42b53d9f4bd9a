/*
 * Keeps the document's lines in a table and charges the budget for each line that holds text. Put
 * and the methods that move lines check their arguments, tell the history while the old text is
 * still in the table, and then make the change. A moved line takes its block of memory along, so
 * its charge stays as it is. No text stands beyond highest, but lines up to it may be empty.
 * Create has to succeed first, as the table has no entries before it.
 */
#include "editor/line_store.h"

#include <algorithm>

namespace editor {

namespace {
constexpr std::size_t kReferenceBytes = 4;  // one table entry
}  // namespace

std::string TrimRightBlanks(std::string_view text) {
  auto p = text.find_last_not_of(' ');
  return std::string(p == std::string_view::npos ? std::string_view() : text.substr(0, p + 1));
}

std::string PadLine(std::string_view text) {
  std::string s(text.substr(0, kLineWidth));
  s.resize(kLineWidth, ' ');
  return s;
}

bool HasParagraphMark(std::string_view text) {
  return text.find(kParagraphMark) != std::string_view::npos;
}

LineStore::LineStore(platform::MemoryBudget& budget, EditorState& state)
    : budget_(budget), state_(state) {}

LineStore::~LineStore() {
  for (int n = 1; n < int(lines_.size()); ++n) Release(n);
}

bool LineStore::Create() {
  table_ = platform::BudgetCharge(budget_, std::size_t(kTableSize) * kReferenceBytes);
  if (!table_) return false;
  lines_.clear();
  lines_.resize(kTableSize + 1);
  highest = 1;
  return true;
}

// Gives back what Put reserved, so both must count the size plus 2. The size is read before the
// text is cleared; a line already empty, or emptied by the history, costs nothing here.
void LineStore::Release(int n) {
  LineText& line = lines_[std::size_t(n)];
  if (!line.empty()) budget_.Release(line.size() + 2);
  line.clear();
}

// Leaves the unchanged flag as it was; NewText sets it itself afterwards.
void LineStore::Clear() {
  history.Clear();
  ++lineOrder;
  for (int n = 1; n < int(lines_.size()); ++n) Release(n);
  highest = 1;
  memoryFull = false;  // the memory is free again
  state_.topLine = 1;
  state_.cursorLine = 1;
  state_.cursorColumn = 10;
  state_.ResetBlock();
}

std::string_view LineStore::Stored(int n) const {
  if (n < 1 || n > kMaxLines || n >= int(lines_.size())) return "";
  return lines_[std::size_t(n)].View();
}

std::string LineStore::Get(int n) const {
  return PadLine(Stored(n));
}

bool LineStore::Put(int n, std::string_view text) {
  if (n < 1 || n >= int(lines_.size())) return false;
  text = text.substr(0, kLineWidth);
  if (n % 64 == 0 && onEvery64th) onEvery64th(n);
  text = text.substr(0, text.find_last_not_of(' ') + 1);  // npos + 1: all blanks
  if (text.empty()) {
    if (!lines_[std::size_t(n)].empty()) {
      history.RecordPut(n, lines_[std::size_t(n)]);
      unchanged = false;
    }
    Release(n);
    // Goes down by one line only, even when the line before is blank too, so LastNonEmpty has to
    // search.
    if (n == highest && n > 1) --highest;
    return true;
  }
  std::string marked;
  std::string_view s = text;
  if (HasParagraphMark(text)) {
    marked.assign(text);
    // With M for the mark, "abMcd" becomes "ab cdM". A line of nothing but marks ends as one mark,
    // so it does not count as empty.
    std::replace(marked.begin(), marked.end(), kParagraphMark, ' ');
    marked = TrimRightBlanks(marked);
    // A mark moved to the end still fits in the line's 140 characters.
    if (marked.size() >= std::size_t(kLineWidth))
      marked = TrimRightBlanks(std::string_view(marked).substr(0, kLineWidth - 1));
    marked += kParagraphMark;
    s = marked;
  }
  LineText& line = lines_[std::size_t(n)];
  // The new text is reserved while the old one is still charged: replacing 100 characters by 50
  // needs 52 bytes more for a moment. In return a refusal leaves the line and its charge
  // untouched.
  if (budget_.LargestFreeBlock() < kMinFreeForPut || !budget_.Reserve(s.size() + 2)) {
    if (!memoryFull && onMemoryFull) onMemoryFull();
    memoryFull = true;
    return false;
  }
  if (s != line.View()) history.RecordPut(n, line);  // takes the old text when it records it
  if (!line.empty()) budget_.Release(line.size() + 2);
  line.Assign(s);
  memoryFull = false;
  unchanged = false;
  if (n > highest) highest = n;
  return true;
}

// Works on the padded line, so a column behind the end of the text can be written; Put strips the
// blanks again and moves a paragraph mark behind the new character.
bool LineStore::PutChar(int column, int n, char ch) {
  if (column < 1 || column > kLineWidth) return false;
  std::string line = Get(n);
  line[std::size_t(column - 1)] = ch;
  return Put(n, line);
}

void LineStore::Move(int s, int t) {
  if (s < 1 || t < 1 || s >= int(lines_.size()) || t >= int(lines_.size()) || s == t) return;
  // Must come before Release, which would free the text the history wants to take.
  history.RecordMove(s, t, lines_[std::size_t(t)]);
  Release(t);
  ++lineOrder;
  lines_[std::size_t(t)] = std::move(lines_[std::size_t(s)]);
  lines_[std::size_t(s)].clear();
  if (t > highest) highest = t;
  if (s == highest && highest > 1) --highest;
  unchanged = false;
}

void LineStore::RotateLines(int first, int middle, int last) {
  if (first < 1 || last > kMaxLines || last >= int(lines_.size()) || middle < first ||
      middle > last + 1)
    return;
  history.RecordRotate(first, middle, last);
  ++lineOrder;
  auto base = lines_.begin();
  // With first 3, middle 6 and last 7, the lines come to stand in the order 6, 7, 3, 4, 5.
  std::rotate(base + first, base + middle, base + last + 1);
  if (last > highest) {
    const int old = highest;
    highest = last;
    while (highest > old && lines_[std::size_t(highest)].empty()) --highest;
  }
  unchanged = false;
}

int LineStore::LastNonEmpty() const {
  for (int n = std::min(highest, int(lines_.size()) - 1); n >= 1; --n)
    if (!lines_[std::size_t(n)].empty()) return n;
  return 0;
}

bool LineStore::CanInsert(int a, int count) const {
  int last = LastNonEmpty();
  return count <= 0 || last < a || last + count <= kMaxLines;
}

bool LineStore::InsertLines(int a, int count) {
  if (count <= 0) return true;
  if (a < 1 || a > kMaxLines || !CanInsert(a, count)) return false;
  history.RecordInsert(a, count);
  ++lineOrder;
  // Lines beyond the last non-empty one are empty: only a..last move.
  for (int n = LastNonEmpty(); n >= a; --n) {
    lines_[std::size_t(n + count)] = std::move(lines_[std::size_t(n)]);
    lines_[std::size_t(n)].clear();
  }
  if (a <= highest) highest = std::min(kMaxLines, highest + count);
  unchanged = false;
  if (state_.blockBeginLine >= a && state_.blockBeginLine < kMaxLines) ++state_.blockBeginLine;
  if (state_.blockEndLine >= a && state_.blockEndLine < kMaxLines) ++state_.blockEndLine;
  return true;
}

void LineStore::DeleteLines(int a, int count) {
  if (count < 1 || a > highest || a < 1) return;
  // With highest 10, deleting 5 lines from 8 becomes deleting 3.
  if (count > highest - a) count = highest - a + 1;
  history.RecordDelete(a, count);  // takes the lines when it records them
  ++lineOrder;
  for (int n = a; n <= highest; ++n) {
    Release(n);
    if (n + count < int(lines_.size())) {
      lines_[std::size_t(n)] = std::move(lines_[std::size_t(n + count)]);
      lines_[std::size_t(n + count)].clear();
    }
  }
  highest = std::max(1, highest - count);
  unchanged = false;
  if (count == 1) {
    if (state_.blockBeginLine == a && state_.blockEndLine == a) {
      state_.ResetBlock();
    } else {
      if (state_.blockBeginLine > a) --state_.blockBeginLine;
      if (state_.blockEndLine >= a) --state_.blockEndLine;
    }
  }
}

int LineStore::CentreTop(int n, int rows) {
  int top = n - rows / 2;
  while (rows + top - 3 > kMaxLines) --top;
  while (top < 1) ++top;
  return top;
}

}  // namespace editor
