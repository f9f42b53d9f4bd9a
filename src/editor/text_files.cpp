#include "editor/text_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "editor/editor_screen.h"
#include "editor/formatting.h"
#include "editor/pick_list.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/safe_save.h"
#include "platform/utf8.h"
#include "ui/strings.h"

namespace editor {

namespace {

constexpr int kRecoveryCopies = 99;

std::string Shown(const std::string& name) {
  return platform::ShownName(platform::FileNamePart(name));
}

bool HasWildcard(const std::string& name) {
  return name.find_first_of("?*") != std::string::npos;
}

// The field of a typed name scrolls up to this length.
constexpr int kLongestTypedName = 100;

// Asks for a name, then lets the file box resolve a wildcard. Nothing when the
// user cancelled; a file that is not there is reported (" nicht gefunden!")
// and sets `missing`.
std::optional<std::string> AskForFile(Editor& ed, const std::string& prompt, std::string& pattern,
                                      bool& missing) {
  missing = false;
  std::string entry = pattern;
  if (!ed.Input(prompt, 60, entry, kLongestTypedName)) return std::nullopt;
  if (entry.size() >= std::size_t(kLongestTypedName)) {
    // The field was full: the name may go on, and a cut one would name
    // another file.
    ed.Tell("Der Name ist zu lang: höchstens "_cp + std::to_string(kLongestTypedName - 1) +
            " Zeichen.");
    return std::nullopt;
  }
  pattern = entry;
  if (ui::StripChar(entry, 'B', ' ').empty()) entry = "*.TXT";
  entry = ui::StripChar(entry, 'B', ' ');
  std::optional<std::string> name = entry;
  bool noDirectory = false;
  {
    auto hint = ed.PushedMessage(ed.FileBoxHint());
    ed.allowDriveChange = true;
    ui::ScopeExit noDriveChange([&ed] { ed.allowDriveChange = false; });
    if (HasWildcard(entry)) {
      const std::string dir = platform::DirectoryPart(entry);
      noDirectory = !dir.empty() && !platform::ChangeDirectory(dir);
      if (!noDirectory) name = ed.SelectFile(platform::FileNamePart(entry));
    }
  }
  if (noDirectory) {
    ed.Tell(Shown(entry) + " nicht gefunden!");
    missing = true;
    return std::nullopt;
  }
  if (name && !platform::PathExists(*name)) {
    ed.Tell(Shown(*name) + " nicht gefunden!");
    missing = true;
    return std::nullopt;
  }
  return name;
}

void TellRecovery(Editor& ed) {
  const std::string newest = NewestRecoveryFile(ed, ed.state.documentName);
  if (newest.empty()) return;
  std::vector<std::string> lines = {
      "Zu diesem Text gibt es eine Sicherungskopie ungespeicherter Arbeit:"_cp,
      " ",
      Shown(newest),
      " ",
      "Sie wurde beim letzten unerwarteten Programmende angelegt."_cp,
      "Laden Sie sie mit F3, um nichts zu verlieren."_cp};
  ed.TellLines(lines);
}

std::string DropExtension(const std::string& name) {
  return platform::WithoutExtension(name);
}

}  // namespace

std::vector<std::string> WrapFileLine(std::string_view raw, bool& wrapped) {
  std::vector<std::string> pieces;
  wrapped = false;
  std::size_t from = 0;
  while (from < raw.size() || pieces.empty()) {
    // A segment runs to a paragraph mark (included) or to the end.
    std::size_t mark = raw.find(kParagraphMark, from);
    std::size_t end = mark == std::string_view::npos ? raw.size() : mark + 1;
    std::string text = TrimRightBlanks(raw.substr(from, end - from - (mark != raw.npos ? 1 : 0)));
    const std::string tail = mark != raw.npos ? std::string(1, kParagraphMark) : std::string();
    from = end;
    // What follows the last mark, if only blanks, is what trimming drops.
    if (mark != raw.npos && raw.find_first_not_of(' ', from) == std::string_view::npos)
      from = raw.size();
    while (text.size() + tail.size() > std::size_t(kLineWidth)) {
      wrapped = true;
      // At the last blank that leaves at most 140 characters; the blank
      // becomes the line break, as in word wrap. A word longer than a line
      // is cut.
      std::size_t cut = text.rfind(' ', std::size_t(kLineWidth));
      std::size_t restFrom = cut + 1;
      if (cut == std::string::npos || cut == 0) cut = restFrom = std::size_t(kLineWidth);
      pieces.push_back(TrimRightBlanks(text.substr(0, cut)));
      text.erase(0, restFrom);
    }
    pieces.push_back(text + tail);
  }
  return pieces;
}

bool TextFileReader::Next(std::string& line) {
  if (pending_.empty()) {
    std::string& raw = raw_;
    raw.clear();
    // A file without line ends is taken in parts; a Ctrl-Z ends the text,
    // also for the next read.
    const int stop = in_.TakeLine(raw, kLongestFileLine);
    const bool lineEnd = stop == '\r' || stop == '\n';
    if (lineEnd) {
      in_.Next();
      if (stop == '\r' && in_.Peek() == '\n') in_.Next();
    }
    if (raw.empty() && !lineEnd) return false;
    if (++fileLines_ == watched_) watchedLine_ = linesGiven_ + 1;
    const std::size_t mark = raw.find(kParagraphMark);
    if (raw.size() <= std::size_t(kLineWidth) &&
        (mark == std::string::npos || mark + 1 == raw.size())) {
      // Most lines: one document line as it stands (what WrapFileLine
      // gives, without its copies).
      length_ = int(raw.size());
      std::string_view text(raw.data(), raw.size() - (mark != std::string::npos ? 1 : 0));
      line.assign(text.substr(0, text.find_last_not_of(' ') + 1));  // npos + 1: all blanks
      if (mark != std::string::npos) line += kParagraphMark;
      ++linesGiven_;
      return true;
    }
    bool wrapped = false;
    auto pieces = WrapFileLine(raw, wrapped);
    if (wrapped) ++wrapped_;
    length_ = wrapped ? kLineWidth + 1 : std::min<int>(int(raw.size()), kLineWidth + 1);
    pending_.assign(pieces.begin(), pieces.end());
  }
  line = std::move(pending_.front());
  pending_.pop_front();
  ++linesGiven_;
  return true;
}

ReadResult ReadTextFile(platform::FileReader& in, int maxLines) {
  ReadResult r;
  TextFileReader reader(in);
  std::string line;
  while (reader.Next(line)) {
    if (int(r.lines.size()) >= maxLines) {
      r.complete = false;
      break;
    }
    r.lines.push_back(line);
    r.lengths.push_back(reader.Length());
  }
  if (reader.Error()) r.complete = false;
  r.wrapped = reader.Wrapped();
  return r;
}

std::string TextFileBytes(Editor& ed, int first, int last) {
  std::string bytes = FileStart(ed.form);
  for (int n = first; n <= last; ++n) bytes += EncodeLine(ed.store.Stored(n), ed.form);
  return bytes;
}

ReadText ReadWholeText(platform::File& file, const TextForm& fallback,
                       std::optional<TextForm> known) {
  ReadText r;
  std::string bytes;
  // Room for the whole file at once, so that growing the buffer never holds
  // two copies of a large text.
  platform::FileInfo info;
  if (file.Info(info) == 0 && info.Regular())
    bytes.reserve(std::min<std::size_t>(info.size, kLongestTextFile) + 64 * 1024);
  for (;;) {
    const std::size_t at = bytes.size();
    const std::size_t want = std::min<std::size_t>(64 * 1024, kLongestTextFile + 1 - at);
    if (want == 0) break;
    bytes.resize(at + want);
    std::size_t got = 0;
    r.error = file.ReadAt(at, bytes.data() + at, want, got);
    bytes.resize(at + got);
    if (r.error || got == 0) break;
  }
  if (r.error || bytes.size() > kLongestTextFile) {
    r.complete = false;
    // What was read, up to its last whole line.
    const std::size_t end = bytes.find_last_of('\n', kLongestTextFile - 1);
    bytes.resize(end == std::string::npos ? 0 : end + 1);
  }
  r.form = known ? *known : DetectTextForm(bytes, fallback);
  // The program's own form is read as it stands: no second copy of a large
  // text while it goes into the line store.
  if (r.form == TextForm::Dos())
    r.decoded.text = std::move(bytes);
  else
    r.decoded = DecodeText(bytes, r.form);
  return r;
}

TextForm ProbeTextForm(platform::File& file, const TextForm& fallback) {
  TextFormProbe probe(fallback);
  // On the heap: memory the text's lines take over afterwards, where pages
  // of the stack would stay with the process unused.
  constexpr std::size_t kPiece = 16 * 1024;
  const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
  for (uint64_t at = 0; at <= kLongestTextFile;) {
    std::size_t got = 0;
    if (file.ReadAt(at, piece.get(), kPiece, got) != 0 || got == 0) break;
    at += got;
    if (!probe.Feed(std::string_view(piece.get(), got))) break;
  }
  return probe.Form();
}

void TellMissing(Editor& ed, const std::string& heading, int missing, int line,
                 const std::string& more) {
  if (missing == 0) return;
  std::vector<std::string> lines = {
      heading + ":",
      missing == 1 ? "Ein Zeichen fehlt im Zeichensatz und steht als \xA8 (in Zeile " +
                         std::to_string(line) + ")."
                   : std::to_string(missing) +
                         " Zeichen fehlen im Zeichensatz und stehen als \xA8 (das erste in Zeile " +
                         std::to_string(line) + ")."};
  if (!more.empty()) lines.push_back(more);
  ed.TellLines(lines);
}

std::string ExportFileLine(const std::string& line, bool squeeze) {
  std::string s = squeeze ? SqueezeLine(line, 1).line : line;
  s = ui::StripChar(ui::StripChar(s, 'R', ' '), 'L', ' ');
  if (HasParagraphMark(s)) return s + "\r\n";
  return s + " ";
}

namespace {

// Opens a document or block for reading; a file that is there but cannot be
// read as a text is reported (and false returned). A missing file is left to
// the caller.
bool OpenText(Editor& ed, const std::string& name, platform::File& file, int& error) {
  error = ed.files.Open(platform::NativePath(name), platform::OpenOptions::ForReading(), file);
  switch (error) {
    case 0:
    case ENOENT:
    case ENOTDIR:
      return error == 0;
    case EISDIR:
      ed.Tell(Shown(name) + " ist ein Verzeichnis, kein Text.");
      return false;
    case ENODEV:
      ed.Tell(Shown(name) + " ist keine gewöhnliche Datei und wird nicht geladen."_cp);
      return false;
    default:
      ed.Tell(Shown(name) + " kann nicht gelesen werden.");
      return false;
  }
}

// The path a document's lock goes beside: the file itself, so that every
// name of it (a link, a hard link) meets the same lock.
std::string LockedPath(Editor& ed, const std::string& name) {
  std::string native = platform::NativePath(name), real;
  if (ed.files.RealPath(native, real) == 0) return real;
  return native;
}

// Keeps a second program off the document about to be loaded. False when
// another program has it open and the user leaves it to that one.
bool LockDocument(Editor& ed, const std::string& name) {
  const std::string path = LockedPath(ed, name);
  platform::LockHolder holder;
  if (ed.lock.Take(path, holder) != platform::DocumentLock::State::HeldElsewhere) return true;
  std::string host;
  for (char c : holder.host.substr(0, 40))
    if (c > ' ' && c < 127) host += c;
  auto& q = ed.ui.dialogs.questionBox;
  q.SetLine(0, Shown(name) + " ist schon geöffnet:"_cp);
  q.SetLine(1, "RA-ZODO (Prozeß "_cp + std::to_string(holder.process) + " auf " + host +
                   ") bearbeitet ihn.");
  q.SetLine(2, "Trotzdem laden?");
  if (q.AskFromFirst() != 1) return false;
  ed.lock.TakeOver(path);
  return true;
}

void TellWrapped(Editor& ed, const std::string& name, int wrapped) {
  if (wrapped == 0) return;
  ed.TellLines({Shown(name) + ":",
                wrapped == 1 ? "Eine Zeile war länger als 140 Zeichen."_cp
                             : std::to_string(wrapped) + " Zeilen waren länger als 140 Zeichen."_cp,
                "Sie wurde(n) auf die folgenden Zeilen umbrochen; es fehlt nichts."_cp});
}

}  // namespace

void LoadText(Editor& ed, const std::string& name) {
  auto& st = ed.state;
  platform::File file;
  int error = 0;
  const bool opened = OpenText(ed, name, file, error);
  if ((!opened && error != ENOENT && error != ENOTDIR) || !LockDocument(ed, name)) {
    // There, but not a text that can be read, or left to another program:
    // the document stays as it was.
    ed.RestoreStartDirectory();
    return;
  }
  int wrapped = 0, missingLine = 0;
  ed.form = ed.newTextForm;
  ed.standIns = 0;
  if (opened) {
    ed.ClearText();
    auto window = ed.ShownWindow(Shown(name) + " wird geladen");
    file.Info(ed.standInFile);
    // A document in the program's own form goes from the file into the line
    // store, never whole into memory beside it; any other form is read whole
    // and converted first.
    ReadText text;
    text.form = ProbeTextForm(file, ed.newTextForm);
    std::optional<platform::FileReader> in;
    if (text.form == TextForm::Dos()) {
      in.emplace(std::move(file), 0);
    } else {
      text = ReadWholeText(file, ed.newTextForm, text.form);
      file.Close();
      in.emplace(text.decoded.text);
    }
    ed.form = text.form;
    ed.standIns = text.decoded.missing;
    TextFileReader reader(*in);
    reader.Watch(text.decoded.firstMissingLine);
    bool complete = text.complete;
    int n = 0;
    std::string line;
    while (reader.Next(line)) {
      // Too long, or the memory is full.
      if (n == kMaxLines || in->Position() > kLongestTextFile || !ed.store.Put(n + 1, line)) {
        complete = false;
        break;
      }
      ++n;
      int length = std::min(reader.Length(), kLineWidth);
      if (length > st.rightMargin) st.rightMargin = length - 1;
    }
    if (reader.Error()) complete = false;
    wrapped = reader.Wrapped();
    missingLine = reader.WatchedLine();
    window.Now();
    if (!complete) ed.Tell(Shown(name) + " konnte nicht ganz geladen werden");
    ed.store.unchanged = true;
  }
  st.documentName = platform::MakeFullPath(name);
  RecordDocument(ed, st.documentName, PickMode::Load);
  st.topLine = LineStore::CentreTop(st.cursorLine, ed.Rows());
  RedrawTextArea(ed);
  ed.RestoreStartDirectory();
  if (ed.startUpLoad) {
    // The pick list is written synced, and a directory of many files takes
    // a moment to look through for recovery copies: the first screen waits
    // for neither.
    ed.ui.keyboard.whenWaiting = [&ed, opened] {
      WritePendingPickList(ed);
      if (opened) TellRecovery(ed);
    };
  }
  if (opened) {
    TellWrapped(ed, name, wrapped);
    TellMissing(ed, Shown(name), ed.standIns, missingLine,
                "Vor dem Speichern über die Datei wird gefragt."_cp);
    if (!ed.startUpLoad) TellRecovery(ed);
  }
}

void LoadTextWithPrompt(Editor& ed) {
  bool missing = false;
  std::optional<std::string> name = AskForFile(ed, "Text laden", ed.loadPattern, missing);
  if (!name) {
    ed.RestoreStartDirectory();
    return;
  }
  LoadText(ed, *name);
}

namespace {

// The reader's lines inserted before the cursor line and marked as the
// block; false when not all of them found room.
bool InsertAsBlock(Editor& ed, TextFileReader& reader) {
  auto& st = ed.state;
  st.blockBeginColumn = 1;
  st.blockEndColumn = kLineWidth;
  int i = st.cursorLine;
  int last = 0;
  bool complete = true;
  std::string line;
  while (reader.Next(line)) {
    if (i > kMaxLines || !ed.store.InsertLines(i, 1)) {
      complete = false;
      break;
    }
    if (!ed.store.Put(i, line)) {  // the memory is full
      ed.store.DeleteLines(i, 1);
      complete = false;
      break;
    }
    last = i;
    ++i;
  }
  if (reader.Error()) complete = false;
  if (last > 0) {
    st.blockBeginLine = st.cursorLine;
    st.blockEndLine = last;
  } else {
    st.ResetBlock();
  }
  return complete;
}

}  // namespace

void PasteText(Editor& ed, const std::string& utf8) {
  auto step = ed.HistoryCommand();  // Alt-U takes the whole paste back
  // As a text file: lines ending in CR LF, LF or CR, in CP437.
  std::string text;
  text.reserve(utf8.size());
  int missing = 0, firstMissingLine = 0, line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<char32_t> c = platform::NextUtf8(utf8, i);
    if (c == U'\n' || c == U'\r') {
      line += *c == U'\n' || (i >= utf8.size() || utf8[i] != '\n');
      text += char(*c);
      lineStart = text.size();
      continue;
    }
    if (c == U'\t') {  // to the next multiple of eight columns
      text.append(8 - (text.size() - lineStart) % 8, ' ');
      continue;
    }
    if (c && *c < 32) continue;  // control characters stay out
    char b = kStandIn;
    if ((!c || !CharFromUnicode(*c, b)) && missing++ == 0) firstMissingLine = line;
    text += b;
  }
  platform::FileReader in(text);
  TextFileReader reader(in);
  reader.Watch(firstMissingLine);
  const int at = ed.state.cursorLine;
  const bool complete = InsertAsBlock(ed, reader);
  RedrawTextArea(ed);
  if (!complete) ed.Tell("Der eingefügte Text paßt nicht ganz in den Speicher"_cp);
  TellMissing(ed, "Der eingefügte Text"_cp, missing, at + reader.WatchedLine() - 1);
  TellWrapped(ed, "Der eingefügte Text"_cp, reader.Wrapped());
}

