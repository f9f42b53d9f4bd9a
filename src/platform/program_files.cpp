/*
 * Derives the program's directories from a compiled-in path and the executable's link in /proc,
 * read anew on each call.
 */
#include "platform/program_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/cp437.h"

#ifndef RAZODO_DATA_DIR
#define RAZODO_DATA_DIR "/usr/local/share/ra-zodo"
#endif

namespace platform {

namespace {

std::filesystem::path Executable() {
  std::error_code ec;
  // A failed read becomes an empty path, which both callers test for.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

}  // namespace

std::string ProgramDirectory() {
  const std::filesystem::path exe = Executable();
  return exe.empty() ? std::string() : NameFromNative(exe.parent_path().string());
}

std::vector<std::string> InstalledDataDirectories() {
  std::vector<std::string> dirs = {NameFromNative(RAZODO_DATA_DIR)};
  const std::filesystem::path exe = Executable();
  if (!exe.empty()) {
    // Two levels up from the executable: /opt/x/bin/prog gives /opt/x/share/ra-zodo.
    std::string moved =
        NameFromNative((exe.parent_path().parent_path() / "share" / "ra-zodo").string());
    // With the default data directory, /usr/local/bin/prog leads to the entry already listed, so
    // it is not added twice.
    if (std::find(dirs.begin(), dirs.end(), moved) == dirs.end()) dirs.push_back(moved);
  }
  return dirs;
}

}  // namespace platform
