/*
 * Loads the letterhead into memory and writes the frame of a letter into the editor's document.
 * LoadLetterhead takes a file name from the file box or the one already held, and LetterheadText
 * splits its bytes into lines, which stay in the shared Letters object. CreateLetterFrame copies
 * those lines into the document, then adds recipient, date and subject at fixed line numbers, so a
 * letterhead has to be loaded before it can appear in a frame.
 */
#include "letters/letterhead.h"

#include <cerrno>

#include "editor/editor_keys.h"
#include "editor/editor_screen.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "ui/strings.h"

namespace letters {

namespace {

constexpr int kAddressIndent = 9;
constexpr int kFirstAddressLine = 11, kLastAddressLine = 17;
constexpr int kDateLine = 19, kDateIndent = 59;
constexpr int kSubjectLine = 20;
// More than nine lines of 140 characters is not read.
constexpr uint64_t kLetterheadLimit = 1 << 20;

template <int Max>
bool Blank(const address::CardText<Max>& t) {
  return ui::TrimRight(t.Text()).empty();
}

// The first nine lines of the file's text (a Ctrl-Z ends it), each cut at
// 140 characters; an empty file is one empty line.
std::vector<std::string> LetterheadText(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string_view text(bytes);
  text = text.substr(0, text.find('\x1a'));
  while (int(lines.size()) < kLetterheadLines) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line.substr(0, editor::kLineWidth));
    // The second test keeps a final line break from adding an empty line: "a\n" gives one line,
    // "a\n\n" gives two.
    if (end == std::string_view::npos || end + 1 == text.size()) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string TodayText(const platform::LocalTime& t) {
  return editor::DateText(t);
}

void LoadLetterhead(Letters& l, bool choose) {
  editor::Editor& ed = l.ed;
  if (choose) {
    std::optional<std::string> chosen;
    {
      auto hint = ed.PushedMessage(ed.FileBoxHint());
      chosen = ed.SelectFile("*.KPF");
    }
    // The full path is made before the start directory is restored, because a relative name could
    // mean another file afterwards.
    if (chosen) l.letterheadFile = platform::MakeFullPath(*chosen);
    ed.RestoreStartDirectory();
    if (!chosen) return;
  }
  if (l.letterheadFile.empty()) return;
  std::string bytes;
  const int error = platform::ReadWholeFile(
      ed.files, platform::NativePath(platform::ResolveName(l.letterheadFile)), bytes,
      kLetterheadLimit);
  if (error != 0) {
    // A letterhead that is not there is passed over in silence; one that is
    // there but cannot be read is worth a word when it was just chosen.
    if (choose && error != ENOENT && error != ENOTDIR)
      ed.Tell("Briefkopf " + platform::ShownName(l.letterheadFile) + " kann nicht gelesen werden!");
    return;
  }
  const std::vector<std::string> lines = LetterheadText(bytes);
  // All entries are emptied first, so a shorter letterhead keeps no lines of a longer earlier one.
  l.letterheadLines.fill("");
  for (std::size_t i = 0; i < lines.size(); ++i) l.letterheadLines[i] = lines[i];
  l.letterheadCount = int(lines.size());
}

void CreateLetterFrame(Letters& l) {
  editor::Editor& ed = l.ed;
  editor::LineStore& store = ed.store;
  const address::CardRecord& card = l.address.currentCard;
  for (int i = 1; i <= l.letterheadCount; ++i) store.Put(i, l.letterheadLines[std::size_t(i - 1)]);
  // Clears the whole block, since a previous recipient may have used more lines.
  for (int i = kFirstAddressLine; i <= kLastAddressLine; ++i) store.Put(i, "");
  const std::string indent(kAddressIndent, ' ');
  int p = kFirstAddressLine;
  if (!Blank(card.company)) store.Put(p++, indent + card.company.Text());
  if (!Blank(card.addition)) store.Put(p++, indent + card.addition.Text());
  if (!Blank(card.firstName))
    store.Put(p++, indent + ui::TrimRight(card.firstName.Text()) + " " + card.name.Text());
  store.Put(p, indent + card.street.Text());
  store.Put(p + 2, indent + card.town.Text());
  store.Put(kDateLine, std::string(kDateIndent, ' ') + TodayText(ed.ui.screen.GetClock().Now()));
  // A subject already typed survives when the frame is created again.
  if (store.IsBlank(kSubjectLine)) store.Put(kSubjectLine, indent + "Betreff");
  editor::RedrawTextArea(ed);
}

}  // namespace letters