void LoadBlock(Editor& ed) {
  auto& st = ed.state;
  if (ed.blockPatternCancelled) ed.blockPattern.clear();
  bool missing = false;
  const std::optional<std::string> chosen = AskForFile(ed, "Block laden", ed.blockPattern, missing);
  // Only a cancel empties the field next time; a name not found stays in it.
  ed.blockPatternCancelled = !chosen && !missing;
  const std::string name = chosen.value_or(std::string());
  platform::File file;
  int error = 0;
  if (!chosen) {
  } else if (!OpenText(ed, name, file, error)) {
    if (error == ENOENT || error == ENOTDIR) ed.Tell(Shown(name) + " nicht gefunden!");
  } else {
    st.blockBeginColumn = 1;
    st.blockEndColumn = kLineWidth;
    auto window = ed.ShownWindow(Shown(name) + " wird geladen");
    const ReadText text = ReadWholeText(file, ed.form);
    file.Close();
    platform::FileReader in(text.decoded.text);
    TextFileReader reader(in);
    reader.Watch(text.decoded.firstMissingLine);
    const int at = st.cursorLine;
    const bool complete = InsertAsBlock(ed, reader) && text.complete;
    window.Now();
    if (!complete) ed.Tell(Shown(name) + " konnte nicht ganz geladen werden");
    TellWrapped(ed, name, reader.Wrapped());
    TellMissing(ed, Shown(name), text.decoded.missing, at + reader.WatchedLine() - 1);
  }
  ed.RestoreStartDirectory();
}

