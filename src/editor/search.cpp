#include "editor/search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "editor/editor_screen.h"
#include "platform/cp437.h"
#include "ui/strings.h"

namespace editor {

namespace {

constexpr int kWordLength = 50;
constexpr int kOptionsLength = 4;
constexpr ui::KeyCode kEsc = 27;

// Case folding for U: a..z and ä ö ü to their capitals; ß and every other
// character stay as they are.
constexpr std::array<char, 256> kFold = [] {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) t[std::size_t(i)] = char(i);
  for (int c = 'a'; c <= 'z'; ++c) t[std::size_t(c)] = char(c - 32);
  t[132] = char(142);  // ä
  t[148] = char(153);  // ö
  t[129] = char(154);  // ü
  return t;
}();

char Fold(char c) {
  return kFold[uint8_t(c)];
}

// Searches one line after the other without allocating: each line is copied
// into a padded (and, ignoring case, folded) buffer of 140 columns.
class LineMatcher {
 public:
  LineMatcher(std::string_view word, bool ignoreCase) : word_(word), ignoreCase_(ignoreCase) {
    if (ignoreCase_) std::transform(word_.begin(), word_.end(), word_.begin(), Fold);
  }

  int Find(std::string_view line, int after) {
    if (word_.empty() || int(word_.size()) > kLineWidth || after >= kLineWidth) return 0;
    const std::size_t n = std::min(line.size(), std::size_t(kLineWidth));
    std::memcpy(buffer_.data(), line.data(), n);
    std::memset(buffer_.data() + n, ' ', std::size_t(kLineWidth) - n);
    if (ignoreCase_)
      std::transform(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(n), buffer_.begin(), Fold);
    const std::string_view padded(buffer_.data(), buffer_.size());
    const std::size_t at = padded.find(word_, std::size_t(std::max(0, after)));
    return at == std::string_view::npos ? 0 : int(at) + 1;
  }

 private:
  std::string word_;
  bool ignoreCase_;
  std::array<char, kLineWidth> buffer_{};
};

bool HasLetter(std::string_view options, char letter) {
  return options.find(letter) != std::string_view::npos;
}

// Shows the occurrence with the cursor on it and asks on the message line.
ui::KeyCode AskForReplacement(Editor& ed, int line, int column) {
  auto& st = ed.state;
  st.cursorLine = line;
  st.cursorColumn = column;
  st.topLine = LineStore::CentreTop(line, ed.Rows());
  const int offset = OffsetForColumn(column);
  if (offset != st.horizontalOffset) {
    st.horizontalOffset = offset;
    DrawRuler(ed);
  }
  RedrawTextArea(ed);
  DrawStatusLine(ed);
  auto question = ed.PushedMessage("Wort ersetzen? (J/N/ESC)");
  PlaceCursor(ed);
  return ed.ui.keyboard.GetKey();
}

// The line with the word at column b replaced; false (and nothing stored)
// when text would pass column 140.
bool ReplaceAt(Editor& ed, std::string& work, int line, int b, std::size_t length,
               const std::string& replacement) {
  work.assign(ed.store.Stored(line));
  work.resize(kLineWidth, ' ');
  work.replace(std::size_t(b - 1), length, replacement);
  const std::size_t last = work.find_last_not_of(' ');
  if (last != std::string::npos && last >= std::size_t(kLineWidth)) return false;
  ed.store.Put(line,
               std::string_view(work).substr(0, std::min(work.size(), std::size_t(kLineWidth))));
  return true;
}

}  // namespace

SearchOptions ParseSearchOptions(std::string_view options) {
  return {HasLetter(options, 'G'), HasLetter(options, 'U'), HasLetter(options, 'N')};
}

int FindInLine(std::string_view line, std::string_view word, bool ignoreCase, int after) {
  return LineMatcher(word, ignoreCase).Find(line, after);
}

void Find(Editor& ed, bool prompt) {
  auto& s = ed.search;
  auto& st = ed.state;
  if (prompt) {
    if (!ed.Input("Suchwort", kWordLength, s.findWord, kWordLength)) return;
    if (!ed.Input("Optionen (G,U)", kOptionsLength, s.findOptions, kOptionsLength)) return;
    s.findOptions = ui::UpperCaseGerman(s.findOptions);
  }
  const SearchOptions options = ParseSearchOptions(s.findOptions);
  int first = st.cursorLine;
  if (options.global) {
    first = 1;
    std::erase(s.findOptions, 'G');  // find again goes on from the hit
  }
  LineMatcher matcher(s.findWord, options.ignoreCase);
  const int last = std::min(kMaxLines, ed.store.highest + 1);
  for (int n = std::max(1, first); n <= last; ++n) {
    if (int column = matcher.Find(ed.store.Stored(n), 0)) {
      st.cursorLine = n;
      st.cursorColumn = column;
      return;
    }
  }
  st.cursorLine = last;
}

void Replace(Editor& ed) {
  auto& s = ed.search;
  if (!ed.Input("Suchwort", kWordLength, s.replaceWord, kWordLength)) return;
  if (!ed.Input("Ersatzwort", kWordLength, s.replacement, kWordLength)) return;
  if (!ed.Input("Optionen (G,U,N)", kOptionsLength, s.replaceOptions, kOptionsLength)) return;
  s.replaceOptions = ui::UpperCaseGerman(s.replaceOptions);
  ReplaceWords(ed);
}

void ReplaceWords(Editor& ed) {
  const auto& s = ed.search;
  const SearchOptions options = ParseSearchOptions(s.replaceOptions);
  LineMatcher matcher(s.replaceWord, options.ignoreCase);
  const std::size_t length = s.replaceWord.size();
  const int replacementLength = int(s.replacement.size());
  std::string work;
  work.reserve(2 * kLineWidth);
  int tooLong = 0;
  bool cancelled = false;
  for (int n = options.global ? 1 : ed.state.cursorLine; n <= ed.store.highest && !cancelled; ++n) {
    // The first occurrence in the line must begin behind the last
    // replacement (`next`): a replacement holding the word is not replaced
    // again, while an occurrence right after it still is. `after` skips the
    // occurrences the user declined. A line of 140 columns holds at most 140
    // occurrences, which also ends a word of blanks matched in the padding.
    int next = 1, after = 0, replaced = 0;
    while (replaced < kLineWidth) {
      const int b = matcher.Find(ed.store.Stored(n), after);
      if (b == 0 || b < next) break;
      if (!options.noQuestion) {
        const ui::KeyCode key = AskForReplacement(ed, n, b);
        if (key == kEsc) {
          cancelled = true;
          break;
        }
        if (key != 'J' && key != 'j') {
          after = b;
          continue;
        }
      }
      if (!ReplaceAt(ed, work, n, b, length, s.replacement)) {
        ++tooLong;
        if (!options.noQuestion) ed.ui.keyboard.ClickSound();
        after = b;
        continue;
      }
      next = b + replacementLength;
      ++replaced;
    }
  }
  DrawKeyLine(ed);
  if (tooLong > 0)
    ed.TellLines(
        {"Die Zeile würde länger als 140 Zeichen:"_cp,
         ui::IntToText(tooLong) + (tooLong == 1 ? " Stelle" : " Stellen") + " nicht ersetzt."});
}

}  // namespace editor
