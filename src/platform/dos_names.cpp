#include "platform/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"

namespace platform {

namespace {

// A DOS name is at most 79 characters. A path with directories is left whole:
// a Linux directory may lie deeper than DOS allowed, and a cut path would
// name another file.
std::string Cut(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  return std::string(name.substr(0, kMaxFileName));
}

// Compared as DOS compared names: after German upper-casing, so that
// "brüder.txt" meets "BRÜDER.TXT".
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperCaseGermanChar(a[i]) != UpperCaseGermanChar(b[i])) return false;
  return true;
}

bool Exists(const std::string& native) {
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0;
}

// Looking up one missing name the first time costs about as much as
// reading 16 entries of a directory (some 400 bytes of it); the system
// remembers it, so later lookups cost a tenth. The spellings of a short name
// are looked up one by one where that costs less than reading the directory
// even the first time: in a directory of more bytes than this per spelling.
constexpr off_t kDirectoryBytesPerSpelling = 512;
constexpr std::size_t kMostSpelledLetters = 12;

// The entries of the directory `dirFd` (of `directoryBytes`) spelt as
// `component` (native) in any case of its letters, each looked up on its
// own. For a name of printable ASCII characters these are exactly the
// entries a case-blind comparison finds (no other name compares equal to it:
// a character beyond ASCII is never an ASCII letter in upper case, and an
// escaped byte brings its escape). False when that does not hold, when
// reading the directory costs less, or when a lookup failed otherwise than
// for a missing name: the directory is read then.
bool MatchSpellings(int dirFd, off_t directoryBytes, const std::string& component,
                    std::vector<std::string>& matches) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < component.size(); ++i) {
    const char c = component[i];
    if (c < 0x20 || c > 0x7E) return false;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters.push_back(i);
  }
  if (letters.size() > kMostSpelledLetters ||
      directoryBytes < (off_t(1) << letters.size()) * kDirectoryBytesPerSpelling)
    return false;
  std::string spelling = component;
  for (unsigned m = 0; m < (1u << letters.size()); ++m) {
    for (std::size_t k = 0; k < letters.size(); ++k) {
      char& c = spelling[letters[k]];
      c = (m >> k & 1) ? char(c | 0x20) : char(c & ~0x20);
    }
    struct stat st {};
    if (::fstatat(dirFd, spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      matches.push_back(spelling);
    } else if (errno != ENOENT) {
      matches.clear();
      return false;
    }
  }
  return true;
}

// The entries of the open directory `d` matching `component` (native)
// case-insensitively, read one by one.
void ReadMatches(DIR* d, const std::string& component, std::vector<std::string>& matches) {
  const std::string wanted = NameFromNative(component);
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    // Upper and lower case of a letter are as long in UTF-8, and the other
    // characters match only themselves: a name of another length never
    // matches, and most of a large directory is passed over unconverted.
    if (n.size() != component.size() || n == "." || n == "..") continue;
    if (SameIgnoringCase(NameFromNative(n), wanted)) matches.emplace_back(n);
  }
}

// The entries of directory `dir` (native) matching `component` (native)
// case-insensitively, in byte order so that the choice is stable.
std::vector<std::string> MatchesIgnoringCase(const std::string& dir, const std::string& component) {
  std::vector<std::string> matches;
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return matches;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && MatchSpellings(fd, st.st_size, component, matches)) {
    ::close(fd);
  } else if (DIR* d = ::fdopendir(fd)) {
    ReadMatches(d, component, matches);
    ::closedir(d);
  } else {
    ::close(fd);
  }
  std::sort(matches.begin(), matches.end());
  return matches;
}

std::string FindIgnoringCase(const std::string& dir, const std::string& component) {
  auto matches = MatchesIgnoringCase(dir, component);
  return matches.empty() ? std::string() : matches.front();
}