namespace {

// Why a save failed, in the user's words.
std::vector<std::string> SaveFailureReason(const platform::SaveResult& r) {
  using Stage = platform::SaveResult::Stage;
  const int e = r.error;
  const bool full = e == ENOSPC || e == EDQUOT || e == EFBIG;
  const bool denied = e == EACCES || e == EPERM || e == EROFS;
  switch (r.stage) {
    case Stage::Check:
      if (e == EISDIR) return {"Unter diesem Namen steht ein Verzeichnis."};
      if (e == ENODEV) return {"Unter diesem Namen steht keine gewöhnliche Datei."_cp};
      if (e == ELOOP) return {"Unter diesem Namen steht ein Verweis eines anderen Benutzers."};
      if (denied) return {"Die Datei ist schreibgeschützt."_cp};
      return {"Die Datei ist nicht erreichbar."};
    case Stage::Copy:
      if (denied)
        return {"Die bisherige Datei kann nicht gelesen werden;",
                "ohne Sicherungskopie wird sie nicht überschrieben."_cp};
      return {full ? "Die Sicherungskopie konnte nicht angelegt werden (Platte voll?)."
                   : "Die Sicherungskopie konnte nicht angelegt werden."};
    case Stage::Write:
    case Stage::None:
      break;
  }
  if (full) return {"Die Datei konnte nicht vollständig geschrieben werden (Platte voll?)."_cp};
  if (denied) return {"Keine Schreibberechtigung für die Datei oder ihr Verzeichnis."_cp};
  return {"Beim Schreiben der Datei ist ein Fehler aufgetreten."_cp};
}

void TellSaveFailure(Editor& ed, const std::string& name, const platform::SaveResult& r) {
  std::vector<std::string> lines = {Shown(name) + " konnte nicht gespeichert werden", " "};
  for (const std::string& line : SaveFailureReason(r)) lines.push_back(line);
  if (r.outcome == platform::SaveResult::Outcome::Unchanged) {
    lines.push_back("Die bisherige Datei ist unverändert, Ihr Text bleibt im Speicher."_cp);
  } else if (!r.copy.empty()) {
    lines.push_back("Die Datei ist unvollständig; ihre bisherige Fassung steht in "_cp +
                    Shown(platform::NameFromNative(r.copy)) + ".");
    lines.push_back("Ihr Text bleibt im Speicher.");
  } else {
    lines.push_back("Die Datei ist unvollständig; Ihr Text bleibt im Speicher."_cp);
  }
  ed.TellLines(lines);
}

// Whether `name` is the file whose characters CP437 lacks the document holds
// as stand-ins.
bool HoldsStandIns(Editor& ed, const std::string& name) {
  platform::FileInfo info;
  return ed.standIns > 0 && ed.files.Stat(platform::NativePath(name), info) == 0 &&
         info.SameFile(ed.standInFile);
}

// Saving over that file replaces those characters by the stand-in: only
// after "Ja".
bool ConfirmStandIns(Editor& ed, const std::string& name) {
  const std::string backup = platform::BackupName(name);
  auto& q = ed.ui.dialogs.questionBox;
  const bool one = ed.standIns == 1;
  q.SetLine(0, Shown(name) + " enthält "_cp +
                   (one ? "ein Zeichen, das" : std::to_string(ed.standIns) + " Zeichen, die") +
                   " der Zeichensatz nicht kennt;");
  q.SetLine(1, (one ? "gespeichert steht es als \xA8" : "gespeichert stehen sie als \xA8") +
                   (backup.empty() ? std::string(" (ohne Sicherungskopie).")
                                   : ", die bisherige Fassung bleibt in " + Shown(backup) + "."));
  q.SetLine(2, "Trotzdem speichern?");
  return q.AskFromFirst() == 1;
}

}  // namespace

