#include "letters/form_letters.h"

#include <algorithm>
#include <cerrno>

#include "address/letter_cards.h"
#include "editor/editor_keys.h"
#include "editor/editor_screen.h"
#include "editor/formatting.h"
#include "editor/text_files.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "ui/scope_exit.h"
#include "ui/strings.h"

namespace letters {

namespace {

constexpr const char* kWorkFile = "MAIL.$$$";
constexpr std::size_t kLineWidth = editor::kLineWidth;

// Puts `value` in for the placeholder of `length` characters at `at` (and
// a "!" behind it); the scan goes on behind the value.
std::size_t Replace(FilledLine& f, std::size_t at, std::size_t length, std::string_view value) {
  f.text.erase(at, length);
  if (at < f.text.size() && f.text[at] == '!') {
    f.text.erase(at, 1);
    f.reformat = true;
  }
  f.text.insert(at, value);
  return at + value.size();
}

// The line cut at 140 characters; a paragraph mark at its end stays there.
void Cut(FilledLine& f, bool paragraphEnd) {
  if (f.text.size() <= kLineWidth) return;
  f.text.resize(paragraphEnd ? kLineWidth - 1 : kLineWidth);
  if (paragraphEnd) f.text += editor::kParagraphMark;
}

bool EndsParagraph(std::string_view line) {
  return !line.empty() && line.back() == editor::kParagraphMark;
}

// Fills lines 1.. of the document while goOn() holds before a line, then
// formats the paragraphs that asked for it, the lowest first, so that the
// line numbers of those above stay as they were.
void FillDocument(editor::Editor& ed, const std::function<bool()>& goOn,
                  const std::function<FilledLine(std::string_view)>& fill) {
  editor::LineStore& store = ed.store;
  std::vector<int> reformat;
  for (int i = 1; i <= store.highest && goOn(); ++i) {
    const std::string stored(store.Stored(i));
    FilledLine f = fill(stored);
    if (f.text != stored) store.Put(i, f.text);
    if (f.reformat) reformat.push_back(i);
  }
  const int cursorLine = ed.state.cursorLine;
  std::vector<std::pair<int, int>> paragraphs;
  for (int line : reformat) {
    ed.state.cursorLine = line;
    int first = 0, last = 0;
    if (editor::ParagraphAtCursor(ed, first, last) &&
        (paragraphs.empty() || paragraphs.back().first != first))
      paragraphs.push_back({first, last});
  }
  for (auto p = paragraphs.rbegin(); p != paragraphs.rend(); ++p)
    editor::FormatBlock(ed, p->first, p->second, false);
  ed.state.cursorLine = std::min(cursorLine, std::max(store.highest, 1));
  editor::RedrawTextArea(ed);
}

// One form-letter run over the editor's letter: saved as MAIL.$$$ before
// the first copy, and back in the editor after each copy and however the
// run ends — as it was, with its name, place and changed state.
class LetterRun {
 public:
  explicit LetterRun(Letters& l) : l_(l), state_(l.ed.state), unchanged_(l.ed.store.unchanged) {
    const editor::LineStore& store = l.ed.store;
    for (int n = 1; n <= store.highest; ++n) letter_.emplace_back(store.Stored(n));
  }
  // A run left by an exception (the program ending) still leaves the letter,
  // not a filled copy, for the recovery file.
  ~LetterRun() {
    if (!filled_) return;
    try {
      Reload();
    } catch (...) {
    }
  }
  LetterRun(const LetterRun&) = delete;
  LetterRun& operator=(const LetterRun&) = delete;

