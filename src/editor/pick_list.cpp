/*
 * Turns the pick list file into PickEntry values and back, and keeps the document used last at the
 * top. RecordDocument reads the list afresh from disk, moves or adds one entry, exchanges editing
 * state with ed.state and writes everything back. During the start-up load it parks the encoded
 * bytes in ed.pendingPickList instead. Parked bytes must reach the disk before the file is read
 * again, or the reader would work on an outdated list.
 */
#include "editor/pick_list.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "ui/strings.h"

namespace editor {

namespace {

// The cast keeps a length byte above 127 from turning negative where char is signed. The cap keeps
// a damaged length inside its field: 200 in the name field yields 79 characters.
std::string ReadCounted(const std::string& bytes, std::size_t at, std::size_t capacity) {
  std::size_t n = std::min<std::size_t>(uint8_t(bytes[at]), capacity);
  return bytes.substr(at + 1, n);
}

// Replaces exactly as many bytes as it writes, so out keeps its size and the later field offsets
// stay valid. The caller provides the full record beforehand.
void WriteCounted(std::string& out, std::size_t at, const std::string& text, std::size_t capacity) {
  std::string t = text.substr(0, capacity);
  out[at] = char(t.size());
  out.replace(at + 1, t.size(), t);
}

}  // namespace

// Entries without a whole record stay empty: 300 bytes give two entries, since the third would end
// at 354.
PickList DecodePickList(const std::string& bytes) {
  PickList list;
  for (int i = 0; i < kPickEntries; ++i) {
    std::size_t at = std::size_t(i) * kPickEntryBytes;
    if (at + kPickEntryBytes > bytes.size()) break;  // a short file: only whole records
    PickEntry& e = list[std::size_t(i)];
    e.name = ReadCounted(bytes, at, 79);
    e.identification = ReadCounted(bytes, at + 80, 30);
    e.leftMargin = uint8_t(bytes[at + 111]);
    e.rightMargin = uint8_t(bytes[at + 112]);
    e.cursorColumn = uint8_t(bytes[at + 113]);
    e.cursorLine = uint16_t(uint8_t(bytes[at + 114]) | (uint8_t(bytes[at + 115]) << 8));
    e.overwrite = bytes[at + 116] != 0;
    e.autoJustify = bytes[at + 117] != 0;
  }
  return list;
}

std::string EncodePickList(const PickList& list) {
  std::string out(std::size_t(kPickEntries) * kPickEntryBytes, '\0');
  for (int i = 0; i < kPickEntries; ++i) {
    const PickEntry& e = list[std::size_t(i)];
    std::size_t at = std::size_t(i) * kPickEntryBytes;
    WriteCounted(out, at, e.name, 79);
    WriteCounted(out, at + 80, e.identification, 30);
    out[at + 111] = char(e.leftMargin);
    out[at + 112] = char(e.rightMargin);
    out[at + 113] = char(e.cursorColumn);
    out[at + 114] = char(e.cursorLine & 0xFF);
    out[at + 115] = char(e.cursorLine >> 8);
    out[at + 116] = e.overwrite ? 1 : 0;
    out[at + 117] = e.autoJustify ? 1 : 0;
  }
  return out;
}

PickList ReadPickList(const std::string& file, platform::Files& files) {
  std::string bytes;
  // Only the first 15 records count; a longer file is read no further.
  platform::ReadWholeFile(files, platform::NativePath(file), bytes, 1 << 20);
  return DecodePickList(bytes);
}

bool WritePickList(const PickList& list, const std::string& file, platform::Files& files) {
  return platform::ReplaceFile(files, platform::NativePath(file), EncodePickList(list)) == 0;
}

void WritePendingPickList(Editor& ed) {
  if (!ed.pendingPickList) return;
  // Taken out before writing, so a second call finds nothing to do, whatever the write returned.
  const Editor::PendingFile pending = std::move(*ed.pendingPickList);
  ed.pendingPickList.reset();
  platform::ReplaceFile(ed.files, platform::NativePath(pending.file), pending.bytes);
}

void RecordDocument(Editor& ed, const std::string& name, PickMode mode) {
  if (name.find(".$$$") != std::string::npos) return;
  WritePendingPickList(ed);
  // A record holds 79 characters of name; a longer path, cut, would name
  // another file, so such a document is not entered.
  if (name.size() > 79) return;
  auto& st = ed.state;
  const std::string file = ed.SettingsFile(kPickListFile, true);
  PickList list = ReadPickList(file, ed.files);
  int found = -1;
  // The comparison is exact, and among duplicates the last match wins.
  for (int i = 0; i < kPickEntries; ++i)
    if (!list[std::size_t(i)].Empty() && list[std::size_t(i)].name == name) found = i;
  PickEntry top;
  if (found >= 0) {
    top = list[std::size_t(found)];
    // Closes the gap and empties the last slot, so the shift below pushes out only a blank. For a
    // new document that shift drops the oldest entry instead.
    std::move(list.begin() + found + 1, list.end(), list.begin() + found);
    list.back() = PickEntry{};
  }
  // Source and target overlap towards the end, so copying has to run from the back.
  std::move_backward(list.begin(), list.end() - 1, list.end());
  const bool fresh = found < 0;
  if (fresh || mode == PickMode::Save) {
    top.name = name;
    top.leftMargin = uint8_t(st.leftMargin);
    top.rightMargin = uint8_t(st.rightMargin);
    top.cursorColumn = uint8_t(st.cursorColumn);
    top.cursorLine = uint16_t(st.cursorLine);
    top.overwrite = st.overwrite;
    top.autoJustify = st.autoJustify;
  }
  // A document first entered by a load is no longer fresh, so saving it later does not ask.
  // Cancelling leaves the text empty but still records the entry.
  if (fresh && mode == PickMode::Save) {
    std::string text = top.identification;
    if (ed.Input("Erkennungstext", 30, text, 30)) top.identification = text;
  }
  if (mode == PickMode::Load) {
    // Values from a damaged list are kept within what the editor can show.
    st.leftMargin = std::clamp<int>(top.leftMargin, 1, kLineWidth - 1);
    // Relies on the left margin being clamped first: at most 139, it keeps the lower bound within
    // 140. Stored margins 200 and 0 become 139 and 140.
    st.rightMargin = std::clamp<int>(top.rightMargin, st.leftMargin + 1, kLineWidth);
    st.cursorColumn = std::clamp<int>(top.cursorColumn, 1, kLineWidth);
    st.cursorLine = std::clamp<int>(top.cursorLine, 1, kMaxLines);
    st.overwrite = top.overwrite;
    st.autoJustify = top.autoJustify;
  }
  list[0] = top;
  if (ed.startUpLoad) {
    // Written synced and replaced whole, which takes the disk some
    // milliseconds: after the first screen rather than before it.
    ed.pendingPickList = Editor::PendingFile{file, EncodePickList(list)};
  } else {
    WritePickList(list, file, ed.files);
  }
}

std::optional<std::string> ChooseFromPickList(Editor& ed) {
  WritePendingPickList(ed);
  const std::string file = ed.SettingsFile(kPickListFile);
  if (!platform::FileExists(file)) {
    ed.Tell("Keine Pick-Liste gefunden!");
    return std::nullopt;
  }
  PickList list = ReadPickList(file, ed.files);
  std::string items;
  // Empty slots get no menu item, so positions need mapping: with slots 0 and 2 filled, choice 2
  // means slot 2.
  std::vector<int> entryOfItem;
  for (int i = 0; i < kPickEntries; ++i) {
    const PickEntry& e = list[std::size_t(i)];
    if (e.Empty()) continue;
    std::string shown = " " +
                        ui::AlignLeft(platform::ShownName(platform::FileNamePart(e.name)), 13) +
                        " : " + ui::AlignLeft(e.identification, 31);
    std::replace(shown.begin(), shown.end(), '\\', '/');  // "\" ends a menu item
    std::replace(shown.begin(), shown.end(), '\0', ' ');
    items += shown + "\\";
    entryOfItem.push_back(i);
  }
  items += "    - keine Datei auswählen - [ESC] Taste -    \\"_cp;
  items += '\0';
  int choice = 0, x = 20, y = 3;
  ed.PullMenu(choice, x, y, "M,[ Pick-List ]", items);
  ed.CloseMenu();
  // The closing "keine Datei" item is numbered one past the entries and so yields nothing, like 0.
  if (choice >= 1 && choice <= int(entryOfItem.size())) {
    const PickEntry& e = list[std::size_t(entryOfItem[std::size_t(choice - 1)])];
    if (platform::FileExists(e.name)) return e.name;
  }
  return std::nullopt;
}

}  // namespace editor
