#pragma once
// Directory listings and the places the program's drive letters stand for.
// Names are program names (CP437, "/" between directories), as on disk.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DirectoryEntry {
  std::string name;        // as on disk, in CP437
  bool directory = false;  // a directory or a link to one
};

// Every entry of the directory ("" is the current one), "." and ".."
// included as the system reports them, in no particular order. False when the
// directory cannot be read.
bool ListDirectory(std::string_view directory, std::vector<DirectoryEntry>& entries);

std::string HomeDirectory();
// Where a Linux user keeps the program's settings: $XDG_CONFIG_HOME/ra-zodo,
// or ~/.config/ra-zodo when that is not set to an absolute path.
std::string UserSettingsDirectory();
// Creates the directory and the missing ones above it (readable by the user
// alone); true when it is there afterwards.
bool MakeDirectories(const std::string& directory);
// Mounted media: the directories in /media/$USER, then those in /mnt, each
// group sorted by name.
std::vector<std::string> MountedMedia();
// The place a drive letter stands for on Linux: C the root, H the home
// directory, D E F G I J ... the mounted media in order; none for A and B
// and for letters beyond the media.
std::optional<std::string> DrivePlace(char letter);

}  // namespace platform
