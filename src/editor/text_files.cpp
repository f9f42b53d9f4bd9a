#include "editor/text_files.h"

#include <algorithm>
#include <cstdio>

#include "editor/editor_screen.h"
#include "editor/formatting.h"
#include "editor/pick_list.h"
#include "platform/dos_names.h"
#include "ui/strings.h"

namespace editor {

namespace {

std::string Shown(const std::string& name) {
  return platform::FileNamePart(name);
}

bool HasWildcard(const std::string& name) {
  return name.find_first_of("?*") != std::string::npos;
}

// Asks for a name, then lets the file box resolve a wildcard. Nothing when the
// user cancelled; a file that is not there is reported (" nicht gefunden!")
// and sets `missing`.
std::optional<std::string> AskForFile(Editor& ed, const std::string& prompt, std::string& pattern,
                                      bool& missing) {
  missing = false;
  std::string entry = pattern;
  if (!ed.Input(prompt, 60, entry, 60)) return std::nullopt;
  pattern = entry;
  if (ui::StripChar(entry, 'B', ' ').empty()) entry = "*.TXT";
  entry = ui::StripChar(entry, 'B', ' ');
  ed.allowDriveChange = true;
  ed.PushMessage(ed.FileBoxHint());
  std::optional<std::string> name = entry;
  if (HasWildcard(entry)) {
    std::string dir = platform::DirectoryPart(entry);
    if (!dir.empty() && !platform::ChangeDirectory(dir)) {
      ed.PopMessage();
      ed.allowDriveChange = false;
      ed.Tell(Shown(entry) + " nicht gefunden!");
      missing = true;
      return std::nullopt;
    }
    name = ed.SelectFile(platform::FileNamePart(entry));
  }
  ed.PopMessage();
  ed.allowDriveChange = false;
  if (name && !platform::FileExists(*name)) {
    ed.Tell(Shown(*name) + " nicht gefunden!");
    missing = true;
    return std::nullopt;
  }
  return name;
}

void TellRecovery(Editor& ed) {
  auto copies = RecoveryFiles(ed.state.documentName);
  if (copies.empty()) return;
  std::vector<std::string> lines = {
      "Zu diesem Text gibt es eine Sicherungskopie ungespeicherter Arbeit:"_cp,
      " ",
      platform::FileNamePart(copies.back()),
      " ",
      "Sie wurde beim letzten unerwarteten Programmende angelegt."_cp,
      "Laden Sie sie mit F3, um nichts zu verlieren."_cp};
  ed.TellLines(lines);
}

std::string DropExtension(const std::string& name) {
  return platform::WithoutExtension(name);
}

}  // namespace

ReadResult ReadTextFile(std::FILE* f, int maxLines) {
  ReadResult r;
  std::string line;
  int length = 0;
  bool inLine = false;
  auto finish = [&] {
    r.lines.push_back(line);
    r.lengths.push_back(length);
    line.clear();
    length = 0;
    inLine = false;
  };
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == 26) {  // Ctrl-Z ends the file, also for the next read
      std::ungetc(c, f);
      break;
    }
    if (int(r.lines.size()) >= maxLines) {
      std::ungetc(c, f);
      r.complete = false;
      return r;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\r') {
        int next = std::fgetc(f);
        if (next != '\n' && next != EOF) std::ungetc(next, f);
      }
      finish();
      continue;
    }
    inLine = true;
    ++length;
    if (int(line.size()) < kLineWidth) line += char(c);
  }
  if (inLine) finish();
  return r;
}

std::string TextFileLine(const std::string& line) {
  return TrimRightBlanks(line) + "\r\n";
}

std::string ExportFileLine(const std::string& line, bool squeeze) {
  std::string s = squeeze ? SqueezeLine(line, 1).line : line;
  s = ui::StripChar(ui::StripChar(s, 'R', ' '), 'L', ' ');
  if (HasParagraphMark(s)) return s + "\r\n";
  return s + " ";
}