bool WriteTextFile(Editor& ed, const std::string& name, int first, int last, FileFormat format) {
  auto& st = ed.state;
  std::string bytes;
  if (format == FileFormat::Text)
    bytes = TextFileBytes(ed, first, last);
  else
    for (int n = first; n <= last; ++n) bytes += ExportFileLine(ed.store.Get(n), st.autoJustify);
  platform::SavePlan plan;
  plan.path = platform::NativePath(name);
  plan.temporary = platform::NativePath(DropExtension(name) + ".$$S");
  const std::string backup = platform::BackupName(name);
  if (!backup.empty()) {
    plan.backup = platform::NativePath(backup);
    // DOS had one "BRIEF.BAK"; a "brief.bak" beside it is an older backup.
    for (const std::string& older : platform::OtherSpellings(backup)) ed.files.Remove(older);
  }
  auto window = ed.ShownWindow(Shown(name) + " wird gespeichert");
  const platform::SaveResult result = platform::SaveFile(ed.files, plan, bytes);
  window.Now();
  if (!result.Saved()) {
    TellSaveFailure(ed, name, result);
    return false;
  }
  return true;
}

bool SaveText(Editor& ed, bool prompt, int first, int last, FileFormat format) {
  auto& st = ed.state;
  const std::string remembered = st.documentName;
  const bool blockSave = first != 1 || last != ed.store.highest;
  std::string name = blockSave ? std::string() : st.documentName;
  if (prompt || st.documentName == "NONAME.TXT") {
    // The field holds no more characters than it shows: a longer name is
    // offered without the current directory when it lies there, else in a
    // wider field; one longer still, accepted as shown, stays whole. A name
    // with characters CP437 lacks shows them as stand-ins and, accepted as
    // shown, keeps them.
    std::string offered = name;
    int width = 60;
    if (int(platform::ShownName(offered).size()) > width) {
      std::string here = platform::CurrentDirectory();
      if (here.empty() || here.back() != '/') here += '/';
      if (platform::DirectoryPart(offered) == here) offered = platform::FileNamePart(offered);
      width = std::clamp(int(platform::ShownName(offered).size()), 60, 74);
    }
    const std::string shown = platform::ShownName(offered);
    std::string entry = shown;
    const int limit = std::max(79, width);
    if (!ed.Input((blockSave ? "Block" : "Text") + std::string(" speichern"), width, entry,
                  limit)) {
      st.documentName = remembered;
      return false;
    }
    if (entry == shown ||
        (int(shown.size()) > limit && entry == shown.substr(0, std::size_t(limit))))
      entry = offered;
    entry = ui::StripChar(entry, 'B', ' ');
    if (entry.empty()) return false;
    if (platform::FileNamePart(entry).find('.') == std::string::npos)
      entry += format == FileFormat::Text ? ".TXT" : ".ASC";
    name = platform::ResolveName(entry);
    if (!platform::PathExists(name))
      name = platform::DirectoryPart(name) + ui::UpperCaseGerman(platform::FileNamePart(name));
    // Also a file the user may not read is there: never replaced unasked.
    if (platform::PathExists(name) &&
        ed.Ask(Shown(name) + " existiert bereits. Überschreiben?"_cp) != 1)
      return false;
  }
  name = platform::ResolveName(name);
  const bool overStandIns = HoldsStandIns(ed, name);
  if ((overStandIns && !ConfirmStandIns(ed, name)) ||
      !WriteTextFile(ed, name, first, last, format)) {
    st.documentName = remembered;
    return false;
  }
  if (overStandIns) ed.standIns = 0;  // the file holds them no more
  if (blockSave) {
    st.blockBeginColumn = 1;
    st.blockEndColumn = kLineWidth;
    st.documentName = remembered;
    return true;
  }
  st.documentName = platform::MakeFullPath(name);
  // The document goes on under this name: the lock goes with it, unless
  // another program has a file of that name open.
  platform::LockHolder holder;
  if (ed.lock.Take(LockedPath(ed, name), holder) == platform::DocumentLock::State::HeldElsewhere)
    ed.lock.Release();
  RecordDocument(ed, st.documentName, PickMode::Save);
  ed.store.unchanged = true;
  return true;
}

