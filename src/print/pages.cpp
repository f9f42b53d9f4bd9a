/*
 * Collects pipeline events into pages and produces the sequence of lines a whole document prints.
 * PageLayout keeps a cursor of line, column and style; a page is opened only when text or a line
 * end arrives, so a full page at the end brings no empty one after it. LayOutDocument joins the
 * parts: DocumentPrintLines supplies lines, LineEvents splits them into events, and Finish, called
 * last, hands over the pages.
 */
#include "print/pages.h"

#include <algorithm>
#include <cerrno>

#include "platform/cp437.h"
#include "ui/strings.h"

namespace print {

namespace ps = platform::page_style;

namespace {

// The style bit of the entries 2..15, on and off in turn.
constexpr uint8_t kEntryStyle[7] = {ps::kElite,       ps::kDoubleStrike, ps::kCondensed, ps::kBold,
                                    ps::kDoubleWidth, ps::kItalic,       ps::kUnderline};

}  // namespace

// pages_ and inked_ grow and shrink together, one flag per page. The style is not reset, so bold
// begun on one page goes on to the next.
void PageLayout::NewPage() {
  pages_.emplace_back();
  inked_.push_back(false);
  pageOpen_ = true;
  line_ = 0;
  column_ = 0;
}

void PageLayout::Put(std::string_view text) {
  if (!pageOpen_) NewPage();
  const double width = platform::CharacterWidth(style_);
  std::vector<PageRun>& runs = pages_.back().runs;
  // A run goes on where the last one ended when nothing changed between.
  if (!runs.empty() && runs.back().line == line_ && runs.back().style == style_ &&
      runs.back().column + width * double(runs.back().text.size()) == column_)
    runs.back().text.append(text);
  else
    runs.push_back({line_, column_, style_, std::string(text)});
  // Underlined blanks count as ink because their line is visible.
  if ((style_ & ps::kUnderline) || text.find_first_not_of(' ') != std::string_view::npos)
    inked_.back() = true;
  column_ += width * double(text.size());
}

void PageLayout::Text(std::string_view source, std::string_view) {
  // The paragraph mark is no character of the page.
  if (source.find('\xff') == std::string_view::npos) return Put(source);
  std::string text(source);
  std::replace(text.begin(), text.end(), '\xff', ' ');
  Put(text);
}

void PageLayout::Command(int entry) {
  if (entry == kEntryInit) {
    style_ = 0;
  } else if (entry >= 2 && entry <= 15) {
    // Entries come in pairs, even for on and odd for off: 8 and 9 both give index 3, so 8 sets
    // kBold and 9 clears it.
    const uint8_t bit = kEntryStyle[(entry - 2) / 2];
    style_ = entry % 2 == 0 ? uint8_t(style_ | bit) : uint8_t(style_ & ~bit);
  }
}

void PageLayout::Control(uint8_t source, uint8_t) {
  const char c = char(source);
  Put(std::string_view(&c, 1));
}

void PageLayout::LineEnd() {
  // A blank line opens a page too, as it takes up room on the paper.
  if (!pageOpen_) NewPage();
  column_ = 0;
  if (++line_ >= linesPerPage_) pageOpen_ = false;
}

// The next text or line end starts the new page; with no page open this changes nothing.
void PageLayout::FormFeed() {
  pageOpen_ = false;
}

std::vector<Page> PageLayout::Finish() {
  // The page filling of a document that a form feed moved leaves pages of
  // blank lines behind its last text.
  while (pages_.size() > 1 && !inked_.back()) {
    pages_.pop_back();
    inked_.pop_back();
  }
  if (pages_.empty()) pages_.emplace_back();
  pageOpen_ = false;
  inked_.clear();
  // The pages are moved out, so the layout is used up after this call.
  return std::move(pages_);
}

bool DocumentPrintLines(const PrinterDriver& d, int count,
                        const std::function<std::string(int)>& documentLine,
                        const std::function<bool()>& stop,
                        const std::function<void(std::string_view)>& print) {
  const int paper = d.paperLength(), perforation = d.perforation();
  // 72 lines of paper and a perforation of 6 leave 66 for text. A perforation as large as the
  // paper gives 0, which turns paging off altogether.
  const int linesPerPage = paper > perforation ? paper - perforation : 0;
  auto emptyLines = [&](int n) {
    for (int k = 0; k < n; ++k) print("");
  };
  int i = 0;
  bool stopped = false;
  while (i < count && !stopped) {
    // Asked before the line: the line of this pass is still printed.
    stopped = stop();
    ++i;
    print(ui::TrimRight(documentLine(i)));
    if (linesPerPage > 0 && i < count && i % linesPerPage == 0) emptyLines(perforation);
  }
  if (linesPerPage > 0) {
    for (; i % linesPerPage != 0; ++i) print("");
    emptyLines(perforation);
  }
  return !stopped;
}

std::vector<Page> LayOutDocument(const PrinterDriver& d, CommandMatcher& m, int count,
                                 const std::function<std::string(int)>& documentLine) {
  // The full paper length, not the text lines alone, because the perforation arrives as printed
  // blank lines.
  PageLayout layout(d.paperLength());
  DocumentPrintLines(
      d, count, documentLine, [] { return false; },
      [&](std::string_view line) { LineEvents(d, m, line, layout); });
  return layout.Finish();
}

std::string PdfFailureText(int error) {
  if (error == ELIBACC)
    return "Die Seiten können nicht als PDF gesetzt werden: ra-zodo-pdf.so fehlt!"_cp;
  if (error == ENOENT)
    return "Die Seiten können nicht als PDF gesetzt werden: keine Schrift mit festen "
           "Zeichenbreiten (fonts-dejavu-core) gefunden!"_cp;
  return "Die Seiten konnten nicht als PDF gesetzt werden!";
}

}  // namespace print
