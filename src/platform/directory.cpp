/*
 * Lists directories and works out the places that drive letters, the home directory and the
 * settings stand for. NativePath turns program names into disk names before the system calls, and
 * NameFromNative turns results back, so SubdirectoriesOf works on native paths and MountedMedia
 * converts what it returns. DrivePlace indexes that sorted list. Nothing is kept between calls, so
 * a letter can stand for another place once media come or go.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/dos_names.h"

namespace platform {

bool ListDirectory(std::string_view directory, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  const std::string native = directory.empty() ? std::string(".") : NativePath(directory);
  DIR* d = ::opendir(native.c_str());
  if (!d) return false;
  // Owned by the directory stream and closed with it; entries are looked up relative to it,
  // without joining paths.
  const int fd = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    DirectoryEntry entry;
    entry.name = NameFromNative(e->d_name);
    struct stat st {};
    // Links count as what they point to; a dangling one as a file.
    if (::fstatat(fd, e->d_name, &st, 0) == 0)
      entry.directory = S_ISDIR(st.st_mode);
    else
      entry.directory = e->d_type == DT_DIR;
    entries.push_back(std::move(entry));
  }
  ::closedir(d);
  return true;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return NameFromNative(home);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
    return NameFromNative(pw->pw_dir);
  return "/";
}

std::string UserSettingsDirectory() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return NameFromNative(config) + "/ra-zodo";
  std::string home = HomeDirectory();
  // A home of "/" becomes empty here, giving "/.config/ra-zodo" without a doubled slash.
  if (!home.empty() && home.back() == '/') home.pop_back();
  return home + "/.config/ra-zodo";
}

bool MakeDirectories(const std::string& directory) {
  const std::string native = NativePath(directory);
  // Makes one prefix per slash, then the whole path: "/a/b" gives "/a" and "/a/b". The search
  // starts at 1 so that a leading slash yields no empty prefix.
  for (std::size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
    const std::string part = native.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST is also reported for a plain file of that name, so the end result is checked.
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Full native paths, links to directories included; empty when the directory cannot be opened.
// Sorted because readdir promises no order and DrivePlace counts positions.
std::vector<std::string> SubdirectoriesOf(const std::string& native) {
  std::vector<std::string> out;
  DIR* d = ::opendir(native.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = native + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) out.push_back(path);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::string UserName() {
  if (const char* user = std::getenv("USER"); user && *user) return user;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
  return {};
}

}  // namespace

std::vector<std::string> MountedMedia() {
  std::vector<std::string> places;
  if (std::string user = UserName(); !user.empty())
    for (auto& p : SubdirectoriesOf("/media/" + user)) places.push_back(NameFromNative(p));
  for (auto& p : SubdirectoriesOf("/mnt")) places.push_back(NameFromNative(p));
  return places;
}

std::optional<std::string> DrivePlace(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  if (letter == 'C') return std::string("/");
  if (letter == 'H') return HomeDirectory();
  if (letter < 'D' || letter > 'Z') return std::nullopt;
  int index = letter - 'D';
  if (letter > 'H') --index;  // H is taken by the home directory
  std::vector<std::string> media = MountedMedia();
  if (index >= int(media.size())) return std::nullopt;
  return media[std::size_t(index)];
}

}  // namespace platform