bool SaveAll(Editor& ed) {
  return SaveText(ed, false, 1, ed.store.highest, FileFormat::Text);
}

bool UnsavedChangesWarning(Editor& ed) {
  if (ed.store.unchanged) return true;
  switch (
      ed.Ask("WARNUNG: \"" + Shown(ed.state.documentName) + "\" wurde verändert! Speichern?"_cp)) {
    case 1:
      return SaveAll(ed);
    case 2:
      return true;
    default:
      return false;  // "Zurück"
  }
}

namespace {

std::string RecoveryCopyName(const std::string& document, int number) {
  char ext[8];
  std::snprintf(ext, sizeof ext, ".R%02d", number);
  return DropExtension(document) + ext;
}

// Every number's copy as it is spelt on disk ("" where there is none), found
// with one look at the directory: a start-up in a directory of many files
// must not search it for each of the 99 numbers.
std::vector<std::string> RecoveryCopyNames(const std::string& document) {
  std::vector<std::string> names;
  for (int i = 1; i <= kRecoveryCopies; ++i)
    names.push_back(platform::FileNamePart(RecoveryCopyName(document, i)));
  return platform::FindInDirectory(platform::DirectoryPart(document), names);
}

}  // namespace

std::vector<std::string> RecoveryFiles(const std::string& document) {
  std::vector<std::string> found;
  for (const std::string& name : RecoveryCopyNames(document))
    if (!name.empty() && platform::FileExists(name)) found.push_back(name);
  return found;
}

