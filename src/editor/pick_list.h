#pragma once
// "RA-ZODO.PCK": the last 15 documents loaded or saved, most recent first,
// each with an identification text and the editing state it had.
//
// 15 records of 118 bytes, no header, numbers little-endian:
//   Offset Size Field
//     0     80  document name: length byte + up to 79 characters (full path)
//    80     31  identification text: length byte + up to 30 characters
//   111      1  left margin
//   112      1  right margin
//   113      1  cursor column
//   114      2  cursor line (unsigned 16-bit)
//   116      1  overwrite mode (0/1)
//   117      1  automatic justification (0/1)
// An entry whose name has length 0 is empty. A missing file is 15 empty
// entries; a shorter file is read only as far as it goes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "editor/editor.h"

namespace editor {

constexpr const char* kPickListFile = "RA-ZODO.PCK";
constexpr int kPickEntries = 15;
constexpr int kPickEntryBytes = 118;

struct PickEntry {
  std::string name;
  std::string identification;
  uint8_t leftMargin = 0, rightMargin = 0, cursorColumn = 0;
  uint16_t cursorLine = 0;
  bool overwrite = false, autoJustify = false;
  bool Empty() const { return name.empty(); }
};
using PickList = std::array<PickEntry, kPickEntries>;

PickList DecodePickList(const std::string& bytes);
std::string EncodePickList(const PickList& list);
// The list lives in the directory the program started in (see
// Editor::HomeFile), whatever directory a file box left current.
PickList ReadPickList(const std::string& file = kPickListFile,
                      platform::Files& files = platform::SystemFiles());
// Replaces the file whole, never through a link someone else placed there.
bool WritePickList(const PickList& list, const std::string& file = kPickListFile,
                   platform::Files& files = platform::SystemFiles());

enum class PickMode { Load, Save };
// Moves the document to the top; on load its editing state comes back, on
// save the current state is stored (a new entry asks for its text).
void RecordDocument(Editor& ed, const std::string& name, PickMode mode);
// Writes the list that the start-up load put off, if it has not been yet.
void WritePendingPickList(Editor& ed);
// The list as a menu; the chosen document's full name, or nothing.
std::optional<std::string> ChooseFromPickList(Editor& ed);

}  // namespace editor
