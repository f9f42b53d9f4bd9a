#pragma once
// The file-selection box: picks one file matching a mask ("*.PRN", "*.TXT")
// from a listing of the working directory, directories first. The user walks
// through directories, switches drives when the caller allows it, jumps to a
// name by typing its first characters and toggles between a four-column and
// a one-column layout (TAB; the choice lasts for the run). The working
// directory stays where the user picked the file; RestoreStartDirectory goes
// back.
//
// Drive letters stand for places of the one Linux tree: Ctrl-C the root,
// Ctrl-H the home directory, further letters the mounted media.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"

namespace ui {

struct Ui;

struct FileBoxState {
  FileBoxState();

  // The working directory when the program started.
  std::string startDirectory;
  bool wideLayout = true;
  // Set by a caller for its call: Ctrl-letters switch drives.
  bool allowDriveChange = false;
  // How directories are read (a test may put a double here).
  std::function<bool(std::string_view, std::vector<platform::DirectoryEntry>&)> listDirectory =
      platform::ListDirectory;

  static constexpr int kMaxEntries = 3000;
  static constexpr std::size_t kListBytes = 45000;
  static constexpr std::size_t kNeededFree = 60000;
};

// The chosen file's name (without directory), or nothing when the user
// cancelled or no file could be chosen. The mask is cut to 14 characters
// and matched without regard to case, as DOS did. Names on disk longer than
// the list shows are shortened on screen; the result is always the real name.
std::optional<std::string> SelectFile(Ui& ui, std::string_view mask);
std::optional<std::string> SelectAnyFile(Ui& ui);
void RestoreStartDirectory(Ui& ui);
// The status-line text callers show while the box is open.
std::string FileBoxHint();

// DOS wildcard matching ("*", "?"; name and extension apart), case-insensitive.
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace ui