std::string NewestRecoveryFile(Editor& ed, const std::string& document) {
  std::string newest;
  int64_t newestTime = 0;
  for (const std::string& name : RecoveryFiles(document)) {
    platform::FileInfo info;
    if (ed.files.Stat(platform::NativePath(name), info, true) != 0) continue;
    if (newest.empty() || info.modified >= newestTime) {
      newest = name;
      newestTime = info.modified;
    }
  }
  return newest;
}

std::string WriteRecoveryFile(Editor& ed, const std::string& as) {
  const std::string& document = as.empty() ? ed.state.documentName : as;
  const std::string bytes = TextFileBytes(ed, 1, ed.store.highest);
  // After the highest number in use, so that the newest copy has the
  // highest; when that is 99, the first free one.
  int start = 1;
  const std::vector<std::string> taken = RecoveryCopyNames(document);
  for (int i = kRecoveryCopies; i >= 1; --i)
    if (!taken[std::size_t(i - 1)].empty()) {
      start = i % kRecoveryCopies + 1;
      break;
    }
  for (int k = 0; k < kRecoveryCopies; ++k) {
    const int number = (start - 1 + k) % kRecoveryCopies + 1;
    const std::string name = RecoveryCopyName(document, number);
    const std::string native = platform::NativePath(name);
    platform::File f;
    // Never over a file or through a link: a name taken is skipped.
    int e = ed.files.Open(native, platform::OpenOptions::NewFile(0600), f);
    if (e == EEXIST) continue;
    if (e) return "";  // the directory takes no file: no number will do
    e = f.Write(bytes);
    if (!e) e = f.Sync();
    if (int c = f.Close(); !e) e = c;
    if (e) {
      ed.files.Remove(native);  // never a partial copy that looks like a whole one
      return "";
    }
    ed.files.SyncDirectory(platform::NativeDirectory(native));
    return platform::ResolveName(name);
  }
  return "";
}

}  // namespace editor