  // False when MAIL.$$$ could not be written (the user has been told).
  bool SaveWorkFile() {
    editor::Editor& ed = l_.ed;
    const std::string name = platform::ResolveName(kWorkFile);
    // The work files are the program's own: a link someone placed at their
    // names is removed, never written through.
    for (const std::string& own : {name, platform::BackupName(name)}) {
      platform::FileInfo info;
      const std::string native = platform::NativePath(own);
      if (ed.files.Stat(native, info, false) == 0 && info.kind == platform::FileInfo::Kind::Link)
        ed.files.Remove(native);
    }
    return editor::WriteTextFile(ed, name, 1, ed.store.highest, editor::FileFormat::Text);
  }
  // Fills a copy, prints it as a job of its own and takes the letter back;
  // false when the user stopped the printout.
  bool PrintCopy(const std::function<bool()>& goOn,
                 const std::function<FilledLine(std::string_view)>& fill) {
    editor::Editor& ed = l_.ed;
    filled_ = true;
    FillDocument(ed, goOn, fill);
    const print::DocumentLines document{ed.store.highest,
                                        [&ed](int n) { return std::string(ed.store.Stored(n)); }};
    const bool printed = print::PrintDocument(l_.printing, document, false);
    Reload();
    return printed;
  }

 private:
  void Reload() {
    editor::Editor& ed = l_.ed;
    filled_ = false;
    ed.ClearText();
    for (std::size_t i = 0; i < letter_.size(); ++i) ed.store.Put(int(i) + 1, letter_[i]);
    ed.state = state_;
    ed.store.unchanged = unchanged_;
    editor::RedrawTextArea(ed);
  }

  Letters& l_;
  std::vector<std::string> letter_;
  editor::EditorState state_;
  bool unchanged_;
  bool filled_ = false;
};

bool HasDataPlaceholder(const editor::LineStore& store) {
  for (int n = 1; n <= store.highest; ++n)
    if (store.Stored(n).find("&&") != std::string::npos) return true;
  return false;
}

// The next code point of UTF-8 text at `at`; nothing for a byte that is no
// UTF-8.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& at) {
  const auto b = uint8_t(s[at]);
  const int more = b < 0x80             ? 0
                   : (b & 0xe0) == 0xc0 ? 1
                   : (b & 0xf0) == 0xe0 ? 2
                   : (b & 0xf8) == 0xf0 ? 3
                                        : -1;
  if (more < 0 || at + std::size_t(more) >= s.size()) return std::nullopt;
  char32_t c = more == 0 ? b : char32_t(b & (0x3f >> more));
  for (int k = 1; k <= more; ++k) {
    const auto x = uint8_t(s[at + std::size_t(k)]);
    if ((x & 0xc0) != 0x80) return std::nullopt;
    c = (c << 6) | (x & 0x3f);
  }
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[more] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return std::nullopt;
  at += std::size_t(more) + 1;
  return c;
}

// Whole text in UTF-8 with at least one character beyond ASCII.
bool IsUtf8(std::string_view s) {
  bool beyondAscii = false;
  for (std::size_t at = 0; at < s.size();) {
    if (uint8_t(s[at]) >= 0x80) beyondAscii = true;
    if (!NextCodePoint(s, at)) return false;
  }
  return beyondAscii;
}

}  // namespace

FilledLine FillDataLine(std::string_view line,
                        const std::function<std::optional<std::string>()>& nextValue) {
  FilledLine f{std::string(line)};
  std::size_t from = 0, at;
  while (from < kLineWidth && (at = f.text.find("&&", from)) != std::string::npos)
    from = Replace(f, at, 2, nextValue().value_or("Fehler!"));
  Cut(f, EndsParagraph(line));
  return f;
}

FilledLine FillAddressLine(std::string_view line, const address::CardRecord& card) {
  const struct {
    std::string_view placeholder;
    std::string value;
  } fields[] = {
      {".NAME", card.name.Text()},      {".VORNAME", card.firstName.Text()},
      {".FIRMA", card.company.Text()},  {".ZUSATZ", card.addition.Text()},
      {".STRASSE", card.street.Text()}, {".ORT", card.town.Text()},
  };
  FilledLine f{std::string(line)};
  // Placeholders never overlap (each begins with its only "."), so taking
  // them from left to right fills each one once.
  for (std::size_t from = 0; from < kLineWidth;) {
    std::size_t at = std::string::npos;
    const auto* found = &fields[0];
    for (const auto& field : fields) {
      const std::size_t p = f.text.find(field.placeholder, from);
      if (p < at) {
        at = p;
        found = &field;
      }
    }
    if (at == std::string::npos) break;
    from = Replace(f, at, found->placeholder.size(), ui::TrimRight(found->value));
  }
  Cut(f, EndsParagraph(line));
  return f;
}