void LoadText(Editor& ed, const std::string& name) {
  auto& st = ed.state;
  std::FILE* f = std::fopen(platform::NativePath(name).c_str(), "rb");
  if (f) {
    ed.ClearText();
    ed.ShowWindow(Shown(name) + " wird geladen");
    bool complete = true;
    int n = 0;
    // Read in slices so a long file is never held twice in memory.
    for (;;) {
      ReadResult r = ReadTextFile(f, std::min(kMaxLines - n, 512));
      bool stored = true;
      for (std::size_t i = 0; i < r.lines.size() && stored; ++i) {
        ++n;
        stored = ed.store.Put(n, r.lines[i]);
        int length = std::min(r.lengths[i], kLineWidth);
        if (length > st.rightMargin) st.rightMargin = length - 1;
      }
      if (!stored) {  // the memory is full
        complete = false;
        break;
      }
      if (r.complete && r.lines.size() < 512) break;  // end of file
      if (n >= kMaxLines) {
        complete = r.complete;
        break;
      }
    }
    ed.HideWindow();
    if (!complete) ed.Tell(Shown(name) + " konnte nicht ganz geladen werden");
    std::fclose(f);
    ed.store.unchanged = true;
  }
  st.documentName = platform::MakeFullPath(name);
  RecordDocument(ed, st.documentName, PickMode::Load);
  st.topLine = LineStore::CentreTop(st.cursorLine, ed.Rows());
  RedrawTextArea(ed);
  ed.RestoreStartDirectory();
  if (f) TellRecovery(ed);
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

void LoadBlock(Editor& ed) {
  auto& st = ed.state;
  if (ed.blockPatternCancelled) ed.blockPattern.clear();
  bool missing = false;
  const std::optional<std::string> chosen = AskForFile(ed, "Block laden", ed.blockPattern, missing);
  // Only a cancel empties the field next time; a name not found stays in it.
  ed.blockPatternCancelled = !chosen && !missing;
  if (chosen) {
    const std::string& name = *chosen;
    std::FILE* f = std::fopen(platform::NativePath(name).c_str(), "rb");
    if (!f) {
      ed.Tell(Shown(name) + " nicht gefunden!");
    } else {
      st.blockBeginColumn = 1;
      st.blockEndColumn = kLineWidth;
      st.blockBeginLine = st.cursorLine - 1;
      ed.ShowWindow(Shown(name) + " wird geladen");
      int i = st.cursorLine;
      int last = 0;
      bool complete = true;
      for (;;) {
        ReadResult r = ReadTextFile(f, 1);
        if (r.lines.empty()) {
          complete = r.complete;
          break;
        }
        if (i > kMaxLines || !ed.store.InsertLines(i, 1)) {
          complete = false;
          break;
        }
        if (!ed.store.Put(i, r.lines[0])) {  // the memory is full
          ed.store.DeleteLines(i, 1);
          complete = false;
          break;
        }
        last = i;
        ++i;
      }
      ed.HideWindow();
      if (last > 0) {
        st.blockBeginLine = st.cursorLine;
        st.blockEndLine = last;
      } else {
        st.ResetBlock();
      }
      if (!complete) ed.Tell(Shown(name) + " konnte nicht ganz geladen werden");
      std::fclose(f);
    }
  }
  ed.RestoreStartDirectory();
}

bool SaveText(Editor& ed, bool prompt, int first, int last, FileFormat format) {
  auto& st = ed.state;
  const std::string remembered = st.documentName;
  const bool blockSave = first != 1 || last != ed.store.highest;
  std::string name = blockSave ? std::string() : st.documentName;
  if (prompt || st.documentName == "NONAME.TXT") {
    // The field holds no more characters than it shows: a longer name is
    // offered without the current directory when it lies there, else in a
    // wider field; one longer still, accepted as shown, stays whole.
    std::string entry = name;
    int width = 60;
    if (int(entry.size()) > width) {
      std::string here = platform::CurrentDirectory();
      if (here.empty() || here.back() != '/') here += '/';
      if (platform::DirectoryPart(entry) == here) entry = platform::FileNamePart(entry);
      width = std::clamp(int(entry.size()), 60, 74);
    }
    const std::string offered = entry;
    if (!ed.Input((blockSave ? "Block" : "Text") + std::string(" speichern"), width, entry,
                  std::max(79, width))) {
      st.documentName = remembered;
      return false;
    }
    if (int(offered.size()) > width && entry == offered.substr(0, std::size_t(width)))
      entry = offered;
    entry = ui::StripChar(entry, 'B', ' ');
    if (entry.empty()) return false;
    if (platform::FileNamePart(entry).find('.') == std::string::npos)
      entry += format == FileFormat::Text ? ".TXT" : ".ASC";
    name = platform::ResolveName(entry);
    if (!platform::FileExists(name))
      name = platform::DirectoryPart(name) + ui::UpperCaseGerman(platform::FileNamePart(name));
    if (platform::FileExists(name) &&
        ed.Ask(Shown(name) + " existiert bereits. Überschreiben?"_cp) != 1)
      return false;
  }
  name = platform::ResolveName(name);

  // The new text goes to a work file first; the old file is renamed to ".BAK"
  // and replaced only when the new one is complete, so a failure always
  // leaves the previous file in place.
  const std::string work = DropExtension(name) + ".$$S";
  std::FILE* f = std::fopen(platform::NativePath(work).c_str(), "wb");
  if (!f) {
    ed.Tell(Shown(name) + " konnte nicht gespeichert werden");
    return false;
  }
  ed.ShowWindow(Shown(name) + " wird gespeichert");
  bool ok = true;
  for (int n = first; n <= last && ok; ++n) {
    std::string out = format == FileFormat::Text ? TextFileLine(ed.store.Stored(n))
                                                 : ExportFileLine(ed.store.Get(n), st.autoJustify);
    ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  }
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  ed.HideWindow();
  std::string reason;
  if (!ok) {
    reason = "Die Datei konnte nicht vollständig geschrieben werden (Platte voll?)."_cp;
  } else if (!platform::MakeBackup(name)) {
    ok = false;
    reason = "Die Sicherungskopie (.BAK) konnte nicht angelegt werden."_cp;
  } else if (std::rename(platform::NativePath(work).c_str(),
                         platform::NameToNative(name).c_str()) != 0) {
    ok = false;
    reason = "Die Datei konnte nicht ersetzt werden."_cp;
  }
  if (!ok) {
    std::remove(platform::NativePath(work).c_str());
    ed.TellLines({Shown(name) + " konnte nicht gespeichert werden", " ", reason,
                  "Die bisherige Datei ist unverändert, Ihr Text bleibt im Speicher."_cp});
    return false;
  }
  if (blockSave) {
    st.blockBeginColumn = 1;
    st.blockEndColumn = kLineWidth;
    st.documentName = remembered;
    return true;
  }
  st.documentName = platform::MakeFullPath(name);
  RecordDocument(ed, st.documentName, PickMode::Save);
  ed.store.unchanged = true;
  return true;
}

void SaveAll(Editor& ed) {
  SaveText(ed, false, 1, ed.store.highest, FileFormat::Text);
}

void UnsavedChangesWarning(Editor& ed) {
  if (ed.store.unchanged) return;
  if (ed.Ask("WARNUNG: \"" + Shown(ed.state.documentName) + "\" wurde verändert! Speichern?"_cp) ==
      1)
    SaveAll(ed);
}

std::string RecoveryName(const std::string& document) {
  std::string base = DropExtension(document);
  for (int i = 1; i <= 99; ++i) {
    char ext[8];
    std::snprintf(ext, sizeof ext, ".R%02d", i);
    if (!platform::FileExists(base + ext)) return base + ext;
  }
  return "";
}

std::vector<std::string> RecoveryFiles(const std::string& document) {
  std::vector<std::string> found;
  std::string base = DropExtension(document);
  for (int i = 1; i <= 99; ++i) {
    char ext[8];
    std::snprintf(ext, sizeof ext, ".R%02d", i);
    if (platform::FileExists(base + ext)) found.push_back(platform::ResolveName(base + ext));
  }
  return found;
}

std::string WriteRecoveryFile(Editor& ed) {
  std::string name = RecoveryName(ed.state.documentName);
  if (name.empty()) return "";
  std::FILE* f = std::fopen(platform::NativePath(name).c_str(), "wbx");  // never over a file
  if (!f) return "";
  bool ok = true;
  for (int n = 1; n <= ed.store.highest && ok; ++n) {
    std::string out = TextFileLine(ed.store.Stored(n));
    ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  }
  ok = std::fclose(f) == 0 && ok;
  return ok ? name : "";
}

}  // namespace editor
