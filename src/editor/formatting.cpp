#include "editor/formatting.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "editor/editor_screen.h"
#include "ui/scope_exit.h"
#include "ui/strings.h"

namespace editor {

namespace {

constexpr std::size_t kWorkLineBytes = 141;
constexpr int kMaxWorkLines = 200;
constexpr std::size_t kKeepFreeForWorkLines = 30000;

bool Blank(const std::string& line, int column) {
  return column < 1 || column > int(line.size()) || line[std::size_t(column - 1)] == ' ';
}

}  // namespace

Squeezed SqueezeLine(std::string_view text, int left) {
  Squeezed r;
  std::string body;
  std::string padded = PadLine(text);
  std::size_t i = 0;
  while (i < padded.size()) {
    while (i < padded.size() && padded[i] == ' ') ++i;
    std::size_t start = i;
    while (i < padded.size() && padded[i] != ' ') ++i;
    if (i > start) {
      if (!body.empty()) body += ' ';
      body.append(padded, start, i - start);
      if (i - start >= 2) ++r.words;
    }
  }
  // The indent gives way where the words would otherwise pass column 140.
  int indent = std::clamp(kLineWidth - int(body.size()), 0, std::max(0, left - 1));
  r.line = PadLine(std::string(std::size_t(indent), ' ') + body);
  return r;
}

std::string SqueezeLineFitting(std::string_view text, int left) {
  const std::string words = TrimRightBlanks(SqueezeLine(text, 1).line);
  return SqueezeLine(words, std::min(left, kLineWidth + 1 - int(words.size()))).line;
}

std::string JustifyLine(std::string_view text, int left, int right) {
  Squeezed sq = SqueezeLine(text, left);
  std::string line = sq.line;
  if (sq.words < 2 || HasParagraphMark(line)) return line;
  for (int c = right; c <= kLineWidth; ++c)
    if (!Blank(line, c)) return line;
  auto widen = [&](int column) {  // one blank inserted at the column
    line.insert(std::size_t(column - 1), 1, ' ');
    line.resize(kLineWidth);
  };
  for (int pass = 0; pass < right - left && Blank(line, right - 1); ++pass) {
    bool textToTheRight = false;
    for (int c = right; c > left && Blank(line, right - 1); --c) {
      if (!Blank(line, c)) {
        textToTheRight = true;
      } else if (textToTheRight && !Blank(line, c - 1)) {
        widen(c);  // the start of a gap between two words
      }
    }
  }
  return line;
}

std::string CentreLine(std::string_view text, int left, int right) {
  std::string t = ui::StripChar(text, 'B', ' ');
  // A text too long to start at the left margin stays where it is.
  if (std::max(0, left - 1) + int(t.size()) > kLineWidth) return PadLine(text);
  std::string s = std::string(std::size_t(std::max(0, left - 1)), ' ') + t;
  while (int(s.size()) < right) s = " " + s + " ";
  return PadLine(s);
}

int LongestWord(std::string_view text) {
  int longest = 0, run = 0;
  for (char c : TrimRightBlanks(text)) {
    run = c == ' ' ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

void WrapWord(Editor& ed) {
  auto& st = ed.state;
  std::string line = ed.store.Get(st.cursorLine);
  if (SqueezeLine(line, 1).words < 2) return;
  int first = int(line.find_first_not_of(' ')) + 1;
  int blank = st.rightMargin;
  while (blank > first && !Blank(line, blank)) --blank;
  if (blank <= first) return;  // the first word reaches the margin: nothing to move it away from
  // The tail is what follows the blank; a blank typed at the margin leaves an
  // empty one, and the cursor still goes on to the next line.
  std::string trimmed = TrimRightBlanks(line);
  std::string tail =
      int(trimmed.size()) > blank ? trimmed.substr(std::size_t(blank)) : std::string();
  if (!ed.store.InsertLines(st.cursorLine + 1, 1)) {
    ed.TellLineLimit();
    return;
  }
  for (int c = blank + 1; c <= int(trimmed.size()); ++c) line[std::size_t(c - 1)] = ' ';
  if (st.autoJustify) line = JustifyLine(line, st.leftMargin, st.rightMargin);
  // A tail too long for the left margin's indent keeps every character.
  const int indent = std::clamp(kLineWidth - int(tail.size()), 0, st.leftMargin - 1);
  ed.store.Put(st.cursorLine, line);
  ed.store.Put(st.cursorLine + 1, std::string(std::size_t(indent), ' ') + tail);
  st.cursorColumn = st.cursorColumn + indent - blank;
  ++st.cursorLine;
  RedrawTextArea(ed);
}

void ReformatCursorLine(Editor& ed) {
  ed.store.Put(ed.state.cursorLine,
               SqueezeLineFitting(ed.store.Get(ed.state.cursorLine), ed.state.leftMargin));
  DrawCursorLine(ed);
}

void JustifyCursorLine(Editor& ed) {
  ed.store.Put(ed.state.cursorLine, JustifyLine(ed.store.Get(ed.state.cursorLine),
                                                ed.state.leftMargin, ed.state.rightMargin));
  DrawCursorLine(ed);
}

void CentreCursorLine(Editor& ed) {
  ed.store.Put(ed.state.cursorLine, CentreLine(ed.store.Get(ed.state.cursorLine),
                                               ed.state.leftMargin, ed.state.rightMargin));
  DrawCursorLine(ed);
}

std::optional<std::vector<std::string>> FillParagraph(const std::vector<std::string>& lines, int lm,
                                                      int rm, int maxLines) {
  if (maxLines < 1 || lm < 1 || rm <= lm) return std::nullopt;
  for (const std::string& line : lines)
    if (LongestWord(line) > rm - lm) return std::nullopt;
  std::vector<std::string> work(1, std::string(kLineWidth, ' '));
  int column = lm;  // the next column to write on the current work line
  bool overflow = false;
  bool lastLineFull = false;  // the last line is done; only blanks may follow
  auto put = [&](char ch) {
    if (overflow) return;
    if (lastLineFull) {
      overflow = ch != ' ';
      return;
    }
    std::string& line = work.back();
    if (ch == ' ' && (column <= lm || Blank(line, column - 1))) return;  // single blanks only
    if (column > kLineWidth) {  // a right margin beyond the line: refuse rather than cut
      overflow = true;
      return;
    }
    line[std::size_t(column - 1)] = ch;
    ++column;
    if (column - 1 < rm) return;
    // Written at the right margin or beyond: wrap from the nearest blank. No
    // word is wider than the margins (checked above), so one is found; were
    // it not, only the character just written would go.
    int blank = column - 1;
    while (blank > lm && !Blank(line, blank)) --blank;
    if (!Blank(line, blank)) blank = column - 2;
    std::string moved = TrimRightBlanks(line.substr(std::size_t(blank)));
    if (int(work.size()) >= maxLines) {
      // Never beyond the lines allowed: a text that needs more is refused.
      if (moved.empty())
        lastLineFull = true;
      else
        overflow = true;
      return;
    }
    for (int c = blank + 1; c <= kLineWidth; ++c) line[std::size_t(c - 1)] = ' ';
    line = JustifyLine(line, lm, rm);
    std::string& next = work.emplace_back(kLineWidth, ' ');
    next.replace(std::size_t(lm - 1), moved.size(), moved);
    column = std::max(lm, int(TrimRightBlanks(next).size()) + 1);
  };
  for (const std::string& text : lines) {
    if (overflow) break;
    std::string words = TrimRightBlanks(SqueezeLine(text, 1).line) + " ";
    for (char ch : words)
      if (ch != kParagraphMark) put(ch);
  }
  if (overflow) return std::nullopt;
  // A wrap right at the end leaves an empty last line: the line before it ends
  // the paragraph.
  if (work.size() > 1 && TrimRightBlanks(work.back()).empty()) work.pop_back();
  work.back() = TrimRightBlanks(SqueezeLine(work.back(), lm).line) + kParagraphMark;
  return work;
}

bool FormatBlock(Editor& ed, int b, int e, bool needsBlock) {
  auto& st = ed.state;
  const int lm = st.leftMargin, rm = st.rightMargin;

  // Work lines, each charged to the memory while more than 30000 bytes stay free.
  std::vector<platform::BudgetCharge> charges;
  while (int(charges.size()) < kMaxWorkLines &&
         ed.budget.FreeBytes() > kKeepFreeForWorkLines + kWorkLineBytes)
    charges.emplace_back(ed.budget, kWorkLineBytes);
  const int workLines = int(charges.size());
  if (workLines == 0) {
    ed.Tell("Keine Blockformatierung möglich!"_cp);
    return false;
  }
  for (int n = b; n <= e; ++n) {
    if (LongestWord(ed.store.Get(n)) > rm - lm) {
      ed.TellLines({"Blockformatierung nicht möglich!"_cp,
                    "In einer Zeile ist ein Wort größer als die Textbegrenzung!"_cp});
      return false;
    }
  }
  if (needsBlock && !st.HasBlock()) {
    ed.Tell("Es ist kein Block markiert!"_cp);
    return false;
  }
  if (rm - lm <= 19) {
    ed.Tell("Block ist zu schmal"_cp);
    return false;
  }
  const int capacity = workLines * (rm - lm) / kLineWidth;
  auto tooLarge = [&] {
    ed.TellLines({"Der von Ihnen gewählte Block zur Formatierung ist zu groß !"_cp,
                  "Der Block darf z.Z. nicht länger als "_cp +
                      ui::IntToTextWidth(capacity > 10 ? capacity - 10 : capacity, 3) + " sein!"});
  };
  if (e - b > capacity) {
    tooLarge();
    return false;
  }
  const bool showWait = e - b > 5;
  if (showWait) ed.ShowWait();
  ui::ScopeExit hideWait([&] {
    if (showWait) ed.HideWait();
  });

  std::vector<std::string> text;
  for (int n = b; n <= e; ++n) text.push_back(ed.store.Get(n));
  const std::optional<std::vector<std::string>> filled = FillParagraph(text, lm, rm, workLines);
  if (!filled) {
    hideWait.Now();
    tooLarge();
    return false;
  }
  const int used = int(filled->size());
  const int blockLines = e - b + 1;
  // The formatted lines must fit below line 9999, and so must the text after them.
  if (b + used - 1 > kMaxLines ||
      (used > blockLines && !ed.store.CanInsert(e + 1, used - blockLines))) {
    hideWait.Now();
    ed.TellLineLimit();
    return false;
  }
  if (used < blockLines) ed.store.DeleteLines(b, blockLines - used);
  if (used > blockLines) ed.store.InsertLines(e + 1, used - blockLines);
  for (int i = 0; i < used; ++i) ed.store.Put(b + i, (*filled)[std::size_t(i)]);

  st.blockBeginLine = b;
  st.blockEndLine = b + used - 1;
  st.blockBeginColumn = lm;
  st.blockEndColumn = rm;
  hideWait.Now();
  RedrawTextArea(ed);
  return true;
}

void FormatBlockCommand(Editor& ed) {
  FormatBlock(ed, ed.state.blockBeginLine, ed.state.blockEndLine, true);
}

void ReformatBlockLines(Editor& ed) {
  auto& st = ed.state;
  auto wait = ed.WaitWindow();
  for (int n = std::max(1, st.blockBeginLine); n <= std::min(kMaxLines, st.blockEndLine); ++n)
    ed.store.Put(n, SqueezeLineFitting(ed.store.Get(n), st.leftMargin));
  wait.Now();
  RedrawTextArea(ed);
}

void CentreBlockLines(Editor& ed) {
  auto& st = ed.state;
  auto wait = ed.WaitWindow();
  for (int n = std::max(1, st.blockBeginLine); n <= std::min(kMaxLines, st.blockEndLine); ++n)
    ed.store.Put(n, CentreLine(ed.store.Get(n), st.leftMargin, st.rightMargin));
  wait.Now();
  RedrawTextArea(ed);
}

void SetLeftMargin(Editor& ed) {
  if (ed.state.cursorColumn < ed.state.rightMargin) ed.state.leftMargin = ed.state.cursorColumn;
  DrawKeyLine(ed);
}

void SetRightMargin(Editor& ed) {
  if (ed.state.cursorColumn > ed.state.leftMargin) ed.state.rightMargin = ed.state.cursorColumn;
  DrawKeyLine(ed);
}

void SwitchJustification(Editor& ed) {
  ed.state.autoJustify = !ed.state.autoJustify;
  DrawKeyLine(ed);
}

}  // namespace editor