DataValues ReadDataValues(const std::string& bytes) {
  DataValues d;
  std::string_view text(bytes);
  if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
  text = text.substr(0, text.find('\x1a'));
  const bool utf8 = IsUtf8(text);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string line;
    if (utf8) {
      for (std::size_t at = 0; at < raw.size();) {
        const std::optional<uint8_t> b = platform::UnicodeToCp437(*NextCodePoint(raw, at));
        if (!b) {
          d.badLine = int(d.lines.size()) + 1;
          d.lines.clear();
          return d;
        }
        line += char(*b);
      }
    } else {
      line = raw;
    }
    d.lines.push_back(line.substr(0, kLineWidth));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return d;
}

void PrintMailFromDataFile(Letters& l, const std::string& mailDataFile) {
  editor::Editor& ed = l.ed;
  std::string bytes;
  const int error =
      mailDataFile.empty()
          ? ENOENT
          : platform::ReadWholeFile(
                ed.files, platform::NativePath(platform::ResolveName(mailDataFile)), bytes);
  if (error == ENOENT || error == ENOTDIR) {
    ed.Tell("Keine Datendatei definiert!");
    return;
  }
  if (error != 0) {
    ed.Tell("Die Datendatei " + platform::ShownName(mailDataFile) + " kann nicht gelesen werden!");
    return;
  }
  const DataValues data = ReadDataValues(bytes);
  if (data.badLine > 0) {
    ed.TellLines({"Zeile " + ui::IntToText(data.badLine) +
                      " der Datendatei enthält ein Zeichen, das es im"_cp,
                  "Zeichensatz des Programms nicht gibt. Es wird nichts gedruckt."});
    return;
  }
  if (data.lines.empty()) {
    ed.Tell("Die Datendatei ist leer!");
    return;
  }
  if (!HasDataPlaceholder(ed.store)) {
    ed.Tell("Der Brief enthält keinen Platzhalter \"&&\"!"_cp);
    return;
  }
  LetterRun run(l);
  if (!run.SaveWorkFile()) return;
  std::size_t next = 0;
  const auto more = [&] { return next < data.lines.size(); };
  const auto fill = [&](std::string_view line) {
    return FillDataLine(line, [&]() -> std::optional<std::string> {
      if (!more()) return std::nullopt;
      return data.lines[next++];
    });
  };
  while (more() && run.PrintCopy(more, fill)) {
  }
}

void PrintMailFromAddresses(Letters& l) {
  editor::Editor& ed = l.ed;
  address::Module& a = l.address;
  a.letters.cardFileBase = std::string(address::kDefaultCardFile);
  if (!address::OpenMarkedCards(a)) return;
  auto closeCards = ui::ScopeExit([&a] { address::CloseMarkedCards(a); });
  if (a.letters.letterMarkedCount == 0) {
    ed.Tell("Es sind keine Adressen markiert!");
    return;
  }
  a.ui.dialogs.messageLine.Show("Serienbriefdruck mit markierten Adressen aus VA-Vivuvu");
  if (ed.Ask("Wollen Sie " + ui::IntToText(a.letters.letterMarkedCount) +
             " Serienbriefe drucken?") != 1)
    return;
  ui::Screen& s = ed.ui.screen;
  s.OpenWindow(1, 1, 80, s.ScreenLines(), 7, 0, 0, "", false, false);
  auto closeWindow = ui::ScopeExit([&s] { s.CloseWindow(); });
  LetterRun run(l);
  if (!run.SaveWorkFile()) return;
  const auto always = [] { return true; };
  const auto fill = [&a](std::string_view line) {
    return FillAddressLine(line, a.letters.letterCard);
  };
  while (address::NextMarkedLetterCard(a) && run.PrintCopy(always, fill)) {
  }
}

}  // namespace letters
