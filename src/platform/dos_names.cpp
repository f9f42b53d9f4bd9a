#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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

// The entries of directory `dir` (native) matching `component` (native)
// case-insensitively, in byte order so that the choice is stable.
std::vector<std::string> MatchesIgnoringCase(const std::string& dir, const std::string& component) {
  std::vector<std::string> matches;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return matches;
  const std::string wanted = NameFromNative(component);
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (SameIgnoringCase(NameFromNative(n), wanted)) matches.push_back(n);
  }
  ::closedir(d);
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