bool IsRegularFile(const std::string& native) {
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string NativePath(std::string_view name) {
  return NameToNative(ResolveName(name));
}

std::string ResolveName(std::string_view name) {
  std::string native = NameToNative(Cut(name));
  if (native.empty() || Exists(native)) return Cut(name);
  std::string out;
  std::size_t pos = 0;
  if (native[0] == '/') {
    out = "/";
    pos = 1;
  }
  while (pos <= native.size()) {
    std::size_t slash = native.find('/', pos);
    std::string component =
        native.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!component.empty()) {
      std::string candidate = out + component;
      if (!Exists(candidate) && component != "." && component != "..") {
        std::string found = FindIgnoringCase(out, component);
        if (!found.empty()) candidate = out + found;
      }
      out = candidate;
    }
    if (slash == std::string::npos) break;
    if (!out.empty() && out.back() != '/') out += '/';
    pos = slash + 1;
  }
  return NameFromNative(out);
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  std::string native = NativePath(name);
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool PathExists(std::string_view name) {
  if (name.empty()) return false;
  struct stat st {};
  return ::lstat(NativePath(name).c_str(), &st) == 0;
}

bool DirectoryExists(std::string_view name) {
  if (name.empty()) return false;
  struct stat st {};
  return ::stat(NativePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithoutExtension(std::string_view name) {
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '/') break;
    if (name[i] == '.') return std::string(name.substr(0, i));
  }
  return std::string(name);
}

std::string FileNamePart(std::string_view path) {
  auto p = path.rfind('/');
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string DirectoryPart(std::string_view path) {
  auto p = path.rfind('/');
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string MakeFullPath(std::string_view name) {
  std::string n = Cut(name);
  if (n.find('/') == std::string::npos) {
    std::string resolved = ResolveName(n);
    std::string dir = CurrentDirectory();
    if (dir.empty() || dir.back() != '/') dir += '/';
    if (!Exists(NameToNative(resolved))) {
      resolved = UpperCaseGerman(n);
    }
    return dir + resolved;
  }
  return ResolveName(n);
}

void DeleteFile(std::string_view name) {
  if (FileExists(name)) std::remove(NativePath(name).c_str());
}

std::string BackupName(std::string_view name) {
  std::string resolved = ResolveName(name);
  // Only the file's own name counts: a directory called "ALT.BAK" does not
  // make its documents backups.
  if (UpperCaseGerman(FileNamePart(resolved)).find(".BAK") != std::string::npos) return "";
  return ResolveName(WithoutExtension(resolved) + ".BAK");
}

std::vector<std::string> OtherSpellings(std::string_view name) {
  const std::string resolved = NameToNative(ResolveName(name));
  std::string dir = NameToNative(DirectoryPart(ResolveName(name)));
  std::vector<std::string> others;
  for (const std::string& match : MatchesIgnoringCase(dir, NameToNative(FileNamePart(name)))) {
    std::string path = dir + match;
    if (path != resolved && IsRegularFile(path)) others.push_back(path);
  }
  return others;
}

std::vector<std::string> FindInDirectory(std::string_view directory,
                                         const std::vector<std::string>& names) {
  std::string dir = directory.empty() ? std::string() : ResolveName(directory);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // Upper-cased name -> the indexes asking for it.
  std::unordered_map<std::string, std::vector<std::size_t>> wanted;
  // The lengths on disk a match can have (see MatchesIgnoringCase); a name
  // holding escapes may match names of other lengths and turns this off.
  std::bitset<256> lengths;
  bool anyLength = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    wanted[UpperCaseGerman(names[i])].push_back(i);
    const std::size_t length = NameToNative(names[i]).size();
    if (length < lengths.size() && names[i].find(kNameEscape) == std::string::npos)
      lengths.set(length);
    else
      anyLength = true;
  }
  std::vector<std::string> found(names.size()), foundNative(names.size());
  const std::string nativeDir = NameToNative(dir);
  DIR* d = ::opendir(nativeDir.empty() ? "." : nativeDir.c_str());
  if (!d) return found;
  while (dirent* e = ::readdir(d)) {
    const std::string_view native = e->d_name;
    if ((!anyLength && (native.size() >= lengths.size() || !lengths.test(native.size()))) ||
        native == "." || native == "..")
      continue;
    const std::string name = NameFromNative(native);
    const auto it = wanted.find(UpperCaseGerman(name));
    if (it == wanted.end()) continue;
    for (std::size_t i : it->second) {
      const bool haveExact = !found[i].empty() && found[i] == names[i];
      if (haveExact) continue;
      if (name == names[i] || found[i].empty() || native < foundNative[i]) {
        found[i] = name;
        foundNative[i] = native;
      }
    }
  }
  ::closedir(d);
  for (std::string& f : found)
    if (!f.empty()) f = dir + f;
  return found;
}

uint64_t FileSize(std::string_view name) {
  struct stat st {};
  if (!FileExists(name) || ::stat(NativePath(name).c_str(), &st) != 0) return 0;
  return uint64_t(st.st_size);
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  if (!::getcwd(buf.data(), buf.size())) return "/";
  return NameFromNative(buf.data());
}

bool ChangeDirectory(std::string_view name) {
  return ::chdir(NativePath(name).c_str()) == 0;
}

}  // namespace platform
